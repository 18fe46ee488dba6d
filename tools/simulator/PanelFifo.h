#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// The --panel named pipe, through which a test changes the unit as its own
// panel would. The unit holds it open for reading and writing, so that it
// never reads an end of file when a writer closes, and opening it to write
// never waits.
class PanelFifo
{
public:
    PanelFifo() = default;
    // Removes the pipe, unless another unit has put its own in its place.
    ~PanelFifo();
    PanelFifo(const PanelFifo &) = delete;
    PanelFifo &operator=(const PanelFifo &) = delete;

    // Makes the pipe at path and opens it. A pipe left there by a unit that
    // was killed is replaced, any other file refused; false with a message.
    bool open(const std::string &path, std::string &error);
    // -1 while none is open, which poll() skips.
    int descriptor() const { return fd; }
    // The complete lines that have arrived since the last call, without
    // their line ends.
    std::vector<std::string> takeLines();

private:
    std::string path;
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
    std::string pending;
};
