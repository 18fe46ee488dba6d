/*
 * Renders a setup as text lines and lays them out as an A4 PDF. bankLines() builds one bank's
 * block from small formatting helpers, which put numbered names where the setup has none. write()
 * asks for each block in turn, measures it, starts a new page where it would not fit, and draws
 * it. The path is checked by canWrite() before any drawing, and the finished bytes go to
 * FileWriter only at the very end.
 */
#include "control/SetlistSheet.h"

#include "control/DataFromDevice.h"
#include "control/FileReader.h"
#include "control/FileWriter.h"
#include "control/UnitBackup.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

namespace {

QString name(const std::string &text)
{
    return QString::fromStdString(text);
}

const char *const footswitchLetters[] = {"P", "S", "L", "M"};

// "1 2 5", with toggles marked: "3~".
template <typename State, std::size_t N>
QString onStates(const std::array<State, N> &states)
{
    // States 1 and 3 are printed and others left out; positions count from 1, so {1, 0, 3} gives
    // "1 3~".
    QStringList on;
    for (std::size_t i = 0; i < N; ++i) {
        if (int(states[i]) == 1)
            on << QString::number(i + 1);
        else if (int(states[i]) == 3)
            on << QString::number(i + 1) + "~";
    }
    return on.isEmpty() ? QStringLiteral("NONE") : on.join(' ');
}

QString deviceName(const UnitBackup &setup, int number)
{
    // The check comes before the lookup, so a number outside the unit never reaches midiDevice().
    // An unnamed device 4 prints as "DEVICE 4" too.
    if (!UnitLayout::isMidiDevice(number))
        return QString("DEVICE %1").arg(number);
    const QString text = name(setup.midiDevice(number).name);
    return text.isEmpty() ? QString("DEVICE %1").arg(number) : text;
}

QString controllerName(const UnitBackup &setup, int device, int slot)
{
    if (UnitLayout::isMidiDevice(device) && UnitLayout::isControllerSlot(slot)) {
        const QString text = name(setup.midiDevice(device).controllers[std::size_t(slot - 1)].name);
        if (!text.isEmpty())
            return text;
    }
    return QString("CC SLOT %1").arg(slot);
}

QString ccValue(int value)
{
    return value == 254 ? QStringLiteral("TOGGLE") : QString::number(value);
}

// What the preset sends, device by device.
QString midiOf(const UnitBackup &setup, const PresetData &p)
{
    QStringList sends;
    for (int i = 0; i < UnitLayout::midiDevices; ++i) {
        // Entry i belongs to device i + 1, and 255 means nothing is sent to it; 12 in entry 1
        // prints as "DEVICE 2 PC 12" if that device has no name.
        const int program = p.programChangeNumbers[std::size_t(i)];
        if (program != 255)
            sends << QString("%1 PC %2").arg(deviceName(setup, i + 1)).arg(program);
    }
    for (const ControlChangeData &c : p.controlChanges) {
        if (c.value == 255)
            continue;
        sends << QString("%1 %2=%3")
                     .arg(deviceName(setup, c.midiDeviceNumber))
                     .arg(controllerName(setup, c.midiDeviceNumber, c.controllerNumber))
                     .arg(ccValue(c.value));
    }
    // The pedal is listed only when both its device and its slot exist, while a control change
    // with a number out of range is still printed, under the numbered names.
    const PresetExpressionPedal &e = p.expressionPedal;
    if (UnitLayout::isMidiDevice(e.midiDeviceNumber) &&
        UnitLayout::isControllerSlot(e.controllerNumber))
        sends << QString("PEDAL %1 %2")
                     .arg(deviceName(setup, e.midiDeviceNumber))
                     .arg(controllerName(setup, e.midiDeviceNumber, e.controllerNumber));
    return sends.isEmpty() ? QStringLiteral("NONE") : sends.join(", ");
}

} // namespace

QStringList SetlistSheet::bankLines(const UnitBackup &setup, int bank)
{
    QStringList lines;
    lines << QString("BANK %1  %2").arg(bank).arg(name(setup.bank(bank).name));
    for (int preset = 0; preset < UnitLayout::presetsPerBank; ++preset) {
        const PresetData &p = setup.preset(bank, preset);
        const int type = int(p.footswitchType);
        // A type outside the table prints "?" instead of reading past its end.
        const QString letter = type >= 0 && type <= 3 ? footswitchLetters[type] : "?";
        const QString buffer = int(p.bufferLoop) == 1 ? "BUFFER " : "";
        // The second arg() call fills %2 to %7 in one pass, so a "%4" inside a preset's name is
        // not taken for a placeholder.
        lines << QString("%1  %2  [%3]  LOOPS %4%5  SWITCHES %6  MIDI %7")
                     .arg(preset)
                     .arg(name(p.name), letter, buffer, onStates(p.loops), onStates(p.switches),
                          midiOf(setup, p));
    }
    return lines;
}

bool SetlistSheet::canWrite(const QString &path, QString &error)
{
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        error = QStringLiteral("the name does not end in .pdf");
        return false;
    }
    if (QFileInfo::exists(path)) {
        FileReader::Failure failure = FileReader::None;
        QString reason;
        // Five bytes are enough to compare with "%PDF-"; an empty or shorter file cannot match and
        // is refused too.
        const std::optional<QByteArray> start = FileReader::start(path, 5, reason, &failure);
        if (!start) {
            error = failure == FileReader::NotAFile ? QStringLiteral("it is not a file") : reason;
            return false;
        }
        if (*start != "%PDF-") {
            error = QStringLiteral("the file there is not a PDF and stays as it is");
            return false;
        }
    }
    return FileWriter::canWrite(path, error);
}

QString SetlistSheet::pdfName(const QString &typed)
{
    // Case is ignored as in canWrite(): "Show.PDF" stays, "show.txt" becomes "show.txt.pdf".
    return typed.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? typed : typed + ".pdf";
}

bool SetlistSheet::write(const QString &path, const UnitBackup &setup, QString &error)
{
    if (!canWrite(path, error))
        return false;
    // The PDF writer does not tell a failed write to its device: the sheet is
    // drawn in memory and then written whole, as every file is.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    QPdfWriter writer(&pdf);
    writer.setTitle(QStringLiteral("KELTRA setlist"));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
    // The layout below is in dots at this resolution, so it is set before the viewport is read:
    // 210 mm less two 12 mm margins is about 2200 dots.
    writer.setResolution(300);
    QPainter painter;
    if (!painter.begin(&writer)) {
        error = QStringLiteral("the PDF could not be started");
        return false;
    }
    const QFont headingFont(DataFromDevice::fontFamily, 11, QFont::Bold);
    const QFont lineFont(DataFromDevice::fontFamily, 8);
    const int width = painter.viewport().width();
    const int height = painter.viewport().height();
    int y = 0;
    for (int bank = 0; bank < UnitLayout::banks; ++bank) {
        const QStringList lines = bankLines(setup, bank);
        const int headingHeight = QFontMetrics(headingFont, &writer).height();
        const int lineHeight = QFontMetrics(lineFont, &writer).height();
        // A bank stays on one page; its block needs the heading, a line per
        // preset (long ones wrap) and a gap.
        int blockHeight = headingHeight + lineHeight;
        // boundingRect() measures in the painter's current font, so the line font has to be set
        // before the loop.
        painter.setFont(lineFont);
        for (int i = 1; i < lines.size(); ++i)
            blockHeight +=
                painter.boundingRect(QRect(0, 0, width, height), Qt::TextWordWrap, lines[i])
                    .height();
        // At y 0 no page is added, or a block taller than a page would leave a blank one before
        // it. With a height of 3000 and y at 2500, a block of 600 moves to the next page.
        if (y > 0 && y + blockHeight > height) {
            writer.newPage();
            y = 0;
        }
        painter.setFont(headingFont);
        painter.drawText(QRect(0, y, width, headingHeight), Qt::AlignLeft, lines[0]);
        y += headingHeight;
        painter.setFont(lineFont);
        for (int i = 1; i < lines.size(); ++i) {
            QRect drawn;
            // Width and wrap flag match the measuring loop, so the heights agree; drawn gives the
            // height used after wrapping.
            painter.drawText(QRect(0, y, width, height - y), Qt::TextWordWrap, lines[i], &drawn);
            y += drawn.height();
        }
        y += lineHeight;
    }
    // Ending the painter completes the PDF in the buffer; data taken earlier would be cut short.
    painter.end();
    return FileWriter::write(path, pdf.data(), error);
}
