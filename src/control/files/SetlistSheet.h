#pragma once

#include "control/jobs/RecordSet.h"
#include "device/UnitLayout.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

struct UnitBackup;

// The setup on paper, for the music stand: a block per bank in large type, its number and name
// over its ten presets, each with its number, its footswitch function's letter, its name and, in
// smaller type, the loops and switches it turns on and what it sends to which MIDI device by the
// devices' and controllers' own names. Every page has the date, the banks it covers, a legend of
// every mark and "PAGE N OF M". Written as a PDF by Qt's own writer.
class SetlistSheet
{
public:
    // What a sheet shows: a range of banks, and the day it is printed on.
    struct Options
    {
        int firstBank = 0;
        int lastBank = UnitLayout::banks - 1;
        QDate printed = QDate::currentDate();
    };

    // "0-19", "7" or "7-7" as typed; nothing when it names no bank, runs backwards or reaches
    // beyond the unit's banks.
    static std::optional<Options> bankRange(const QString &text);
    // What the sheet is printed from: the banks of the range with their presets, and the MIDI
    // devices, whose names say where a preset sends.
    static RecordSet recordsOf(const Options &options);

    // The footswitch function's letter: "P", "S", "L", "M", or "?" for one the unit does not know.
    static QString footswitchLetter(int footswitchType);
    // What a preset does, as printed under its name: "LOOPS BUFFER 1 3~ 5  SWITCHES 2 4 6  MIDI
    // DELAY PC 6, DELAY MIX=7, PEDAL DELAY GAIN".
    static QString presetDetails(const UnitBackup &setup, int bank, int preset);
    // Every mark the sheet uses, with what it means, in the legend's order.
    static QList<QPair<QString, QString>> legend();

    // Whether a sheet may be saved at `path`: its name ends in ".pdf", and
    // what is there already is a PDF (a setup file named by mistake is never
    // replaced) in a folder that takes files. False with the reason.
    static bool canWrite(const QString &path, QString &error);
    // `typed` with ".pdf" added unless its name ends so.
    static QString pdfName(const QString &typed);
    // Needs a Gui application (fonts); checks canWrite first. False with the
    // reason when the file cannot be written.
    static bool write(const QString &path, const UnitBackup &setup, QString &error,
                      const Options &options);
    // Every bank, printed today.
    static bool write(const QString &path, const UnitBackup &setup, QString &error);
};
