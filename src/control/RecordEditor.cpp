/*
 * Changes one record of the model through a function given by the caller. Each public function
 * looks up its record and hands the pointer to edit(), which stores the result; without a model or
 * a record it returns false and the change is never called.
 */
#include "control/RecordEditor.h"

#include "control/DataFromDevice.h"
#include "control/ModelLocker.h"

template <typename Record>
bool RecordEditor::edit(Record *record, const std::function<void(Record &)> &change)
{
    if (!record)
        return false;
    // The change works on a copy before the write lock is taken, so a slow one holds up no reader,
    // and one that throws leaves the record untouched.
    Record changed = *record;
    change(changed);
    ModelLocker locker(model->lock, ModelLocker::Write);
    *record = changed;
    return true;
}

bool RecordEditor::bank(int bank, const std::function<void(BankData &)> &change)
{
    return edit(model ? model->bankRecord(bank) : nullptr, change);
}

bool RecordEditor::preset(int bank, int preset, const std::function<void(PresetData &)> &change)
{
    return edit(model ? model->presetRecord(bank, preset) : nullptr, change);
}

bool RecordEditor::midiDevice(int deviceNumber, const std::function<void(MidiDevice &)> &change)
{
    return edit(model ? model->midiDeviceRecord(deviceNumber) : nullptr, change);
}

bool RecordEditor::settings(const std::function<void(Settings &)> &change)
{
    // No number to look up here: the model's own pointer is passed on, and a null one gives false.
    return edit(model ? model->settings : nullptr, change);
}

bool RecordEditor::switchOut(const std::function<void(SwitchOutData &)> &change)
{
    return edit(model ? model->switchOut : nullptr, change);
}

bool RecordEditor::midiIn(const std::function<void(MidiInData &)> &change)
{
    return edit(model ? model->midiIn : nullptr, change);
}

bool RecordEditor::expressionPedal(const std::function<void(ExpressionPedalData &)> &change)
{
    return edit(model ? model->expressionPedal : nullptr, change);
}
