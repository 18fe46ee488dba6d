/*
 * Collects a firmware image chunk by chunk and moves it through three buffers: upload, staged and
 * installed. takeChunk() fills the first, end() moves it to the second and records size and
 * checksum in the unit's state, and restart() moves it to the third. Each of end() and restart()
 * also resets the upload, so the next one begins at chunk 1.
 */
#include "FirmwareUpload.h"

#include "UnitError.h"

#include <boost/crc.hpp>

namespace {

using D = UnitDimensions;

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

std::uint32_t crc32(const std::vector<unsigned char> &bytes)
{
    boost::crc_32_type crc;
    crc.process_bytes(bytes.data(), bytes.size());
    return crc.checksum();
}

} // namespace

void FirmwareUpload::takeChunk(int number, const std::string *hex)
{
    if (number == 1) {
        // A new upload; whatever an interrupted one left is dropped.
        startAgain();
    }
    if (number != nextChunk || uploadEnded) {
        UnitError::refuse(UnitError::ChunkOutOfOrder);
    }
    if (number > D::firmwareMaximumChunks) {
        UnitError::refuse(UnitError::ImageTooLarge);
    }
    // The checks rely on refuse() not returning, because hex is dereferenced right after them.
    if (!hex || hex->size() % 2 != 0 || hex->size() > std::size_t(D::firmwareChunkSize) * 2) {
        UnitError::refuse(UnitError::ChunkMalformed);
    }
    // Decoded apart from the upload, so that a bad digit halfway through adds no part of the
    // chunk.
    std::vector<unsigned char> bytes;
    bytes.reserve(hex->size() / 2);
    for (std::size_t i = 0; i < hex->size(); i += 2) {
        const int high = hexDigit((*hex)[i]);
        const int low = hexDigit((*hex)[i + 1]);
        if (high < 0 || low < 0) {
            UnitError::refuse(UnitError::ChunkMalformed);
        }
        // "A5" gives 10 * 16 + 5 = 165.
        bytes.push_back(static_cast<unsigned char>(high * 16 + low));
    }
    upload.insert(upload.end(), bytes.begin(), bytes.end());
    ++nextChunk;
    // An empty chunk counts as short too. An image that is an exact multiple of the chunk size
    // leaves this false, and end() completes it all the same.
    uploadEnded = bytes.size() < std::size_t(D::firmwareChunkSize);
}

void FirmwareUpload::end(UnitState::Firmware &firmware)
{
    staged = std::move(upload);
    startAgain();
    firmware.staged = true;
    firmware.stagedSize = static_cast<long long>(staged.size());
    firmware.stagedCrc32 = crc32(staged);
}

void FirmwareUpload::restart(UnitState &state)
{
    startAgain();
    UnitState::Firmware &f = state.firmware;
    if (!f.staged) {
        return;
    }
    installed = std::move(staged);
    staged.clear();
    f.installedSize = f.stagedSize;
    f.installedCrc32 = f.stagedCrc32;
    f.installCount += 1;
    f.staged = false;
    f.stagedSize = 0;
    f.stagedCrc32 = 0;
    UnitState::DeviceInfo &info = state.deviceInfo;
    // Minor version 99 rolls over to 0 and raises the major version, so 1.99 is followed by 2.0.
    if (++info.firmwareVersionMinor > 99) {
        info.firmwareVersionMinor = 0;
        ++info.firmwareVersionMajor;
    }
}

void FirmwareUpload::startAgain()
{
    upload.clear();
    nextChunk = 1;
    uploadEnded = false;
}
