/*
 * Turns one preset into clipboard text and back by borrowing the bank reader and writer of the
 * backup file. Writing puts the preset into the first slot of a carrier bank, converts that bank
 * and cuts the one preset object out again. Reading goes the other way: the object found in the
 * text replaces the first preset of a carrier bank, and the whole bank is then checked and read.
 */
#include "ui/commands/PresetClipboard.h"

#include "control/files/BackupFile.h"
#include "device/BankData.h"
#include "device/UnitLayout.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>

const char *const PresetClipboard::format = "keltra-preset";
const int PresetClipboard::formatVersion = 1;

namespace {

// The backup file knows presets only as members of a bank: a preset travels in the first slot
// of a bank whose other members are valid defaults.
const QString carrierPath = QStringLiteral("carrier");
const QString presetPath = QStringLiteral("carrier.presets[0]");

BankData carrierBank()
{
    return BankData(std::string(), WAH_PAD_ADD, 0, WAH_PAD_ADD, 0);
}

QJsonObject presetObject(const PresetData &preset)
{
    // The other slots stay default presets; they are converted along with the first and then
    // dropped.
    std::array<PresetData, UnitLayout::presetsPerBank> presets;
    presets[0] = preset;
    const QJsonObject bank = BackupFile::bankToJson(carrierBank(), presets.data());
    return bank.value("presets").toArray().first().toObject();
}

} // namespace

QString PresetClipboard::toText(const PresetData &preset)
{
    const QJsonObject document{
        {"format", format}, {"version", formatVersion}, {"preset", presetObject(preset)}};
    return QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Indented));
}

bool PresetClipboard::isPresetText(const QString &text)
{
    // Text that does not parse gives an empty object here, so the answer is false without an
    // error. A bare preset object also answers false, although fromText takes it.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    return document.object().value("format").toString() == QLatin1String(format);
}

std::optional<PresetData> PresetClipboard::fromText(const QString &text, QString &problem)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        problem = QStringLiteral("THE CLIPBOARD HOLDS NO PRESET: IT IS NO JSON OBJECT");
        return std::nullopt;
    }
    QJsonObject root = document.object();
    if (root.contains("format")) {
        const QString named = root.value("format").toString();
        if (named.isEmpty()) {
            problem = QStringLiteral("THE CLIPBOARD HOLDS NO PRESET: ITS FORMAT HAS NO NAME");
            return std::nullopt;
        }
        if (named != QLatin1String(format)) {
            problem = QStringLiteral("THE CLIPBOARD HOLDS NO PRESET BUT A \"%1\"").arg(named);
            return std::nullopt;
        }
        // A missing version, or one that is not a number, reads as 0 and is refused like a wrong
        // one.
        if (root.value("version").toDouble() != formatVersion) {
            problem = QStringLiteral("THE CLIPBOARD HOLDS A PRESET OF ANOTHER VERSION (NOT %1)")
                          .arg(formatVersion);
            return std::nullopt;
        }
        root = root.value("preset").toObject();
    }

    std::array<PresetData, UnitLayout::presetsPerBank> presets;
    QJsonObject bank = BackupFile::bankToJson(carrierBank(), presets.data());
    QJsonArray list = bank.value("presets").toArray();
    list[0] = root;
    // The list is a copy of what the bank holds, so the changed list has to be put back.
    bank["presets"] = list;
    BankData ignored;
    QStringList problems;
    if (!BackupFile::bankFromJson(bank, carrierPath, ignored, presets.data(), problems)) {
        // The user never saw the carrier bank, so its path is taken out of the messages.
        problems.replaceInStrings(presetPath, QStringLiteral("preset"));
        problem = QStringLiteral("THE CLIPBOARD HOLDS NO PRESET THAT CAN BE PASTED:\n") +
                  problems.mid(0, 5).join('\n');
        return std::nullopt;
    }
    return presets[0];
}
