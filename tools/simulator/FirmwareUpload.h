#pragma once

#include "UnitState.h"

#include <string>
#include <vector>

// A firmware image on its way into the unit: chunks 1, 2, 3 ... of at most a
// chunk's size, only the last one shorter; the end of data stages the image
// and a restart installs it. Chunks are kept in memory only; the state holds
// the sizes and checksums of the staged and installed images.
class FirmwareUpload
{
public:
    // hex is the chunk's data, nullptr when it has none or is a container.
    // Refuses (UnitError) a chunk out of order, beyond the largest image, or
    // whose data is not hexadecimal bytes.
    void takeChunk(int number, const std::string *hex);
    // Stages what has arrived, however much that is, as the image to install.
    void end(UnitState::Firmware &firmware);
    // Installs the staged image: the firmware's minor version goes up by one.
    // A restart without one keeps the running firmware.
    void restart(UnitState &state);

    // The bytes of the last image a restart installed.
    const std::vector<unsigned char> &installedImage() const { return installed; }

private:
    void startAgain();

    std::vector<unsigned char> upload;
    // The chunk number the upload takes next, and whether its last chunk was
    // short (then nothing may follow but the end of data).
    int nextChunk = 1;
    bool uploadEnded = false;
    std::vector<unsigned char> staged;
    std::vector<unsigned char> installed;
};
