#pragma once

#include "ui/dialogs/DragBand.h"

#include <QDialog>
#include <QVector>

class DataFromDevice;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace Ui {
class ControllerListWindow;
}

// The names and controller numbers of the 20 controllers of one external MIDI device. The
// window reads the model once, when it is built; the MIDI devices page reads the fields after
// it closed.
class ControllerListWindow : public QDialog
{
    Q_OBJECT

public:
    // `deviceRow` 0 to 9 is MIDI device number deviceRow + 1.
    ControllerListWindow(DataFromDevice *dataFromDevice, int deviceRow, QWidget *parent = nullptr);
    ~ControllerListWindow() override;

    // True only when the window was closed with "OK".
    bool isAccepted() const { return accepted; }

    // One per controller in slot order; empty when the device was not read.
    const QVector<QLineEdit *> &nameFields() const { return namesLineEdits; }
    const QVector<QComboBox *> &numberComboBoxes() const { return numbersComboBoxes; }

    // Number combo box index of an undefined controller.
    static constexpr int inactiveIndex = 128;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private slots:
    void on_pushButton_ok_clicked();
    void on_pushButton_cancel_clicked();

private:
    QVector<QLineEdit *> namesLineEdits;
    QVector<QPushButton *> rowNumberButtons;
    QVector<QComboBox *> numbersComboBoxes;
    bool accepted = false;
    Ui::ControllerListWindow *ui;
    DragBand dragBand;
};
