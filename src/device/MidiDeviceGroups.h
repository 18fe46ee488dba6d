#pragma once

// Which field groups of a MIDI device one write command carries; the twenty
// controllers are one group.
struct MidiDeviceGroups
{
    bool name = false;
    bool channel = false;
    bool sendFirstCC = false;
    bool tapTempo = false;
    bool controllers = false;
    bool tapController = false;
    bool tapControllerValue = false;
    bool noteNumber = false;
    bool noteType = false;
};
