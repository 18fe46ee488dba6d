#pragma once

#include <QString>
#include <QStringList>

struct UnitBackup;

// The setup on paper, for the music stand: per bank its name, then per
// preset its name, its footswitch function, the loops and switches it turns
// on and what it sends to which MIDI device, by the devices' and
// controllers' own names. Written as a PDF by Qt's own writer.
class SetlistSheet
{
public:
    // A bank's block as printed: the heading, then one line per preset.
    static QStringList bankLines(const UnitBackup &setup, int bank);
    // Needs a Gui application (fonts); false with the reason when the file
    // cannot be written.
    static bool write(const QString &path, const UnitBackup &setup, QString &error);
};
