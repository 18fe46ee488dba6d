#pragma once

#include "ReceivedCommand.h"

#include <cstdio>
#include <string>

// The --journal file: a line for every command frame the unit receives, so
// that a test can check exactly which commands reached the unit and how it
// answered, for example that a restore wrote nothing. A line reads
// "RBP A5 B2 -> 0": the descriptor, the command's addressing fields as they
// were sent, and the status of the reply, or "-" when none was sent.
class CommandJournal
{
public:
    static const int noReply = -1;

    CommandJournal() = default;
    ~CommandJournal();
    CommandJournal(const CommandJournal &) = delete;
    CommandJournal &operator=(const CommandJournal &) = delete;

    // Opens path for appending; false with a message.
    bool open(const std::string &path, std::string &error);
    // Appends the line of one command and flushes it, so that it can be read
    // before the reply goes out. Does nothing while no file is open.
    void record(const ReceivedCommand &command, int status);

    static std::string line(const ReceivedCommand &command, int status);

private:
    std::FILE *file = nullptr;
};
