#pragma once

#include "protocol/MasterFrame.h"
#include "protocol/SlaveFrame.h"

// Builds every command frame the program sends: the three-letter command name
// and the fields addressing what it is about ('A' first, 'B' second). Write
// commands then get their values from Decorator. Each call creates a new frame
// and so takes the next frame ID.
class FrameFactory
{
public:
    virtual ~FrameFactory();

    MasterFrame readDeviceInfo();
    MasterFrame readBankSettings(int bank);
    MasterFrame readPresetSettings(int bank, int preset);
    MasterFrame readMidiDeviceSettings(int device);
    MasterFrame readMidiInSettings();
    MasterFrame readExpressionPedalSettings();
    MasterFrame readSwitchOutSettings();
    MasterFrame readOtherSettings();
    MasterFrame readErrorDescription(int number);

    MasterFrame writeBankSettings(int bank);
    MasterFrame writePresetSettings(int bank, int preset);
    MasterFrame writeMidiDeviceSettings(int device);
    MasterFrame writeMidiInSettings();
    MasterFrame writeExpressionPedalSettings();
    MasterFrame writeSwitchOutSettings();
    MasterFrame writeOtherSettings();
    MasterFrame writeFirmware();

    // True when the reply's status is not 0, that is, the unit refused the command.
    bool isError(SlaveFrame reply);
};
