/*
 * Lets the user edit what one preset sends to one MIDI device. The constructor copies the preset
 * and the device, adds a table row per defined controller through addControllerRow(), and then
 * sets the boxes from the preset. Table rows, value boxes and controller numbers share one order,
 * while the pedal list is shifted by one because NONE comes first. OK stores the chosen indexes in
 * members, asks the optional check and closes; the caller reads those members and the value boxes
 * afterwards, so the object must still exist then.
 */
#include "ui/tabs/MidiEditorWindow.h"
#include "device/UnitLayout.h"
#include "device/ValueNames.h"
#include "ui/look/EditorLook.h"
#include "ui_MidiEditorWindow.h"

#include "control/DataFromDevice.h"
#include "ui/dialogs/FramelessDialog.h"
#include "ui/tabs/BankPresetTable.h"

#include <QComboBox>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

const QString MidiEditorWindow::noControllersText = QStringLiteral("NO CONTROLLERS DEFINED");
const QString MidiEditorWindow::noneText = QStringLiteral("NONE");

namespace {

// A preset read from the unit may carry a footswitch type without a colour; it is drawn
// like a plain preset rather than in some accidental colour.
QString presetColorName(const std::optional<PresetData> &preset)
{
    const int type = preset ? int(preset->footswitchType) : 0;
    if (const std::optional<QString> color = EditorLook::footswitchColorName(type))
        return *color;
    // Type 0 is the fallback, so EditorLook has to keep a colour for it; the result is
    // dereferenced directly.
    return *EditorLook::footswitchColorName(0);
}

// "0" to "127" map to themselves; toggle and none have their own items, and a value the
// list cannot show reads as none.
int valueIndex(int value)
{
    // A stored 100 gives index 100, 254 gives 129 for toggle, and 255 or a negative number gives
    // 128 for inactive.
    if (value == 254)
        return MidiEditorWindow::toggleIndex;
    if (value >= 0 && value <= 127)
        return value;
    return MidiEditorWindow::inactiveIndex;
}

} // namespace

MidiEditorWindow::MidiEditorWindow(DataFromDevice *dataFromDevice, int bankNumber, int presetNumber,
                                   int deviceColumn, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::MidiEditorWindow)
    , dragBand(60)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowTitleHint |
                   Qt::CustomizeWindowHint);
    // addControllerRow() adds to controllersComboBox, so that pointer has to be set before the
    // first row is built.
    controllersComboBox = ui->comboBox_controllers;
    toeUpComboBox = ui->comboBox_toeUpValue;
    toeDownComboBox = ui->comboBox_toeDownValue;
    programChangeComboBox = ui->comboBox_programChangeNumber;
    characteristicComboBox = ui->comboBox_characteristic;

    QTableWidget *table = ui->tableWidget_controllersListTable;
    styleControllerTable(table);
    table->setHorizontalHeaderItem(0, new QTableWidgetItem("NAME"));
    table->setHorizontalHeaderItem(1, new QTableWidgetItem("VALUE"));
    table->setColumnWidth(0, 170);
    table->setColumnWidth(1, 170);
    ui->label_midiDeviceName->setFont(DataFromDevice::fontDeviceStatus);

    // Everything shown comes from these copies; the model is not looked at again.
    std::optional<PresetData> preset;
    std::optional<MidiDevice> device;
    std::optional<MidiDevice> pedalDevice;
    if (dataFromDevice != nullptr) {
        preset = dataFromDevice->presetCopy(bankNumber, presetNumber);
        device = dataFromDevice->midiDeviceCopy(deviceColumn + 1);
        if (preset)
            pedalDevice = dataFromDevice->midiDeviceCopy(preset->expressionPedal.midiDeviceNumber);
    }
    const int deviceNumber = deviceColumn + 1;
    const QString colorName = presetColorName(preset);

    ui->label_midiDeviceName->setText(
        QStringLiteral("MIDI %1 : %2")
            .arg(deviceNumber)
            .arg(device ? QString::fromStdString(device->name) : QString()));

    // The inactive entry takes index 0, which makes the index of 1 to 128 equal to the number
    // itself: a stored 255 opens index 0, 5 opens index 5, and 0 opens nothing.
    programChangeComboBox->addItem(ValueNames::inactive);
    programChangeComboBox->addItems(BankPresetTable::numberItems(1, 128));
    if (preset && deviceColumn >= 0 && deviceColumn < UnitLayout::midiDevices) {
        const int stored = preset->programChangeNumbers[size_t(deviceColumn)];
        // A number the list cannot show opens with nothing chosen rather than a wrong one.
        programChangeComboBox->setCurrentIndex(stored == 255                  ? 0
                                               : stored >= 1 && stored <= 128 ? stored
                                                                              : -1);
    }

    if (device) {
        // NONE goes in before the controllers, so the controller in table row r is entry r + 1 of
        // the pedal list.
        controllersComboBox->addItem(noneText);
        for (int i = 0; i < UnitLayout::controllersPerDevice; ++i) {
            const Controller &controller = device->controllers[size_t(i)];
            // Undefined slots are skipped, so rows and slots can differ: with slots 1 and 3
            // defined, rows 0 and 1 have the controllersNumbers 1 and 3.
            if (controller.number != 255)
                addControllerRow(i + 1, ValueNames::controllerName(i + 1, controller.name),
                                 colorName);
        }
    }
    // A newly filled combo box stands on its first item, which would read as value 0, so the boxes
    // go to inactive before the preset's own values are put in.
    for (QComboBox *comboBox : qAsConst(valuesComboBoxes))
        comboBox->setCurrentIndex(inactiveIndex);
    if (preset) {
        for (const ControlChangeData &change : preset->controlChanges) {
            if (change.midiDeviceNumber != deviceNumber)
                continue;
            // A change for a controller that has no row gives -1 and is passed over; if two
            // changes name the same controller, the later one stays.
            const int row = controllersNumbers.indexOf(change.controllerNumber);
            if (row >= 0)
                valuesComboBoxes[row]->setCurrentIndex(valueIndex(change.value));
        }
    }

    const PresetExpressionPedal pedal = preset ? preset->expressionPedal : PresetExpressionPedal();
    const bool pedalWithoutController = pedal.controllerNumber == 255;
    // This also covers a device that could not be read. clear() removes NONE, leaving the notice
    // as the single entry at index 0.
    if (controllersTableRowsCount == 0) {
        controllersComboBox->clear();
        controllersComboBox->addItem(noControllersText);
    } else if (pedal.midiDeviceNumber == deviceNumber || pedalWithoutController) {
        // A controller no longer defined opens with nothing chosen rather than a wrong one.
        const int row = controllersNumbers.indexOf(pedal.controllerNumber);
        // With slots 1 and 3 listed, a pedal on slot 3 is found at row 1 and opens entry 2; 255
        // opens NONE at entry 0.
        controllersComboBox->setCurrentIndex(pedalWithoutController ? 0 : row < 0 ? -1 : row + 1);
    } else {
        // Choosing a controller here takes the pedal away from the device it drives: the list
        // says which that is before anything is chosen.
        const int slot = pedal.controllerNumber;
        const QString drives =
            ValueNames::withName(QStringLiteral("MIDI %1").arg(pedal.midiDeviceNumber),
                                 pedalDevice ? pedalDevice->name : std::string());
        // Slots count from 1 and the array from 0, so slot 5 reads controllers[4]; a number that
        // is no slot gets the plain text instead of an index.
        const QString controller =
            pedalDevice && UnitLayout::isControllerSlot(slot)
                ? ValueNames::controllerName(slot, pedalDevice->controllers[size_t(slot - 1)].name)
                : QStringLiteral("CONTROLLER %1").arg(slot);
        controllersComboBox->setCurrentIndex(-1);
        // The controller too would not fit the box; the tooltip names it.
        controllersComboBox->setPlaceholderText(QStringLiteral("ON %1").arg(drives));
        controllersComboBox->setToolTip(
            QStringLiteral("THE PEDAL DRIVES %1 OF %2.\nA CONTROLLER CHOSEN HERE MOVES IT TO "
                           "MIDI %3; NONE TAKES IT AWAY.")
                .arg(controller, drives)
                .arg(deviceNumber));
    }

    characteristicComboBox->addItems(
        ValueNames::names(ValueNames::List::ExpressionPedalCharacteristic));
    // Characteristics are stored from 1 and list entries count from 0, so 2 opens entry 1. A pedal
    // without a controller leaves this box and both toe boxes with nothing chosen.
    characteristicComboBox->setCurrentIndex(pedalWithoutController ? -1
                                                                   : int(pedal.characteristic) - 1);
    toeUpComboBox->addItems(BankPresetTable::numberItems(0, 127));
    toeDownComboBox->addItems(BankPresetTable::numberItems(0, 127));
    toeUpComboBox->setCurrentIndex(pedalWithoutController ? -1 : pedal.toeUp);
    toeDownComboBox->setCurrentIndex(pedalWithoutController ? -1 : pedal.toeDown);

    for (QComboBox *comboBox : {controllersComboBox, toeUpComboBox, toeDownComboBox,
                                programChangeComboBox, characteristicComboBox})
        comboBox->setStyleSheet(coloredComboBoxStyle(colorName));
}

MidiEditorWindow::~MidiEditorWindow()
{
    delete ui;
}

QString MidiEditorWindow::controllerListText() const
{
    return controllersComboBox->currentText();
}

// setStyleSheet() replaces a widget's whole sheet, so a new colour means building the other rules
// again with it. colorName goes into the sheet as given.
QString MidiEditorWindow::coloredComboBoxStyle(const QString &colorName)
{
    return "QComboBox{\n  border-radius: 5;\n  background-color: " + colorName +
           ";\n  padding-left: 9px;\n  border-width: 0; \n  color: #ffffff;\n}\n"
           "QComboBox::down-arrow { \n  width: 0px;\n  height: 0px;\n}\n"
           "QComboBox::drop-down { \n  border: 0px;\n} \n"
           "QComboBox QAbstractItemView{\n  selection-color: #ffffff;  \n"
           "  selection-background-color: #525051; \n  outline: 0px;\n}\n";
}

void MidiEditorWindow::styleControllerTable(QTableWidget *table)
{
    FramelessDialog::styleTable(table);
    FramelessDialog::showWholeRows(table);
}

std::optional<int> MidiEditorWindow::chosenPedalSlot() const
{
    // The row count is tested first because without controllers index 0 is the notice and would
    // otherwise read as NONE. The upper bound is inclusive because NONE shifts the list: with two
    // controllers, index 2 gives controllersNumbers[1]. Until OK is pressed controllerIndex is -1
    // and the result is empty.
    if (controllersTableRowsCount == 0 || controllerIndex < 0 ||
        controllerIndex > controllersNumbers.size())
        return std::nullopt;
    return controllerIndex == 0 ? noController : controllersNumbers[controllerIndex - 1];
}

// Appends to the per-row lists and to the pedal list in the same step; chosenPedalSlot() and the
// constructor's lookups depend on that shared order.
void MidiEditorWindow::addControllerRow(int slotNumber, const QString &name,
                                        const QString &colorName)
{
    QTableWidget *table = ui->tableWidget_controllersListTable;
    const int row = table->rowCount();
    table->insertRow(row);

    auto *button = new QPushButton(name);
    button->setStyleSheet("border-radius: 5;\ncolor: white;\n text-align: left;\n padding-left: "
                          "20px;\nbackground-color: " +
                          colorName);
    table->setCellWidget(row, 0, button);

    auto *comboBox = new QComboBox();
    comboBox->setStyleSheet(coloredComboBoxStyle(colorName));
    comboBox->addItems(BankPresetTable::numberItems(0, 127));
    // The order here has to match inactiveIndex (128) and toggleIndex (129).
    comboBox->addItems({ValueNames::inactive, ValueNames::toggle});
    table->setCellWidget(row, 1, comboBox);
    // A controller may have no name; a screen reader still needs one to say.
    const QString spoken =
        name.trimmed().isEmpty() ? QString("CONTROLLER %1").arg(slotNumber) : name;
    button->setAccessibleName(spoken);
    button->setToolTip("THE CONTROLLER THE PRESET SENDS A VALUE FOR");
    button->setAccessibleDescription(button->toolTip());
    comboBox->setAccessibleName(spoken + " VALUE");
    comboBox->setToolTip("THE VALUE THE PRESET SENDS FOR THE CONTROLLER, OR INACTIVE OR TOGGLE");
    comboBox->setAccessibleDescription(comboBox->toolTip());

    controllersButtons.append(button);
    valuesComboBoxes.append(comboBox);
    controllersNumbers.append(slotNumber);
    controllersComboBox->addItem(name);
    ++controllersTableRowsCount;
}

void MidiEditorWindow::on_pushButton_ok_clicked()
{
    // The choices are taken before okCheck runs so that the check can read them through the
    // getters. If it refuses, the window stays open and the next OK overwrites them.
    controllerIndex = controllersComboBox->currentIndex();
    toeUpIndex = toeUpComboBox->currentIndex();
    toeDownIndex = toeDownComboBox->currentIndex();
    programChangeIndex = programChangeComboBox->currentIndex();
    characteristicIndex = characteristicComboBox->currentIndex();
    if (okCheck && !okCheck())
        return;
    accepted = true;
    close();
}

void MidiEditorWindow::on_pushButton_cancel_clicked()
{
    accepted = false;
    close();
}

void MidiEditorWindow::mousePressEvent(QMouseEvent *event)
{
    dragBand.press(event);
}

void MidiEditorWindow::mouseReleaseEvent(QMouseEvent *)
{
    dragBand.release();
}

void MidiEditorWindow::mouseMoveEvent(QMouseEvent *event)
{
    dragBand.move(this, event);
}
