#pragma once

#include "CommandJournal.h"
#include "PanelFifo.h"
#include "SimulatedUnit.h"
#include "SimulatorOptions.h"
#include "StateFile.h"
#include "StateSaver.h"

#include <memory>
#include <string>

// Serves one simulated unit on a pseudo-terminal. The server owns the master
// and keeps a slave descriptor of its own open for its whole life: without it
// every close by a client would hang the terminal up and the master would read
// EIO. Clients open and close the slave as often as they like.
class PtyServer
{
public:
    PtyServer(SimulatedUnit &unit, const SimulatorOptions &options);
    ~PtyServer();

    PtyServer(const PtyServer &) = delete;
    PtyServer &operator=(const PtyServer &) = delete;

    // Opens the journal, the panel's pipe and the terminal (raw, no echo) and
    // places the link; false with a message.
    bool open(std::string &error);
    std::string slavePath() const { return slaveName; }
    // Serves until stopFd becomes readable (the self-pipe of the signal
    // handler). Returns false with a message when the terminal fails.
    bool serve(int stopFd, std::string &error);

private:
    void handleFrame(const std::string &frame);
    // Makes the changes waiting in the panel's pipe and answers each on
    // standard output once it is saved.
    void takePanelChanges();
    bool writeReply(std::string reply);
    bool writeAll(const char *data, std::size_t length);
    void saveState();

    SimulatedUnit &unit;
    const SimulatorOptions &options;
    CommandJournal journal;
    PanelFifo panel;
    int masterFd = -1;
    int slaveFd = -1;
    std::string slaveName;
    // None without --state.
    std::unique_ptr<StateFile> stateFile;
    std::unique_ptr<StateSaver> stateSaver;
    bool linkPlaced = false;
    long long answered = 0;
    // Set by the first command that --silent-from names.
    bool silencedForGood = false;
};
