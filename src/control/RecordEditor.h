#pragma once

#include <functional>

class DataFromDevice;
struct BankData;
struct ExpressionPedalData;
struct MidiDevice;
struct MidiInData;
struct PresetData;
struct Settings;
struct SwitchOutData;

// One change of one record of the model, the way the pages ask for them:
// `change` gets a copy of the model's record, sets the new value in it and
// writes it to the unit, in whatever order that change needs; the copy
// replaces the model's record only when `change` returns, that is once the
// unit took it. A record the model does not hold (never read, or a number
// outside the unit) is left alone and nothing is sent.
//
// Runs on the device controller's thread, the model's only writer.
class RecordEditor
{
public:
    explicit RecordEditor(DataFromDevice *&model)
        : model(model)
    {
    }

    // Each is false when the record was not there to change.
    bool bank(int bank, const std::function<void(BankData &)> &change);
    bool preset(int bank, int preset, const std::function<void(PresetData &)> &change);
    bool midiDevice(int deviceNumber, const std::function<void(MidiDevice &)> &change);
    bool settings(const std::function<void(Settings &)> &change);
    bool switchOut(const std::function<void(SwitchOutData &)> &change);
    bool midiIn(const std::function<void(MidiInData &)> &change);
    bool expressionPedal(const std::function<void(ExpressionPedalData &)> &change);

private:
    template <typename Record>
    bool edit(Record *record, const std::function<void(Record &)> &change);

    DataFromDevice *&model;
};
