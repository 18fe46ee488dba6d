/*
 * Turns a range of banks from a unit backup into a printable A4 PDF. After the target and the
 * range are checked, a layout object measures each preset's texts and assigns headings and rows to
 * pages while it is constructed; drawing then walks that finished list and starts new pages as it
 * goes. Measuring and drawing share fonts, column widths and wrapping, all in the writer's dots,
 * so the writer must be fully set up before the layout is made. The PDF is collected in memory and
 * handed to the file writer in one piece.
 */
#include "control/files/SetlistSheet.h"

#include "control/DataFromDevice.h"
#include "control/files/FileReader.h"
#include "control/files/FileWriter.h"
#include "control/files/UnitBackup.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QVector>

#include <algorithm>

namespace {

// A name as the sheet prints it: one a musician can read from the floor. The unit takes names of
// any length; the sheet cuts off what no row could show.
const int longestShownName = 40;

QString name(const std::string &text)
{
    const QString full = QString::fromStdString(text);
    if (full.size() <= longestShownName)
        return full;
    // The ellipsis takes one of the 40 places: a name of 41 characters shows its first 39 and the
    // mark.
    int kept = longestShownName - 1;
    // A character outside the basic plane is two of Qt's: both stay or both go.
    if (full.at(kept - 1).isHighSurrogate())
        --kept;
    return full.left(kept) + QChar(0x2026);
}

// Indexed by the footswitch type's number, 0 to 3, in the order the legend explains them;
// footswitchLetter() checks the range before it looks here.
const char *const footswitchLetters[] = {"P", "S", "L", "M"};

// "1 2 5", with toggles marked: "3~".
template <typename State, std::size_t N>
QString onStates(const std::array<State, N> &states)
{
    // State 1 is on and 3 toggles; other states are left out. Positions print from 1, so the
    // states 1, 0, 3 give "1 3~".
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
    // The number is checked before the backup is asked for the device. Both an unknown number and
    // a device without a name come out as "DEVICE 2", so an entry can still be told from others.
    if (!UnitLayout::isMidiDevice(number))
        return QString("DEVICE %1").arg(number);
    const QString text = name(setup.midiDevice(number).name);
    return text.isEmpty() ? QString("DEVICE %1").arg(number) : text;
}

QString controllerName(const UnitBackup &setup, int device, int slot)
{
    // Both numbers are checked first, because the slot becomes an index one lower: slot 1 is
    // controllers[0].
    if (UnitLayout::isMidiDevice(device) && UnitLayout::isControllerSlot(slot)) {
        const QString text = name(setup.midiDevice(device).controllers[std::size_t(slot - 1)].name);
        if (!text.isEmpty())
            return text;
    }
    return QString("CC SLOT %1").arg(slot);
}

QString ccValue(int value)
{
    // 254 stands for a toggle. The unused mark, 255, is filtered out by midiOf() before it gets
    // here.
    return value == 254 ? QStringLiteral("TOGGLE") : QString::number(value);
}

// What the preset sends, device by device.
QString midiOf(const UnitBackup &setup, const PresetData &p)
{
    QStringList sends;
    for (int i = 0; i < UnitLayout::midiDevices; ++i) {
        const int program = p.programChangeNumbers[std::size_t(i)];
        // 255 marks a device that gets no program change. The array counts from 0 and the devices
        // from 1, so entry 0 belongs to device 1.
        if (program != 255)
            sends << QString("%1 PC %2").arg(deviceName(setup, i + 1)).arg(program);
    }
    for (const ControlChangeData &c : p.controlChanges) {
        // 255 marks an unused entry. A used one for unnamed device 2, unnamed slot 3 and value 64
        // reads "DEVICE 2 CC SLOT 3=64".
        if (c.value == 255)
            continue;
        sends << QString("%1 %2=%3")
                     .arg(deviceName(setup, c.midiDeviceNumber))
                     .arg(controllerName(setup, c.midiDeviceNumber, c.controllerNumber))
                     .arg(ccValue(c.value));
    }
    const PresetExpressionPedal &e = p.expressionPedal;
    // A pedal whose device or slot lies outside the unit's range counts as unassigned and is not
    // listed.
    if (UnitLayout::isMidiDevice(e.midiDeviceNumber) &&
        UnitLayout::isControllerSlot(e.controllerNumber))
        sends << QString("PEDAL %1 %2")
                     .arg(deviceName(setup, e.midiDeviceNumber))
                     .arg(controllerName(setup, e.midiDeviceNumber, e.controllerNumber));
    return sends.isEmpty() ? QStringLiteral("NONE") : sends.join(", ");
}

// The sheet's page, measured in the writer's dots.
const int dotsPerInch = 300;

int mm(double millimetres)
{
    // An inch is 25.4 mm, so mm(10) is 118 dots. This holds because write() sets the writer to the
    // same resolution.
    return qRound(millimetres * dotsPerInch / 25.4);
}

const QColor rule(190, 190, 190);
const QColor band(228, 228, 228);

// The pieces of a page: what is drawn where, once the sheet knows how many pages it has.
class SheetLayout
{
public:
    SheetLayout(QPdfWriter &writer, const UnitBackup &setup, const SetlistSheet::Options &options);
    // Places every bank, then draws page after page; false when the writer fails.
    bool draw(QPainter &painter);

private:
    // One preset with its texts ready to draw. The height is in dots and includes the padding that
    // measure() adds.
    struct Row
    {
        int preset;
        QString name;
        QString details;
        int height;
    };
    // One bank: its heading and a row for each of its presets.
    struct Block
    {
        int bank;
        QString heading;
        QVector<Row> rows;
    };
    // A block's heading (row -1) or one of its rows, at height y of a page.
    struct Placed
    {
        // Counted from 0; the header adds one when it prints the number.
        int page;
        int y;
        // An index into `blocks`, not a bank number: with banks 5 to 8 chosen, bank 5 is block 0.
        int block;
        int row;
        // Set on a heading that is repeated because its bank goes on from the page before.
        bool continued;
    };

    void measure();
    void paginate();
    void drawHeader(QPainter &painter, int page) const;
    void drawFooter(QPainter &painter) const;
    void drawHeading(QPainter &painter, const Placed &placed) const;
    void drawRow(QPainter &painter, const Placed &placed) const;
    // The legend's entries flowed over lines of the footer's width; with `painter`, drawn
    // from `top`. Gives the height it takes.
    int flowLegend(QPainter *painter, int top) const;
    int wrapping(const QFont &font, int width, const QString &text) const;
    int textHeight(const QFont &font, int width, const QString &text) const;
    int detailsLift() const;

    // The writer and the backup are held by reference and must outlive the layout.
    QPdfWriter &writer;
    const UnitBackup &setup;
    SetlistSheet::Options options;
    QFont titleFont;
    QFont infoFont;
    QFont headingFont;
    QFont numberFont;
    QFont nameFont;
    QFont detailsFont;
    QFont legendFont;
    QFont legendMarkFont;
    // The area inside the page margins, in dots; all positions are counted from its top left
    // corner.
    int width;
    int height;
    // Columns of a preset's row: its number, its footswitch letter, its name, what it does.
    int numberWidth;
    int letterWidth;
    int nameWidth;
    int detailsLeft;
    int detailsWidth;
    int headerHeight;
    int footerHeight;
    int headingHeight;
    QVector<Block> blocks;
    QVector<Placed> placed;
    // Known once paginate() has run, which is before the first header prints "PAGE 1 OF ...".
    int pages = 1;
};

SheetLayout::SheetLayout(QPdfWriter &writer, const UnitBackup &setup,
                         const SetlistSheet::Options &options)
    : writer(writer)
    , setup(setup)
    , options(options)
    , titleFont(DataFromDevice::fontFamily, 14, QFont::Bold)
    , infoFont(DataFromDevice::fontFamily, 10)
    , headingFont(DataFromDevice::fontFamily, 18, QFont::Bold)
    , numberFont(DataFromDevice::fontFamily, 14, QFont::Bold)
    , nameFont(DataFromDevice::fontFamily, 14, QFont::Bold)
    , detailsFont(DataFromDevice::fontFamily, 8)
    , legendFont(DataFromDevice::fontFamily, 7)
    , legendMarkFont(DataFromDevice::fontFamily, 7, QFont::Bold)
{
    // Takes page size, margins and resolution as they stand now, so changing them on the writer
    // afterwards would leave every measure below wrong.
    const QRect page = writer.pageLayout().paintRectPixels(writer.resolution());
    width = page.width();
    height = page.height();
    numberWidth = mm(10);
    letterWidth = mm(12);
    nameWidth = mm(52);
    // The details start 10 + 12 + 52 + 3 = 77 mm from the left, which leaves about 113 of the 190
    // mm between A4's margins.
    detailsLeft = numberWidth + letterWidth + nameWidth + mm(3);
    detailsWidth = width - detailsLeft;
    headerHeight = QFontMetrics(titleFont, &writer).height() + mm(4);
    // A run without a painter measures the legend. It wraps at `width`, so that must be set by
    // now. The extra 4 mm hold the line above the legend and the space around it.
    footerHeight = flowLegend(nullptr, 0) + mm(4);
    headingHeight = QFontMetrics(headingFont, &writer).height() + mm(2);
    // The order matters: measure() needs the column widths, and paginate() needs the row heights
    // as well as those of header, footer and heading.
    measure();
    paginate();
}

// Lines break between words; only a word wider than the whole column breaks inside.
int SheetLayout::wrapping(const QFont &font, int textWidth, const QString &text) const
{
    // Metrics made for the writer count in its dots; those of the screen would not match what is
    // drawn.
    const QFontMetrics metrics(font, &writer);
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (metrics.horizontalAdvance(word) > textWidth)
            return Qt::TextWrapAnywhere;
    }
    return Qt::TextWordWrap;
}

int SheetLayout::textHeight(const QFont &font, int textWidth, const QString &text) const
{
    // The box is far taller than a page, so the text alone sets the height. The wrapping is the
    // one drawRow() uses, or the measured rows would not fit the drawn ones.
    return QFontMetrics(font, &writer)
        .boundingRect(QRect(0, 0, textWidth, 1 << 20), wrapping(font, textWidth, text), text)
        .height();
}

// The details' first line sits on the name's.
int SheetLayout::detailsLift() const
{
    // The difference of the ascents puts both baselines on one line: with 55 dots for the name and
    // 31 for the details, the details start 24 lower.
    return QFontMetrics(nameFont, &writer).ascent() - QFontMetrics(detailsFont, &writer).ascent();
}

void SheetLayout::measure()
{
    const int padding = mm(1.2);
    const int numberHeight = QFontMetrics(numberFont, &writer).height();
    // write() has already checked that both ends are banks of the unit and in order.
    for (int bank = options.firstBank; bank <= options.lastBank; ++bank) {
        Block block{bank, QString("BANK %1  %2").arg(bank).arg(name(setup.bank(bank).name)), {}};
        for (int preset = 0; preset < UnitLayout::presetsPerBank; ++preset) {
            // The height stays 0 until the texts are in the row and can be measured.
            Row row{preset, name(setup.preset(bank, preset).name),
                    SetlistSheet::presetDetails(setup, bank, preset), 0};
            // The tallest column decides. The details count with their lift, since they start that
            // much lower than the name.
            row.height =
                std::max({numberHeight, textHeight(nameFont, nameWidth, row.name),
                          detailsLift() + textHeight(detailsFont, detailsWidth, row.details)}) +
                padding;
            block.rows.append(row);
        }
        blocks.append(block);
    }
}

// A bank stays on one page whenever it fits on one; only a bank taller than a page goes on over
// the next, its heading repeated.
void SheetLayout::paginate()
{
    const int top = headerHeight;
    // Nothing is meant to reach below this; the footer is drawn from here down.
    const int bottom = height - footerHeight;
    const int gap = mm(5);
    int page = 0;
    int y = top;
    for (int b = 0; b < blocks.size(); ++b) {
        int blockHeight = headingHeight;
        for (const Row &row : blocks[b].rows)
            blockHeight += row.height;
        // A block that already starts at the top is not moved, or a bank taller than a page would
        // leave an empty page before it. Between 100 and 3100, a block of 1600 that would start at
        // 1559 ends at 3159 and goes to the next page.
        if (y > top && y + blockHeight > bottom) {
            ++page;
            y = top;
        }
        placed.append({page, y, b, -1, false});
        y += headingHeight;
        for (int r = 0; r < blocks[b].rows.size(); ++r) {
            const int rowHeight = blocks[b].rows[r].height;
            // The second condition keeps at least one row under a heading at the top of a page.
            // Without it, a row taller than the page would leave that heading alone and move on
            // without fitting any better.
            if (y + rowHeight > bottom && y > top + headingHeight) {
                ++page;
                y = top;
                placed.append({page, y, b, -1, true});
                y += headingHeight;
            }
            placed.append({page, y, b, r, false});
            y += rowHeight;
        }
        // The gap is not part of a block's height, so a bank may end right at the bottom; the next
        // one then turns the page.
        y += gap;
    }
    pages = page + 1;
}

bool SheetLayout::draw(QPainter &painter)
{
    // The painter starts with the first page open, so new pages are asked for from the second on.
    int page = 0;
    drawHeader(painter, page);
    drawFooter(painter);
    // The pieces were placed in page order, so the page number here just counts up and no page has
    // to be returned to.
    for (const Placed &piece : placed) {
        while (piece.page > page) {
            if (!writer.newPage())
                return false;
            ++page;
            drawHeader(painter, page);
            drawFooter(painter);
        }
        if (piece.row < 0)
            drawHeading(painter, piece);
        else
            drawRow(painter, piece);
    }
    return true;
}

void SheetLayout::drawHeader(QPainter &painter, int page) const
{
    // The same title height went into headerHeight with 4 mm added: the line sits 1.5 mm below the
    // title and 2.5 mm remain before the first block.
    const int line = QFontMetrics(titleFont, &writer).height();
    painter.setPen(Qt::black);
    painter.setFont(titleFont);
    painter.drawText(QRect(0, 0, width, line), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("KELTRA SETLIST"));
    const QString banks =
        options.firstBank == options.lastBank
            ? QString("BANK %1").arg(options.firstBank)
            : QString("BANKS %1 TO %2").arg(options.firstBank).arg(options.lastBank);
    painter.setFont(infoFont);
    painter.drawText(QRect(0, 0, width, line), Qt::AlignRight | Qt::AlignVCenter,
                     QString("%1     PRINTED %2     PAGE %3 OF %4")
                         .arg(banks, options.printed.toString(QStringLiteral("yyyy-MM-dd")))
                         .arg(page + 1)
                         .arg(pages));
    painter.setPen(QPen(rule, mm(0.3)));
    painter.drawLine(0, line + mm(1.5), width, line + mm(1.5));
}

void SheetLayout::drawFooter(QPainter &painter) const
{
    // Of the footer's 4 mm beyond the legend, the line takes its place after 1 mm, the legend
    // starts after 3, and 1 is left below it.
    const int top = height - footerHeight + mm(2);
    painter.setPen(QPen(rule, mm(0.3)));
    painter.drawLine(0, top - mm(1), width, top - mm(1));
    flowLegend(&painter, top + mm(1));
}

// Measuring and drawing go through the same steps, so the height reserved in the constructor is
// the height the drawn legend takes.
int SheetLayout::flowLegend(QPainter *painter, int top) const
{
    const QFontMetrics mark(legendMarkFont, &writer);
    const QFontMetrics meaning(legendFont, &writer);
    const int lineWidth = width;
    const int lineHeight = std::max(mark.height(), meaning.height());
    const int space = meaning.horizontalAdvance(QLatin1Char(' '));
    const int gap = mm(4);
    int x = 0;
    int y = top;
    for (const auto &entry : SetlistSheet::legend()) {
        const int markWidth = mark.horizontalAdvance(entry.first);
        const int entryWidth = markWidth + space + meaning.horizontalAdvance(entry.second);
        // An entry wider than the whole line stays where it is when the line is still empty;
        // otherwise a blank line would come before it.
        if (x > 0 && x + entryWidth > lineWidth) {
            x = 0;
            y += lineHeight;
        }
        if (painter) {
            painter->setPen(Qt::black);
            painter->setFont(legendMarkFont);
            painter->drawText(QRect(x, y, markWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                              entry.first);
            painter->setFont(legendFont);
            painter->drawText(QRect(x + markWidth + space, y, entryWidth, lineHeight),
                              Qt::AlignLeft | Qt::AlignVCenter, entry.second);
        }
        x += entryWidth + gap;
    }
    // `y` is the top of the last line, so that line's height is added: three lines give 2 + 1 line
    // heights.
    return y + lineHeight - top;
}

void SheetLayout::drawHeading(QPainter &painter, const Placed &placed) const
{
    const Block &block = blocks[placed.block];
    // The band is 1 mm shorter than the height reserved for it, which keeps the first row clear of
    // it.
    const QRect area(0, placed.y, width, headingHeight - mm(1));
    painter.fillRect(area, band);
    painter.setPen(Qt::black);
    painter.setFont(headingFont);
    painter.drawText(area.adjusted(mm(2), 0, -mm(2), 0), Qt::AlignLeft | Qt::AlignVCenter,
                     block.heading + (placed.continued ? QStringLiteral(" (CONTINUED)") : ""));
}

void SheetLayout::drawRow(QPainter &painter, const Placed &placed) const
{
    const Block &block = blocks[placed.block];
    const Row &row = block.rows[placed.row];
    // The texts start 0.8 mm below the row's top. The padding in measure() is 1.2 mm, so 0.4
    // remain beneath them.
    const int y = placed.y + mm(0.8);
    const int numberHeight = QFontMetrics(numberFont, &writer).height();
    painter.setPen(Qt::black);
    painter.setFont(numberFont);
    painter.drawText(QRect(mm(2), y, numberWidth - mm(2), numberHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, QString::number(row.preset));

    // The footswitch function as a letter in a frame of its colour on the editor's pages; the
    // letter alone is what a black and white print keeps.
    const int type = int(setup.preset(block.bank, row.preset).footswitchType);
    // Inset by 0.4 mm above and below, so the frame is centred on the line of the preset's number.
    const QRect badge(numberWidth, y + mm(0.4), mm(8.5), numberHeight - mm(0.8));
    // A type without a colour of its own gets a black frame, and footswitchLetter() prints "?" for
    // a type outside 0 to 3.
    painter.setPen(
        QPen(DataFromDevice::footswitchColors.value(FootswitchType(type), Qt::black), mm(0.6)));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(badge, mm(1.2), mm(1.2));
    painter.setPen(Qt::black);
    painter.drawText(badge, Qt::AlignCenter, SetlistSheet::footswitchLetter(type));

    // Name and details are wrapped by the same rule and to the same widths as in measure(), so
    // they break into the lines the row's height was made for.
    painter.setFont(nameFont);
    painter.drawText(QRect(numberWidth + letterWidth, y, nameWidth, row.height),
                     wrapping(nameFont, nameWidth, row.name), row.name);
    painter.setFont(detailsFont);
    painter.drawText(QRect(detailsLeft, y + detailsLift(), detailsWidth, row.height),
                     wrapping(detailsFont, detailsWidth, row.details), row.details);
    // Lines separate rows of one bank; after the last row the gap to the next heading does that.
    if (placed.row + 1 < block.rows.size()) {
        painter.setPen(QPen(rule, mm(0.2)));
        const int bottom = placed.y + row.height;
        painter.drawLine(0, bottom, width, bottom);
    }
}

} // namespace

std::optional<SetlistSheet::Options> SetlistSheet::bankRange(const QString &text)
{
    // A single number gives one part that serves as both ends: "5" is bank 5 alone and "3-7" is
    // five banks. "1-2-3" has three parts and is refused, and "-3" fails because its first part is
    // no number.
    const QStringList ends = text.trimmed().split(QLatin1Char('-'));
    if (ends.size() > 2)
        return std::nullopt;
    bool firstOk = false;
    bool lastOk = false;
    Options options;
    options.firstBank = ends.first().trimmed().toInt(&firstOk);
    options.lastBank = ends.last().trimmed().toInt(&lastOk);
    if (!firstOk || !lastOk || !UnitLayout::isBank(options.firstBank) ||
        !UnitLayout::isBank(options.lastBank) || options.firstBank > options.lastBank)
        return std::nullopt;
    return options;
}

RecordSet SetlistSheet::recordsOf(const Options &options)
{
    RecordSet records;
    for (int bank = options.firstBank; bank <= options.lastBank; ++bank)
        records.addBankWithPresets(bank);
    // All devices are included whatever the banks are, because a preset in any bank may refer to
    // any of them and the sheet prints their names.
    for (int device = 1; device <= UnitLayout::midiDevices; ++device)
        records.addMidiDevice(device);
    return records;
}

QString SetlistSheet::footswitchLetter(int footswitchType)
{
    // Checked here because callers pass the stored number as it is; the legend explains the "?".
    return footswitchType >= 0 && footswitchType <= 3 ? footswitchLetters[footswitchType] : "?";
}

QString SetlistSheet::presetDetails(const UnitBackup &setup, int bank, int preset)
{
    const PresetData &p = setup.preset(bank, preset);
    QStringList loops;
    // The buffer loop uses the same codes as the numbered ones, 1 for on and 3 for toggle, but is
    // printed by name.
    if (int(p.bufferLoop) == 1)
        loops << QStringLiteral("BUFFER");
    else if (int(p.bufferLoop) == 3)
        loops << QStringLiteral("BUFFER~");
    const QString numbered = onStates(p.loops);
    // "NONE" is added when the buffer loop has nothing to show either. With just the buffer on,
    // the text is "BUFFER", not "BUFFER NONE"; with loops 1 and 3 as well, it is "BUFFER 1 3".
    if (loops.isEmpty() || numbered != QLatin1String("NONE"))
        loops << numbered;
    return QString("LOOPS %1  SWITCHES %2  MIDI %3")
        .arg(loops.join(' '), onStates(p.switches), midiOf(setup, p));
}

QList<QPair<QString, QString>> SetlistSheet::legend()
{
    // These marks have to match what footswitchLetter(), onStates(), midiOf() and name() print. A
    // longer list can take another line in the footer and leave less room for banks.
    return {
        {"P", "PRESET"},
        {"S", "SWITCH MODIFIER"},
        {"L", "LOOP MODIFIER"},
        {"M", "MIDI MODIFIER"},
        {"?", "UNKNOWN FUNCTION"},
        {"1 3 5", "ON, THE OTHERS OFF OR INACTIVE"},
        {"3~", "TOGGLES 3"},
        {"BUFFER", "BUFFER LOOP ON (BUFFER~ TOGGLES IT)"},
        {"NONE", "NOTHING"},
        {"PC 6", "PROGRAM CHANGE 6"},
        {"MIX=7", "CONTROLLER MIX TO 7 (=TOGGLE TOGGLES IT)"},
        {"PEDAL", "THE EXPRESSION PEDAL DRIVES IT"},
        {QString(QChar(0x2026)), "NAME CUT SHORT"},
    };
}

bool SetlistSheet::canWrite(const QString &path, QString &error)
{
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        error = QStringLiteral("the name does not end in .pdf");
        return false;
    }
    // An existing file may be replaced if it is itself a PDF, so a mistyped name does not cost the
    // user some other document.
    if (QFileInfo::exists(path)) {
        FileReader::Failure failure = FileReader::None;
        QString reason;
        // Five bytes are the length of "%PDF-", so the rest of a large file need not be read.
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
    // The case of the ending does not matter, as in canWrite(): "set" becomes "set.pdf" and
    // "SET.PDF" stays.
    return typed.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? typed : typed + ".pdf";
}

bool SetlistSheet::write(const QString &path, const UnitBackup &setup, QString &error,
                         const Options &options)
{
    // Asked before any drawing, so that a bad target is reported at once; the write at the end can
    // still fail and gives its own reason.
    if (!canWrite(path, error))
        return false;
    // Options can be filled in without bankRange(), so the range is checked again before the
    // layout asks the backup for these banks.
    if (!UnitLayout::isBank(options.firstBank) || !UnitLayout::isBank(options.lastBank) ||
        options.firstBank > options.lastBank) {
        error =
            QString("no banks %1 to %2 on the unit").arg(options.firstBank).arg(options.lastBank);
        return false;
    }
    // The PDF writer does not tell a failed write to its device: the sheet is
    // drawn in memory and then written whole, as every file is.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    QPdfWriter writer(&pdf);
    writer.setTitle(QStringLiteral("KELTRA setlist"));
    writer.setCreator(QStringLiteral("KELTRA editor"));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    // Has to come before the layout, whose constructor measures everything at this resolution.
    writer.setResolution(dotsPerInch);
    SheetLayout layout(writer, setup, options);
    QPainter painter;
    if (!painter.begin(&writer)) {
        error = QStringLiteral("the PDF could not be started");
        return false;
    }
    const bool drawn = layout.draw(painter);
    // Ending the painter completes the PDF in the buffer. It must happen before the data is taken,
    // or the file would lack its end.
    painter.end();
    if (!drawn) {
        error = QStringLiteral("the PDF could not be drawn");
        return false;
    }
    return FileWriter::write(path, pdf.data(), error);
}

bool SetlistSheet::write(const QString &path, const UnitBackup &setup, QString &error)
{
    // The banks printed are those a default Options holds.
    return write(path, setup, error, Options());
}
