#pragma once

#include "ui/dialogs/DragBand.h"

#include <QDialog>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

class DataFromDevice;
class QComboBox;
class QPushButton;
class QTableWidget;

namespace Ui {
class MidiEditorWindow;
}

// What one preset sends to one external MIDI device: its program change, the values of the
// device's defined controllers and the expression-pedal assignment. The window reads the model
// once, when it is built, and emits nothing; the MIDI page reads the choices after it closed.
class MidiEditorWindow : public QDialog
{
    Q_OBJECT

public:
    // `deviceColumn` 0 to 9 is MIDI device number deviceColumn + 1; `presetNumber` 0 to 9.
    MidiEditorWindow(DataFromDevice *dataFromDevice, int bankNumber, int presetNumber,
                     int deviceColumn, QWidget *parent = nullptr);
    ~MidiEditorWindow() override;

    // True only when the window was closed with "OK".
    bool isAccepted() const { return accepted; }
    // Asked when "OK" is pressed, once the choices are taken: false keeps the window open with
    // the user's choices, and the check has said why.
    void setOkCheck(std::function<bool()> check) { okCheck = std::move(check); }

    // The pedal's controller chosen when "OK" was pressed: a slot number (1 to 20), noController
    // for NONE, nothing when none was chosen or the device has no controllers.
    std::optional<int> chosenPedalSlot() const;
    static constexpr int noController = 255;
    // The current indexes of the four other combo boxes when "OK" was pressed.
    int chosenToeUpIndex() const { return toeUpIndex; }
    int chosenToeDownIndex() const { return toeDownIndex; }
    int chosenProgramChangeIndex() const { return programChangeIndex; }
    int chosenCharacteristicIndex() const { return characteristicIndex; }

    // One entry per row of the controller table, in row order: the controller's slot number
    // (1 to 20) and the combo box with its value.
    const QVector<int> &controllerNumbers() const { return controllersNumbers; }
    const QVector<QComboBox *> &valueComboBoxes() const { return valuesComboBoxes; }
    QString controllerListText() const;

    // Value combo box indexes past "0" to "127".
    static constexpr int inactiveIndex = 128;
    static constexpr int toggleIndex = 129;
    static const QString noControllersText;
    // The first entry of the pedal's controllers: the preset's pedal drives nothing.
    static const QString noneText;

    // The combo-box look of the window, on `colorName` ("#rrggbb").
    static QString coloredComboBoxStyle(const QString &colorName);
    // Header, background, scroll bar and fixed rows of a controller table, shared with the
    // controller list window.
    static void styleControllerTable(QTableWidget *table);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private slots:
    void on_pushButton_ok_clicked();
    void on_pushButton_cancel_clicked();

private:
    void addControllerRow(int slotNumber, const QString &name, const QString &colorName);

    int controllersTableRowsCount = 0;
    QVector<QPushButton *> controllersButtons;
    QVector<QComboBox *> valuesComboBoxes;
    QVector<int> controllersNumbers;
    QComboBox *controllersComboBox;
    QComboBox *toeUpComboBox;
    QComboBox *toeDownComboBox;
    QComboBox *programChangeComboBox;
    QComboBox *characteristicComboBox;
    int controllerIndex = -1;
    int toeUpIndex = -1;
    int toeDownIndex = -1;
    int programChangeIndex = -1;
    int characteristicIndex = -1;
    bool accepted = false;
    std::function<bool()> okCheck;
    Ui::MidiEditorWindow *ui;
    DragBand dragBand;
};
