// Feeds arbitrary bytes to reply-frame construction. A reply must either
// parse or fail with one of the failures the reply frame documents; anything
// else escaping, a sanitizer report, or a parsed reply whose rendering does
// not parse back to the same rendering is a bug.

#include "protocol/Converter.h"
#include "protocol/Crc16.h"
#include "protocol/SlaveFrame.h"

#include <boost/lexical_cast.hpp>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

void parseAndRender(const std::vector<unsigned char> &bytes)
{
    try {
        SlaveFrame frame(bytes);
        const std::string rendered = frame.toString();
        SlaveFrame again(Converter::stringToVector(rendered));
        if (again.toString() != rendered)
            std::abort();
        if (again.getFrameID() != frame.getFrameID())
            std::abort();
    } catch (std::runtime_error *e) {
        std::unique_ptr<std::runtime_error> owned(e);
    } catch (const boost::bad_lexical_cast &) {
    }
}

// Almost no random input carries a matching checksum, so every input is also
// tried with its checksum digits set right; that lets the fuzzer explore the
// header and data parsers instead of stopping at the checksum.
std::vector<unsigned char> withValidChecksum(std::vector<unsigned char> bytes)
{
    const std::size_t n = bytes.size();
    const std::uint16_t crc =
        Crc16::calculate(std::vector<unsigned char>(bytes.begin() + 1, bytes.end() - 5));
    const std::string digits = Converter::vectorToHexString(
        {static_cast<unsigned char>(crc >> 8), static_cast<unsigned char>(crc & 0xFF)});
    for (std::size_t i = 0; i < 4; ++i)
        bytes[n - 5 + i] = static_cast<unsigned char>(digits[i]);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::vector<unsigned char> bytes(data, data + size);
    parseAndRender(bytes);
    if (bytes.size() >= 6)
        parseAndRender(withValidChecksum(bytes));
    return 0;
}
