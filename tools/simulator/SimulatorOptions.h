#pragma once

#include "CommandMatcher.h"

#include <string>
#include <vector>

// The command line of keltra-sim.
class SimulatorOptions
{
public:
    struct InjectedError
    {
        CommandMatcher matcher;
        int number = 0;
        std::string text;
    };

    // False with a message in error when the arguments are not understood.
    // args excludes the program name.
    bool parse(const std::vector<std::string> &args, std::string &error);
    static std::string helpText();

    bool showHelp = false;
    bool showVersion = false;
    std::string linkPath;
    std::string statePath;
    std::string journalPath;
    std::string panelPath;
    bool exitWithParent = false;
    bool logTraffic = false;
    // Negative: never silent.
    long long silentAfter = -1;
    std::vector<CommandMatcher> silentOn;
    // From the first matching command on, nothing is answered: a unit that hangs at one
    // command, whatever the timing of the program talking to it.
    std::vector<CommandMatcher> silentFrom;
    std::vector<InjectedError> errorOn;
    std::vector<CommandMatcher> corruptChecksumOn;
    bool noise = false;
    int byteDelayMs = 0;
    int replyDelayMs = 0;
    bool oneGroupPerWrite = false;
    bool lowercaseChecksum = false;
};
