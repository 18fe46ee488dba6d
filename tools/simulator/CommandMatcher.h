#pragma once

#include "ReceivedCommand.h"

#include <optional>
#include <string>
#include <vector>

// Selects the commands a fault option applies to: a command descriptor such as
// "WBP", optionally followed by level-0 fields that must be present exactly as
// sent, each after a '/': "WFD/A3" is chunk 3 of a firmware upload only.
class CommandMatcher
{
public:
    static std::optional<CommandMatcher> parse(const std::string &text);

    bool matches(const ReceivedCommand &command) const;

    std::string descriptor;
    std::vector<std::string> requiredFields;
};
