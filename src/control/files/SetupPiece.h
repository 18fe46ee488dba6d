#pragma once

#include "control/files/UnitBackup.h"

#include <QString>
#include <QStringList>

#include <optional>

// Pieces of a setup in small files of their own, to be shared and put into
// any slot of a unit or a setup file: one bank (its name, wah pads and ten
// presets) or one MIDI device (its name, channel, tap settings and twenty
// named controllers: the map of a pedal or an amp). Each is a JSON object
// with its own format name and version and the record as a backup file holds
// it (docs/backup-format.md); it is checked whole before use, as backups are.
class SetupPiece
{
public:
    static const char *const bankFormat;       // "keltra-bank"
    static const char *const midiDeviceFormat; // "keltra-midi-device"
    static const int formatVersion;            // 1

    static bool saveBank(const QString &path, const UnitBackup &setup, int bank, QString &error);
    static bool saveMidiDevice(const QString &path, const UnitBackup &setup, int deviceNumber,
                               QString &error);

    // `into` with the file's bank in slot `bank` (or device in slot
    // `deviceNumber`), or nothing and the first problems of the file.
    static std::optional<UnitBackup> loadBank(const QString &path, const UnitBackup &into, int bank,
                                              QStringList &problems);
    static std::optional<UnitBackup> loadMidiDevice(const QString &path, const UnitBackup &into,
                                                    int deviceNumber, QStringList &problems);
};
