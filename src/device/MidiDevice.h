#pragma once

#include "device/Controller.h"
#include "device/MidiDeviceTapTempo.h"
#include "device/TapTempoNote.h"

#include <array>
#include <string>

// One of the ten external MIDI devices the unit drives.
struct MidiDevice
{
    MidiDevice();
    MidiDevice(std::string name, unsigned char channel, bool sendFirstCC,
               MidiDeviceTapTempo tapTempo, std::array<Controller, 20> controllers,
               unsigned char tapController, unsigned char tapControllerValue,
               unsigned char noteNumber, TapTempoNote noteType);

    std::string name;
    unsigned char channel = 0; // 1 to 16, 255 inactive
    bool sendFirstCC = false;  // control changes go out before the program change
    MidiDeviceTapTempo tapTempo{};
    // Slot k (1 to 20) is element k - 1.
    std::array<Controller, 20> controllers;
    unsigned char tapController = 0;      // slot number
    unsigned char tapControllerValue = 0; // 0 to 127; 254 toggle, 255 none
    unsigned char noteNumber = 0;         // 0 to 127
    TapTempoNote noteType{};
};
