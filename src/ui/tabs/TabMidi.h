#pragma once

#include "control/DataFromDevice.h"
#include "ui/tabs/BankPresetTable.h"

#include <QObject>
#include <QPushButton>
#include <QVector>

#include <functional>
#include <memory>

class MidiEditorWindow;
class QDialog;
class QTableWidget;

// The page that shows, per preset of a bank, one button for each of the ten external MIDI
// devices; a button opens the editor of what that preset sends to that device.
class TabMidi : public QObject
{
    Q_OBJECT

public:
    explicit TabMidi(QTableWidget *table);
    ~TabMidi() override;

    void show();
    void hide();
    bool isVisible() const;

    void changeBankNumber();
    void changeBankName();
    void changePresetName();
    // Recolours the device buttons by each preset's footswitch type.
    void changeMidiButtons();
    // The unit was lost: the editor window's OK sends nothing until the next model arrives.
    void deviceDisconnected();
    // Shows the rows' records again.
    void refreshShownBank();

    // Runs an editor window, or the message box that says why its choices cannot be sent, until
    // it closes; exec() unless a test replaces it.
    using DialogRunner = std::function<void(QDialog *)>;
    void setDialogRunner(DialogRunner runner) { runDialog = std::move(runner); }
    MidiEditorWindow *lastEditor() const { return midiEditorWindow.get(); }

signals:
    void changeBankNameSignal(QString *, int *);
    void changePresetNameSignal(QString *, int *, int *);
    void getBankAndPresetData(int *bankNumber);
    void getMidiDevicesData();
    // Never emitted; connected so that the page can ask for the pedal settings.
    void getExpressionPedalData();
    void changeProgramChangeNumber(int *, int *, int *, int *);
    void changePresetExpressionPedal(int *, int *, PresetExpressionPedal *);
    void changeControlChangeData(int *, int *, QVector<ControlChangeData *> *);

public slots:
    void changeBank();
    void loadDataFromDevice(DataFromDevice *dataFromDevice);
    // Reads `bankNumber` only; the footswitch function page releases it.
    void gotBankAndPresetData(int *bankNumber);
    void bankNameChanged();
    void presetNameChanged();
    void gotMidiDevicesData();
    void deviceButtonClicked();

private:
    static constexpr int deviceColumns = 10;

    void refresh();
    bool choicesCanBeSent(int p, int d);
    void sendProgramChange(const MidiEditorWindow &editor, const PresetData &preset, int bank,
                           int p, int d);
    void sendControlChanges(const MidiEditorWindow &editor, const PresetData &preset, int bank,
                            int p, int d);
    void sendExpressionPedal(const MidiEditorWindow &editor, const PresetData &preset, int bank,
                             int p, int d);

    BankPresetTable m_common;
    // One vector per device column, each indexed by preset.
    QVector<QVector<QPushButton *>> midiButtons;
    std::unique_ptr<MidiEditorWindow> midiEditorWindow;
    DialogRunner runDialog;
};
