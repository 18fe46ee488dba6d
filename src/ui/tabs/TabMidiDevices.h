#pragma once

#include "control/DataFromDevice.h"

#include <QComboBox>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class ControllerListWindow;
class QDialog;
class QTableWidget;

// The page that edits the ten external MIDI devices: name, channel, control changes before
// the program change, tap tempo, and through the controller list window the 20 controllers.
class TabMidiDevices : public QObject
{
    Q_OBJECT

public:
    explicit TabMidiDevices(QTableWidget *table);
    ~TabMidiDevices() override;

    void show();
    void hide();
    bool isVisible() const;

    // Runs a controller list window until it closes; exec() unless a test replaces it.
    using DialogRunner = std::function<void(QDialog *)>;
    void setDialogRunner(DialogRunner runner) { runDialog = std::move(runner); }
    ControllerListWindow *lastControllerListWindow() const { return controllerListWindow.get(); }

signals:
    void changeMidiDeviceNameSignal(QString *, int *);
    void changeMidiDeviceChannelSignal(int *, int *);
    void changeSendCCFirst(bool *, int *);
    void changeTapTempo(MidiDeviceTapTempo *, int *);
    void changeTapController(int *, int *);
    void changeTapControllerValue(int *, int *);
    void changeNoteNumber(int *, int *);
    void changeNoteType(TapTempoNote *, int *);
    void controllersNamesOrNumberChanged(int *, QVector<QString *> *, QVector<int *> *);

public slots:
    // Stores the model only; the devices arrive with gotMidiDevicesData().
    void loadDataFromDevice(DataFromDevice *dataFromDevice);
    void gotMidiDevicesData();
    void deviceNameChanged();
    void deviceChannelChanged(int index);
    void sendFirstCCChanged();
    void tapTempoChanged(int index);
    void tapControllerChanged(int currentIndex);
    void tapControllerValueChanged(int currentIndex);
    void noteNumberChanged(int currentIndex);
    void noteTypeChanged(int currentIndex);
    void controllersWidgetClicked();

private:
    // The row of `widget` in `column`, or -1.
    template <class W>
    static int rowOf(const QVector<W *> &column, QObject *widget);
    // The cached record of row d, when there is a model, a row and a record.
    std::optional<MidiDevice> cachedDevice(int d) const;
    void showSendFirstCC(int d, bool checked);

    QTableWidget *table;
    QVector<QLineEdit *> namesLineEdits;
    QVector<QComboBox *> channelComboBoxes;
    QVector<QPushButton *> sendFirstCCButtons;
    QVector<QComboBox *> tapTempoComboBoxes;
    QVector<QPushButton *> controllersButtons;
    QVector<QComboBox *> tapControllerComboBoxes;
    QVector<QComboBox *> tapControllerValueComboBoxes;
    QVector<QComboBox *> noteNumberComboBoxes;
    QVector<QComboBox *> noteTypeComboBoxes;
    DataFromDevice *dataFromDevice = nullptr;
    std::unique_ptr<ControllerListWindow> controllerListWindow;
    DialogRunner runDialog;
};
