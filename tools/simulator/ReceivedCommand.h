#pragma once

#include <string>
#include <vector>

// A command frame as the unit receives it, split into its raw parts before any
// field is interpreted, so that fault options can match on it cheaply.
class ReceivedCommand
{
public:
    // frame: STX to ETX inclusive.
    static ReceivedCommand parse(const std::string &frame);

    bool checksumCorrect = false;
    // False when there is no end of header or the frame ID is not a number.
    bool wellFormed = false;
    unsigned long long frameID = 0;
    // The text before the first level-0 separator of the data block, e.g. "RBB".
    std::string descriptor;
    // The level-0 field texts in order; empty pieces are dropped.
    std::vector<std::string> fieldTexts;
};
