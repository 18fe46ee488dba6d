/*
 * Turns each byte into itself or a bracketed name or number, chosen by its range.
 */
#include "PrintableBytes.h"

#include <cstdio>

std::string PrintableBytes::of(const std::string &bytes)
{
    // Indexed by the byte itself; 0 and 1 never get here.
    static const char *const framing[] = {nullptr, nullptr, "STX", "ETX"};
    static const char *const separators[] = {"FS", "GS", "RS", "US"};
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else if (c == 0x02 || c == 0x03) {
            out += std::string("<") + framing[c] + ">";
        } else if (c >= 0x1C && c <= 0x1F) {
            out += std::string("<") + separators[c - 0x1C] + ">";
        } else {
            // The longest text, such as "<0xFF>", takes six characters and the terminating zero.
            char hex[8];
            std::snprintf(hex, sizeof hex, "<0x%02X>", unsigned(c));
            out += hex;
        }
    }
    return out;
}
