/*
 * Shows the controllers of one external MIDI device as table rows with a row number, an editable
 * name and a number list. The constructor builds the rows from a copy of the device, and parallel
 * lists keep the widgets in slot order. Nothing is written back here: OK and Cancel set a flag and
 * close, and the caller then reads the name fields and number boxes, so the window object must
 * outlive its closing.
 */
#include "ui/tabs/ControllerListWindow.h"
#include "device/UnitLayout.h"
#include "device/ValueNames.h"
#include "ui/look/EditorLook.h"
#include "ui_ControllerListWindow.h"

#include "control/DataFromDevice.h"
#include "ui/tabs/BankPresetTable.h"
#include "ui/tabs/MidiEditorWindow.h"
#include "ui/tabs/NameValidator.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>

ControllerListWindow::ControllerListWindow(DataFromDevice *dataFromDevice, int deviceRow,
                                           QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::ControllerListWindow)
    , dragBand(60)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowTitleHint |
                   Qt::CustomizeWindowHint);
    QTableWidget *table = ui->tableWidget_controllersListTable;
    MidiEditorWindow::styleControllerTable(table);
    const QVector<BankPresetTable::Column> columns = {{"NO", 60}, {"NAME", 150}, {"NUMBER", 130}};
    for (int column = 0; column < columns.size(); ++column) {
        table->setHorizontalHeaderItem(column, new QTableWidgetItem(columns[column].header));
        table->setColumnWidth(column, columns[column].width);
    }

    // Without a model or a device record the window still gets its headers, but no rows are added
    // and the widget lists stay empty.
    if (dataFromDevice == nullptr)
        return;
    // The only read of the model; what follows works on the copy.
    const std::optional<MidiDevice> device = dataFromDevice->midiDeviceCopy(deviceRow + 1);
    if (!device)
        return;
    // The item index equals the controller number from 0 to 127, so the inactive entry appended
    // next lands on 128, which is inactiveIndex.
    QStringList numbers = BankPresetTable::numberItems(0, 127);
    numbers.append(ValueNames::inactive);
    for (int i = 0; i < UnitLayout::controllersPerDevice; ++i) {
        const Controller &controller = device->controllers[size_t(i)];
        const int row = table->rowCount();
        table->insertRow(row);

        auto *rowNumber = new QPushButton(QString::number(i + 1));
        rowNumber->setStyleSheet(
            "border-radius: 5;\ncolor: white;\n text-align: center;\n background-color: #000000;");
        table->setCellWidget(row, 0, rowNumber);

        auto *name = new QLineEdit(QString::fromStdString(controller.name));
        name->setStyleSheet(EditorLook::textStyle);
        // Names travel in the unit's fields, which cannot carry control characters.
        name->setValidator(new NameValidator(name));
        // The stored text was in the field before the validator was, so it is put through the same
        // rule here.
        name->setText(NameValidator::cleaned(name->text()));
        table->setCellWidget(row, 1, name);

        auto *number = new QComboBox();
        number->setStyleSheet(MidiEditorWindow::coloredComboBoxStyle("#000000"));
        number->addItems(numbers);
        // A stored 74 selects item 74; a stored 255 is above 127 and selects 128, the inactive
        // entry.
        number->setCurrentIndex(controller.number <= 127 ? controller.number : inactiveIndex);
        table->setCellWidget(row, 2, number);
        // The row button's text is the bare number; the screen reader says what it numbers.
        const QString controllerName = QString("CONTROLLER %1").arg(i + 1);
        rowNumber->setAccessibleName(controllerName);
        rowNumber->setToolTip("THE CONTROLLER OF THIS ROW");
        name->setAccessibleName(controllerName + " NAME");
        name->setToolTip("THE CONTROLLER'S NAME, AS THE PRESETS' MIDI EDITOR SHOWS IT");
        number->setAccessibleName(controllerName + " NUMBER");
        number->setToolTip("THE CONTROL CHANGE NUMBER THE CONTROLLER SENDS, OR INACTIVE");
        for (QWidget *cell : {static_cast<QWidget *>(rowNumber), static_cast<QWidget *>(name),
                              static_cast<QWidget *>(number)})
            cell->setAccessibleDescription(cell->toolTip());

        // The three lists grow together, so entry i in each belongs to controller slot i + 1.
        rowNumberButtons.append(rowNumber);
        namesLineEdits.append(name);
        numbersComboBoxes.append(number);
    }
}

ControllerListWindow::~ControllerListWindow()
{
    delete ui;
}

void ControllerListWindow::on_pushButton_ok_clicked()
{
    // close() ends a QDialog as rejected even after OK, so this flag is what tells the two buttons
    // apart. It is set first so that code reacting to the close reads the right value.
    accepted = true;
    close();
}

void ControllerListWindow::on_pushButton_cancel_clicked()
{
    accepted = false;
    close();
}

void ControllerListWindow::mousePressEvent(QMouseEvent *event)
{
    dragBand.press(event);
}

void ControllerListWindow::mouseReleaseEvent(QMouseEvent *)
{
    dragBand.release();
}

void ControllerListWindow::mouseMoveEvent(QMouseEvent *event)
{
    dragBand.move(this, event);
}
