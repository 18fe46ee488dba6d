#pragma once

#include "control/DataFromDevice.h"
#include "ui/tabs/BankPresetTable.h"

#include <QComboBox>
#include <QObject>
#include <QVector>

class QTableWidget;

// The page on which the user sets, per bank, the action of each of the two wah pads and the
// preset of the bank that the action refers to.
class TabWahPads : public QObject
{
    Q_OBJECT

public:
    explicit TabWahPads(QTableWidget *table);

    void show();
    void hide();
    bool isVisible() const;

    void changeBankNumber();
    void changeBankName();
    void changePresetNames();
    void changeWahPadSettings();

    // The unit was lost: edits are undone until the next model arrives.
    void deviceDisconnected();
    // Shows the rows' records again, undoing any choice the unit did not take.
    void refreshShownBank();

signals:
    void changeBankNameSignal(QString *, int *);
    // Never emitted: the page has no preset-name fields.
    void changePresetNameSignal(QString *, int *, int *);
    void getBankAndPresetData(int *bankNumber);
    // Never emitted: the footswitch function is chosen on its own page.
    void changeFootswitchFunctionSignal(FootswitchType *, int *, int *);
    void changePresetNumberWahPad1(int *, int *);
    void changePresetNumberWahPad2(int *, int *);
    void changePresetWahPad1(int *, WahPadAction *);
    void changePresetWahPad2(int *, WahPadAction *);

public slots:
    void changeBank();
    void loadDataFromDevice(DataFromDevice *dataFromDevice);
    // Reads `bankNumber` only; the footswitch function page releases it.
    void gotBankAndPresetData(int *bankNumber);
    void bankNameChanged();
    void presetNameChanged();
    void presetWahPad1Changed(int index);
    void presetWahPad2Changed(int index);
    void presetNumberWahPad1Changed(int index);
    void presetNumberWahPad2Changed(int index);

private:
    void refresh();
    void showPad(int pad, const BankData &bank);
    bool undoneUnlessEditable(int pad, const std::optional<BankData> &cached);

    // Shared by both pads; `pad` is 1 or 2 and picks the record field and the signal.
    void actionChanged(int pad, QComboBox *comboBox, int index);
    void presetNumberChanged(int pad, QComboBox *comboBox, int index);

    BankPresetTable m_common;
    QVector<QLineEdit *> m_wahPadNumberFields;
    QComboBox *m_actionWahPad1 = nullptr;
    QComboBox *m_actionWahPad2 = nullptr;
    QComboBox *m_presetWahPad1 = nullptr;
    QComboBox *m_presetWahPad2 = nullptr;
};
