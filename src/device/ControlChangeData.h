#pragma once

// One control change a preset sends to an external MIDI device.
class ControlChangeData
{
public:
    ControlChangeData();
    ControlChangeData(unsigned char midiDeviceNumber, unsigned char controllerNumber,
                      unsigned char value);
    virtual ~ControlChangeData();

    unsigned char midiDeviceNumber = 0; // 1 to 10
    unsigned char controllerNumber = 0; // slot 1 to 20 of that device's controller list
    unsigned char value = 0;            // 0 to 127; 254 toggle, 255 none
};
