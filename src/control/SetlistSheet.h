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
    // Whether a sheet may be saved at `path`: its name ends in ".pdf", and
    // what is there already is a PDF (a setup file named by mistake is never
    // replaced) in a folder that takes files. False with the reason.
    static bool canWrite(const QString &path, QString &error);
    // `typed` with ".pdf" added unless its name ends so.
    static QString pdfName(const QString &typed);
    // Needs a Gui application (fonts); checks canWrite first. False with the
    // reason when the file cannot be written.
    static bool write(const QString &path, const UnitBackup &setup, QString &error);
};
