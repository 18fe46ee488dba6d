/*
 * Sets two presets side by side in a table and marks the rows in which they differ. linesOf()
 * turns both presets into rows of display text, and the constructor compares those texts, fills
 * the table and counts the differences. m_differs holds one flag per table row, in the same order;
 * the filter button and differences() both rely on it. The model only supplies the names of MIDI
 * devices' controllers and may be null.
 */
#include "ui/dialogs/PresetComparisonWindow.h"
#include "ui_PresetComparisonWindow.h"

#include "control/DataFromDevice.h"
#include "control/jobs/PresetSetting.h"
#include "device/MidiDevice.h"
#include "device/UnitLayout.h"
#include "device/ValueNames.h"

#include <QHeaderView>
#include <QTableWidgetItem>

#include <optional>

namespace {

// One table row as displayed. The two sides are compared as these texts, so values shown alike
// count as equal.
struct Line
{
    QString setting;
    QString left;
    QString right;
};

const QColor differenceColor(0x8a, 0x6d, 0x1f);

// Uses the device's own name for a controller when the device is known. Slots count from 1 and the
// array from 0, so slot 1 reads controllers[0]; a slot out of range must not reach the index and
// is named by its number, as "CONTROLLER 5".
QString controllerName(const std::optional<MidiDevice> &device, int slot)
{
    if (device && UnitLayout::isControllerSlot(slot))
        return ValueNames::controllerName(slot, device->controllers[std::size_t(slot - 1)].name);
    return QStringLiteral("CONTROLLER %1").arg(slot);
}

// What `preset` sends to MIDI device `number` as control changes, as the MIDI editor shows
// them: each controller by its name with its value.
QString controlChanges(const PresetData &preset, int number,
                       const std::optional<MidiDevice> &device)
{
    // The changes stay in the preset's order, so the same ones stored in another order give
    // another text and are marked as a difference.
    QStringList sent;
    for (const ControlChangeData &change : preset.controlChanges) {
        if (change.midiDeviceNumber != number)
            continue;
        sent << controllerName(device, change.controllerNumber) + ' ' +
                    ValueNames::controllerValue(change.value);
    }
    return sent.isEmpty() ? QStringLiteral("NONE") : sent.join(", ");
}

QString pedal(const PresetData &preset, const DataFromDevice *model)
{
    const PresetExpressionPedal &pedal = preset.expressionPedal;
    // A pedal without a valid device and controller drives nothing. The check comes before the
    // lookup, so the model is asked only for valid device numbers.
    if (!UnitLayout::isMidiDevice(pedal.midiDeviceNumber) ||
        !UnitLayout::isControllerSlot(pedal.controllerNumber))
        return ValueNames::inactive;
    const std::optional<MidiDevice> device =
        model ? model->midiDeviceCopy(pedal.midiDeviceNumber) : std::nullopt;
    return QStringLiteral("MIDI %1 %2")
        .arg(pedal.midiDeviceNumber)
        .arg(controllerName(device, pedal.controllerNumber));
}

QString characteristic(const PresetData &preset)
{
    return ValueNames::name(ValueNames::List::ExpressionPedalCharacteristic,
                            preset.expressionPedal.characteristic);
}

// Builds the rows in a fixed order: name, the settings with each device's control changes among
// them, then the pedal. Each row takes both texts from the same functions, so a difference comes
// from the presets and not from the wording.
QVector<Line> linesOf(const PresetData &left, const PresetData &right, const DataFromDevice *model)
{
    QVector<Line> lines{{QStringLiteral("NAME"), QString::fromStdString(left.name),
                         QString::fromStdString(right.name)}};
    for (const PresetSetting &setting : PresetSetting::every()) {
        lines.append({setting.name(), setting.valueName(setting.valueIn(left)),
                      setting.valueName(setting.valueIn(right))});
        // Each device's control changes follow its program change.
        if (setting.kind() == PresetSetting::Kind::ProgramChange) {
            // The index counts from 0 and devices from 1: index 2 is MIDI 3.
            const int number = setting.index() + 1;
            // One copy serves both sides, so a controller has the same name left and right.
            const std::optional<MidiDevice> device =
                model ? model->midiDeviceCopy(number) : std::nullopt;
            lines.append({QStringLiteral("MIDI %1 CONTROL CHANGES").arg(number),
                          controlChanges(left, number, device),
                          controlChanges(right, number, device)});
        }
    }
    lines.append({QStringLiteral("EXPRESSION PEDAL"), pedal(left, model), pedal(right, model)});
    lines.append(
        {QStringLiteral("PEDAL CHARACTERISTIC"), characteristic(left), characteristic(right)});
    lines.append({QStringLiteral("PEDAL TOE UP"), QString::number(left.expressionPedal.toeUp),
                  QString::number(right.expressionPedal.toeUp)});
    lines.append({QStringLiteral("PEDAL TOE DOWN"), QString::number(left.expressionPedal.toeDown),
                  QString::number(right.expressionPedal.toeDown)});
    return lines;
}

} // namespace

PresetComparisonWindow::PresetComparisonWindow(const Side &left, const Side &right,
                                               const DataFromDevice *model, QWidget *parent)
    : FramelessDialog(parent)
    , ui(new Ui::PresetComparisonWindow)
{
    ui->setupUi(this);
    setUpCloseButton(ui->pushButton_closeWindow);
    ui->label_caption->setFont(DataFromDevice::fontDeviceStatus);
    ui->label_count->setFont(DataFromDevice::fontSettingsLabel);

    QTableWidget *table = ui->tableWidget_values;
    styleTable(table);
    table->setColumnCount(3);
    const QStringList headers = {QString(), left.title, right.title};
    const int widths[] = {200, 295, 295};
    for (int column = 0; column < 3; ++column) {
        auto *header = new QTableWidgetItem(headers[column]);
        header->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        table->setHorizontalHeaderItem(column, header);
        table->setColumnWidth(column, widths[column]);
    }
    // A long list of control changes wraps onto more lines of its row.
    table->setWordWrap(true);
    // Rows here are 26 high in place of the 30 styleTable() sets. ResizeToContents lets a wrapped
    // row grow beyond that, with 26 as its least height.
    table->verticalHeader()->setMinimumSectionSize(26);
    table->verticalHeader()->setDefaultSectionSize(26);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must follow the headers and the default row height, since it subtracts the header's height
    // and divides the rest by that default.
    showWholeRows(table);

    const QVector<Line> lines = linesOf(left.preset, right.preset, model);
    table->setRowCount(lines.size());
    int differing = 0;
    for (int row = 0; row < lines.size(); ++row) {
        const Line &line = lines[row];
        const bool differs = line.left != line.right;
        // Appended once per row, in row order, which keeps index and table row equal.
        m_differs.append(differs);
        differing += differs ? 1 : 0;
        const QStringList texts = {line.setting, line.left, line.right};
        for (int column = 0; column < 3; ++column) {
            auto *item = new QTableWidgetItem(texts[column]);
            // Enabled only: cells can be neither selected nor edited.
            item->setFlags(Qt::ItemIsEnabled);
            item->setForeground(column == 0 ? QColor(0xD2, 0xD2, 0xD2) : QColor(Qt::white));
            if (differs)
                item->setBackground(differenceColor);
            table->setItem(row, column, item);
        }
    }
    ui->label_count->setText(differing == 0 ? QStringLiteral("THE PRESETS ARE THE SAME")
                             : differing == 1
                                 ? QStringLiteral("1 DIFFERENCE, MARKED")
                                 : QStringLiteral("%1 DIFFERENCES, MARKED").arg(differing));
    // Without a difference the filter would hide every row and leave an empty table.
    ui->pushButton_onlyDifferences->setEnabled(differing > 0);
    ui->pushButton_onlyDifferences->setAutoDefault(false);
    ui->pushButton_close->setDefault(true);
}

PresetComparisonWindow::~PresetComparisonWindow()
{
    delete ui;
}

// Reads the cells back from the table, so the lines match what is displayed; rows hidden by the
// filter make no difference to the result.
QStringList PresetComparisonWindow::differences() const
{
    QStringList lines;
    const QTableWidget *table = ui->tableWidget_values;
    for (int row = 0; row < table->rowCount(); ++row)
        if (m_differs.value(row))
            lines << QStringLiteral("%1: %2 | %3")
                         .arg(table->item(row, 0)->text(), table->item(row, 1)->text(),
                              table->item(row, 2)->text());
    return lines;
}

void PresetComparisonWindow::on_pushButton_onlyDifferences_toggled(bool only)
{
    // Rows are hidden, not removed, so the row numbers still match m_differs and switching the
    // filter off brings all of them back.
    for (int row = 0; row < ui->tableWidget_values->rowCount(); ++row)
        ui->tableWidget_values->setRowHidden(row, only && !m_differs.value(row));
}

void PresetComparisonWindow::on_pushButton_close_clicked()
{
    accept();
}
