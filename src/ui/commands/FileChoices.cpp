/*
 * What differs between the kinds of file sits in one table, kindOf(), from which the caption,
 * filters, ending and settings key are derived. prepare() opens a dialog in the folder that
 * folder() finds, and remember() stores a folder under the same key, so the chosen path has to be
 * passed to remember() for the next dialog to start there. suggestion() builds a name without an
 * ending, which prepare() then adds.
 */
#include "ui/commands/FileChoices.h"

#include "control/files/FileType.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>

namespace {

struct Kind
{
    const char *what;       // in the caption: "Save KELTRA Bank"
    const char *filterName; // "KELTRA Bank"
    QString suffix;
    // Backups and setup files share their folder: they are the same files.
    const char *folderKey;
    bool opensJson; // an older name ending of the same files
};

Kind kindOf(FileKind kind)
{
    // There is no default label, so a compiler can warn about a kind missing here; firmware
    // doubles as the return after the switch.
    switch (kind) {
    case FileKind::SetupFile:
        return {"Setup File", "KELTRA Setup", FileType::suffix(FileType::Setup), "setup", true};
    case FileKind::Backup:
        return {"Backup", "KELTRA Backup", FileType::suffix(FileType::Setup), "setup", true};
    case FileKind::Bank:
        return {"Bank", "KELTRA Bank", FileType::suffix(FileType::Bank), "bank", true};
    case FileKind::MidiDevice:
        return {"MIDI Device", "KELTRA MIDI Device", FileType::suffix(FileType::MidiDevice),
                "midiDevice", true};
    case FileKind::Setlist:
        return {"Setlist Sheet", "PDF", QStringLiteral("pdf"), "setlist", false};
    case FileKind::Traffic:
        return {"Traffic", "Text", QStringLiteral("txt"), "traffic", false};
    case FileKind::Firmware:
        break;
    }
    return {"Firmware File", "KELTRA Firmware", QStringLiteral("bin"), "firmware", false};
}

QString settingsKey(const Kind &kind)
{
    // SetupFile and Backup both give "folders/setup", so a folder remembered for one is used for
    // the other.
    return QStringLiteral("folders/") + QLatin1String(kind.folderKey);
}

} // namespace

void FileChoices::prepare(QFileDialog &dialog, FileKind kind, bool forSaving,
                          const QString &suggestedName)
{
    const Kind shown = kindOf(kind);
    const QString what = QLatin1String(shown.what);
    QString patterns = QStringLiteral("*.") + shown.suffix;
    // The older ending is offered for opening alone; a save dialog shows just the current one.
    if (shown.opensJson && !forSaving)
        patterns += QStringLiteral(" *.json");
    // The dialog takes its patterns from the parentheses, separated by spaces: Traffic gives "Text
    // (*.txt)".
    QStringList filters{QStringLiteral("%1 (%2)").arg(QLatin1String(shown.filterName), patterns)};
    if (!forSaving)
        filters << QFileDialog::tr("All Files (*)");
    dialog.setWindowTitle(forSaving ? QFileDialog::tr("Save KELTRA %1").arg(what)
                                    : QFileDialog::tr("Open KELTRA %1").arg(what));
    dialog.setNameFilters(filters);
    dialog.setDirectory(folder(kind));
    if (!forSaving) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        return;
    }
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Given to a name typed without any ending; the question about replacing a file asks about
    // the name with it.
    dialog.setDefaultSuffix(shown.suffix);
    if (!suggestedName.isEmpty())
        dialog.selectFile(suggestedName + QLatin1Char('.') + shown.suffix);
}

QString FileChoices::suffix(FileKind kind)
{
    return kindOf(kind).suffix;
}

QString FileChoices::folder(FileKind kind)
{
    const QString kept = QSettings().value(settingsKey(kindOf(kind))).toString();
    // A folder that is missing now is not erased from the settings, so it is used again once it is
    // back, for example on a removable drive.
    if (!kept.isEmpty() && QFileInfo(kept).isDir())
        return kept;
    return QDir::homePath();
}

void FileChoices::remember(FileKind kind, const QString &path)
{
    // An empty path, as from a cancelled dialog, must not replace the remembered folder.
    if (path.isEmpty())
        return;
    QSettings().setValue(settingsKey(kindOf(kind)), QFileInfo(path).absolutePath());
}

QString FileChoices::suggestion(const QString &name, const QDate &date)
{
    // What Windows refuses in a name, and the folder separators of every system.
    static const QRegularExpression refused(QStringLiteral(R"([\\/:*?"<>|\x00-\x1f\x7f])"));
    static const QRegularExpression datedEnd(QStringLiteral(R"(\s*\d{4}-\d{2}-\d{2}$)"));
    static const QRegularExpression dotsAtEnds(QStringLiteral(R"(^[\s.]+|[\s.]+$)"));
    QString base = name;
    base.replace(refused, QStringLiteral("-"));
    // The order matters: trimming the spaces first lets the date match at the very end, and
    // removing the date can expose dots that the last step takes off. "A/B. 2026-01-05" becomes
    // "A-B. 2026-01-05", then "A-B.", then "A-B".
    base = base.simplified().remove(datedEnd).remove(dotsAtEnds);
    // Reached by a name of only dots, spaces or a date.
    if (base.isEmpty())
        base = QStringLiteral("KELTRA");
    return base + QLatin1Char(' ') + date.toString(QStringLiteral("yyyy-MM-dd"));
}
