#include "StateFile.h"

#include <utility>

StateFile::StateFile(QString path, const UnitState &state)
    : path(std::move(path))
{
    for (const UnitState::Bank &bank : state.banks) {
        bankLines.push_back(UnitState::toJsonLine(bank));
    }
    for (const UnitState::MidiDevice &device : state.midiDevices) {
        deviceLines.push_back(UnitState::toJsonLine(device));
    }
}

bool StateFile::update(const UnitState &state, const StateChanges &changes, QString &error)
{
    std::string out;
    if (!nextText(state, changes, out)) {
        return true;
    }
    if (!UnitState::writeText(path, out, error)) {
        // Not written after all: the same text next time must be tried again.
        written.clear();
        return false;
    }
    return true;
}

bool StateFile::nextText(const UnitState &state, const StateChanges &changes, std::string &out)
{
    if (!changes.any()) {
        return false;
    }
    for (std::size_t b = 0; b < bankLines.size(); ++b) {
        if (changes.banks[b]) {
            bankLines[b] = UnitState::toJsonLine(state.banks[b]);
        }
    }
    for (std::size_t i = 0; i < deviceLines.size(); ++i) {
        if (changes.midiDevices[i]) {
            deviceLines[i] = UnitState::toJsonLine(state.midiDevices[i]);
        }
    }
    state.toJsonText(bankLines, deviceLines, text);
    // A restart without a staged image asks for a save and changes nothing.
    if (text == written) {
        return false;
    }
    // The old text's memory takes the next one.
    std::swap(text, written);
    out = written;
    return true;
}
