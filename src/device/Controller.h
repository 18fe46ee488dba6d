#pragma once

#include <string>

// One named entry of a MIDI device's controller list.
struct Controller
{
    Controller();
    Controller(std::string name, unsigned char number);

    std::string name;
    unsigned char number = 0; // MIDI controller 0 to 127; 255 marks an undefined slot
};
