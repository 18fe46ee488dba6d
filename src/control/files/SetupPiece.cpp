/*
 * Saves one bank or one MIDI device as a small JSON document and puts such a document back into a
 * setup. Both saves go through save() and both loads through load(), which checks the envelope of
 * format, version and member, while BackupFile converts the record itself in either direction. The
 * caller's setup stays as it was: a record is read into a copy, which is returned only if
 * BackupFile accepts it.
 */
#include "control/files/SetupPiece.h"

#include "control/files/BackupFile.h"
#include "control/files/FileReader.h"
#include "control/files/FileWriter.h"

#include <QJsonDocument>
#include <QJsonObject>

const char *const SetupPiece::bankFormat = "keltra-bank";
const char *const SetupPiece::midiDeviceFormat = "keltra-midi-device";
const int SetupPiece::formatVersion = 1;

namespace {

bool save(const QString &path, const char *format, const char *member, const QJsonObject &record,
          QString &error)
{
    const QJsonObject document{
        {"format", format}, {"version", SetupPiece::formatVersion}, {member, record}};
    return FileWriter::write(path, QJsonDocument(document).toJson(QJsonDocument::Indented), error);
}

// The piece's record, once the file is known to be one of `format`.
std::optional<QJsonValue> load(const QString &path, const char *format, const char *member,
                               QStringList &problems)
{
    // Emptied once here; the record's own problems are added to the same list later, by the
    // BackupFile call in the loader.
    problems.clear();
    QString error;
    FileReader::Failure failure = FileReader::None;
    const std::optional<QByteArray> text =
        FileReader::read(path, BackupFile::maxFileBytes, error, &failure);
    if (!text) {
        // A file over the size limit gets a message that names the expected format; other read
        // failures keep the reader's words.
        problems << (failure == FileReader::TooLarge ? BackupFile::tooLargeProblem(path, format)
                                                     : error);
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(*text, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        problems << QString("not a JSON document: %1 at byte %2")
                        .arg(parseError.errorString())
                        .arg(parseError.offset);
        return std::nullopt;
    }
    // An array at the top level gives an empty object here, so it is refused by the format check
    // below.
    const QJsonObject root = document.object();
    if (root.value("format").toString() != QLatin1String(format)) {
        problems << QString("format: not a %1 file").arg(format);
        return std::nullopt;
    }
    // Compared as a double, so 1.5 is refused rather than cut to 1; a missing or textual version
    // reads as 0 and is refused too.
    if (root.value("version").toDouble() != SetupPiece::formatVersion) {
        problems << QString("version: not supported (expected %1)").arg(SetupPiece::formatVersion);
        return std::nullopt;
    }
    if (!root.contains(member)) {
        problems << QString("%1: missing").arg(member);
        return std::nullopt;
    }
    return root.value(member);
}

} // namespace

bool SetupPiece::saveBank(const QString &path, const UnitBackup &setup, int bank, QString &error)
{
    // The pointer to preset 0 stands for the whole bank, which relies on its presets lying side by
    // side in the vector. A bank outside the unit throws before a file is written.
    return save(path, bankFormat, "bank",
                BackupFile::bankToJson(setup.bank(bank), &setup.preset(bank, 0)), error);
}

bool SetupPiece::saveMidiDevice(const QString &path, const UnitBackup &setup, int deviceNumber,
                                QString &error)
{
    return save(path, midiDeviceFormat, "midiDevice",
                BackupFile::midiDeviceToJson(setup.midiDevice(deviceNumber)), error);
}

std::optional<UnitBackup> SetupPiece::loadBank(const QString &path, const UnitBackup &into,
                                               int bank, QStringList &problems)
{
    const std::optional<QJsonValue> record = load(path, bankFormat, "bank", problems);
    if (!record)
        return std::nullopt;
    // Whatever a refused record has already filled in is dropped with this copy.
    UnitBackup result = into;
    if (!BackupFile::bankFromJson(*record, "bank", result.bank(bank), &result.preset(bank, 0),
                                  problems))
        return std::nullopt;
    return result;
}

std::optional<UnitBackup> SetupPiece::loadMidiDevice(const QString &path, const UnitBackup &into,
                                                     int deviceNumber, QStringList &problems)
{
    const std::optional<QJsonValue> record = load(path, midiDeviceFormat, "midiDevice", problems);
    if (!record)
        return std::nullopt;
    UnitBackup result = into;
    // A device number outside 1 to UnitLayout::midiDevices throws here, after the file was read,
    // and is not reported in `problems`.
    if (!BackupFile::midiDeviceFromJson(*record, "midiDevice", result.midiDevice(deviceNumber),
                                        problems))
        return std::nullopt;
    return result;
}
