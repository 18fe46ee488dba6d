#pragma once

#include "control/files/SetupDifferences.h"
#include "control/files/UnitBackup.h"

#include <QStringList>

// The longest lines a comparison shows, as it makes them: the deepest places, the longest names
// on both sides, and values named the longest way (a MIDI device and a controller by name).
inline QStringList longDifferences()
{
    UnitBackup unit;
    MidiDevice &tuner = unit.midiDevice(10);
    tuner.name = "PEDALBOARD TUNER";
    for (Controller &controller : tuner.controllers)
        controller = Controller("MODULATION DEPTH", 1);
    unit.midiDevice(6).name = "FX PROCESSOR 500";
    PresetData &preset = unit.preset(99, 9);
    preset.name = "STEREO WIDE LEAD";
    preset.footswitchType = FOOTSWITCH_SWITCH_MODIFIER;
    preset.controlChanges = {ControlChangeData(10, 20, 127)};
    preset.expressionPedal = PresetExpressionPedal(10, 20, CHARACTERISTIC_LINEAR, 0, 127);

    UnitBackup file = unit;
    file.midiDevice(10).controllers[19].name = "REVERB PRE DELAY";
    PresetData &changed = file.preset(99, 9);
    changed.name = "DOUBLE TRACK DRY";
    changed.footswitchType = FOOTSWITCH_MIDI_MODIFIER;
    changed.programChangeNumbers[9] = 127;
    changed.controlChanges[0].midiDeviceNumber = 6;
    changed.expressionPedal.controllerNumber = 19;
    return SetupDifferences::between(unit, file);
}
