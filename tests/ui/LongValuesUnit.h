/*
 * Builds a state file with long names and runs a simulator on it. A first simulator runs only to
 * supply the factory state, which is then edited as JSON and written to a file of this class's
 * own. The second one is started with that file and stays up as long as the object lives.
 * portPath() is of use only after start() has returned true.
 */
#pragma once

#include "SimulatorProcess.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

// keltra-sim with the longest values the editor meets in use: its factory names ("MODULATION",
// "MULTI FX") and names of 16 characters, as far as the unit's display takes them, for bank 0 and
// its presets, two MIDI devices and three controllers.
class LongValuesUnit
{
public:
    bool start()
    {
        QJsonObject state;
        {
            // The inner scope ends this unit, and removes its temporary files, before the second
            // one starts; state keeps its own copy of the JSON.
            SimulatorProcess factory;
            if (!factory.start())
                return false;
            state = factory.readState();
        }
        QJsonArray banks = state.value("banks").toArray();
        QJsonObject bank = banks.at(0).toObject();
        bank["name"] = "MODERN HIGH GAIN";
        const char *presetNames[10] = {"STEREO WIDE LEAD", "DOUBLE TRACK DRY", "AMBIENT SWELL 02",
                                       "CRUNCH RHYTHM 16", "OCTAVE FUZZ SOLO", "SLAPBACK COUNTRY",
                                       "SHIMMER CLEAN 4K", "MODULATION DREAM", "WAH FUNK SECTION",
                                       "BIG MUFF WALL 99"};
        QJsonArray presets = bank.value("presets").toArray();
        // The first bound keeps to the presets present, the second to the ten names in the table.
        for (int p = 0; p < presets.size() && p < 10; ++p) {
            QJsonObject preset = presets.at(p).toObject();
            preset["name"] = presetNames[p];
            presets[p] = preset;
        }
        bank["presets"] = presets;
        banks[0] = bank;
        state["banks"] = banks;

        QJsonArray devices = state.value("midiDevices").toArray();
        rename(devices, 5, "FX PROCESSOR 500");
        rename(devices, 9, "PEDALBOARD TUNER");
        // Device 5 has all twenty controllers, device 4 ("MODULATION") the first twelve.
        renameController(devices, 4, 0, "MODULATION DEPTH");
        // Indexes count from 0, while the devices in the comment above count from 1: index 4 is
        // device 5, index 3 is device 4.
        renameController(devices, 4, 1, "DELAY TIME RIGHT");
        renameController(devices, 4, 2, "REVERB PRE DELAY");
        renameController(devices, 3, 0, "MODULATION DEPTH");
        state["midiDevices"] = devices;

        const QString path = directory.filePath("long-values.json");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(state).toJson()) < 0)
            return false;
        // Closing flushes what is still buffered, so the unit reads the complete file.
        file.close();
        // Given --state, SimulatorProcess uses this path instead of a temporary file of its own;
        // the journal still goes to its temporary folder.
        unit = std::make_unique<SimulatorProcess>(QStringList{"--state", path});
        return unit->start();
    }

    QString portPath() const { return unit ? unit->portPath() : QString(); }

private:
    static void rename(QJsonArray &devices, int index, const char *name)
    {
        // toObject() returns a copy, so the renamed device must be put back; index has to be
        // within the array.
        QJsonObject device = devices.at(index).toObject();
        device["name"] = name;
        devices[index] = device;
    }

    static void renameController(QJsonArray &devices, int device, int slot, const char *name)
    {
        // Three levels are copied out and stored back in reverse order; leaving out one store
        // would lose the new name.
        QJsonObject record = devices.at(device).toObject();
        QJsonArray controllers = record.value("controllers").toArray();
        QJsonObject controller = controllers.at(slot).toObject();
        controller["name"] = name;
        controllers[slot] = controller;
        record["controllers"] = controllers;
        devices[device] = record;
    }

    // Declared before unit and so destroyed after it: the simulator has stopped by the time the
    // folder with its state file is removed.
    QTemporaryDir directory;
    std::unique_ptr<SimulatorProcess> unit;
};
