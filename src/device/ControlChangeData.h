#pragma once

#include <vector>

// One control change a preset sends to an external MIDI device.
class ControlChangeData
{
public:
    ControlChangeData();
    ControlChangeData(unsigned char midiDeviceNumber, unsigned char controllerNumber,
                      unsigned char value);
    virtual ~ControlChangeData();

    // What the unit keeps of a list it is sent: the first 20 entries travel,
    // and of those it drops every entry of value 255 ("none"), whatever it
    // addresses. What a job plans, compares and loads is this form.
    static std::vector<ControlChangeData> keptByUnit(const std::vector<ControlChangeData> &sent);

    unsigned char midiDeviceNumber = 0; // 1 to 10
    unsigned char controllerNumber = 0; // slot 1 to 20 of that device's controller list
    unsigned char value = 0;            // 0 to 127; 254 toggle, 255 none
};
