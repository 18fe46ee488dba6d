#pragma once

#include "device/PresetData.h"

#include <QString>

#include <optional>

// One preset as text, for the system clipboard: it can be pasted into another editor window or
// a text file and back. The text is a JSON object {"format": "keltra-preset", "version": 1,
// "preset": {...}} with the preset as a backup file holds it (docs/backup-format.md); a bare
// preset object, as copied out of a backup file, is taken too. Either is checked whole, as a
// backup is, before it is used.
class PresetClipboard
{
public:
    static const char *const format; // "keltra-preset"
    static const int formatVersion;  // 1

    static QString toText(const PresetData &preset);
    // Whether `text` says it is a preset (checked or not), as toText writes it.
    static bool isPresetText(const QString &text);
    // The preset the text holds, or nothing and why not, in the user's words.
    static std::optional<PresetData> fromText(const QString &text, QString &problem);
};
