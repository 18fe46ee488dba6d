#pragma once

#include "device/BankData.h"
#include "device/DeviceInfo.h"
#include "device/ExpressionPedalData.h"
#include "device/FootswitchType.h"
#include "device/MidiDevice.h"
#include "device/MidiInData.h"
#include "device/PresetData.h"
#include "device/Settings.h"
#include "device/SwitchOutData.h"
#include "protocol/SlaveFrame.h"

#include <string>

// Turns the reply to a read command into its record. Only normal replies are
// passed in; the status has been tested before.
//
// Every record returned through a pointer is new and owned by the caller.
// A reply lacking a required field or subfield throws std::out_of_range by
// value; a number that is not decimal throws boost::bad_lexical_cast. Numbers
// are not range-checked: one- and two-byte members keep the low 8 or 16 bits.
class Translator
{
public:
    virtual ~Translator();

    DeviceInfo fromReadDeviceInfo_getDeviceInfo(SlaveFrame reply);
    std::string fromReadBankSettings_getBankName(SlaveFrame reply);
    BankData *fromReadBankSettings_getBankData(SlaveFrame reply);
    std::string fromReadPresetSettings_getPresetName(SlaveFrame reply);
    FootswitchType fromReadPresetSettings_getFootswitchFunction(SlaveFrame reply);
    // Loops, switches and every part of the MIDI container are optional; what
    // is absent keeps the default of a new PresetData.
    PresetData *fromReadPresetSettings_getPresetData(SlaveFrame reply);
    MidiDevice *fromReadMidiDeviceSettings_getMidiDevice(SlaveFrame reply);
    MidiInData *fromReadMidiInSettings_getMidiInData(SlaveFrame reply);
    ExpressionPedalData *fromReadExpressionPedalSettings_getExpressionPedalData(SlaveFrame reply);
    SwitchOutData *fromReadSwitchOutSettings_getSwitchOutData(SlaveFrame reply);
    Settings *fromReadOtherSettings_getSettings(SlaveFrame reply);
    std::string fromReadErrorDescription_getErrorDescription(SlaveFrame reply);
};
