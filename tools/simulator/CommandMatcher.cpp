/*
 * Splits an option text at its slashes into a descriptor and required fields, then compares
 * commands with them by exact text.
 */
#include "CommandMatcher.h"

#include <algorithm>

std::optional<CommandMatcher> CommandMatcher::parse(const std::string &text)
{
    CommandMatcher matcher;
    std::string::size_type start = 0;
    bool first = true;
    while (true) {
        std::string::size_type end = text.find('/', start);
        std::string piece =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // An empty piece rejects the whole text, so "", "/A3", "WBP/" and "WBP//A3" all give no
        // matcher.
        if (piece.empty()) {
            return std::nullopt;
        }
        if (first) {
            matcher.descriptor = piece;
            first = false;
        } else {
            matcher.requiredFields.push_back(piece);
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return matcher;
}

bool CommandMatcher::matches(const ReceivedCommand &command) const
{
    if (command.descriptor != descriptor) {
        return false;
    }
    // The fields may arrive in any order among others; with none required, the descriptor alone
    // decides.
    return std::all_of(requiredFields.begin(), requiredFields.end(), [&](const std::string &f) {
        return std::find(command.fieldTexts.begin(), command.fieldTexts.end(), f) !=
               command.fieldTexts.end();
    });
}
