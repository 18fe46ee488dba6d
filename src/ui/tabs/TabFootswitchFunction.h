#pragma once

#include "control/DataFromDevice.h"
#include "ui/tabs/BankPresetTable.h"

#include <QComboBox>
#include <QObject>
#include <QVector>

class QTableWidget;

// The page on which the user chooses each preset's footswitch function. It asks for the first
// bank when a device is connected and, as the last receiver of every bank answer, releases the
// bank number that travels with it.
class TabFootswitchFunction : public QObject
{
    Q_OBJECT

public:
    explicit TabFootswitchFunction(QTableWidget *table);

    void show();
    void hide();
    bool isVisible() const;

    void changeBankNumber();
    void changeBankName();
    void changePresetName();
    void changeFootswitchFunction();
    // The unit was lost: edits are undone until the next model arrives.
    void deviceDisconnected();
    // Shows the rows' records again, undoing any choice the unit did not take.
    void refreshShownBank();

signals:
    void getBankAndPresetData(int *bankNumber);
    void changeBankNameSignal(QString *, int *);
    void changePresetNameSignal(QString *, int *, int *);
    void changeFootswitchFunctionSignal(FootswitchType *, int *, int *);

public slots:
    void setColorOfSelectedItemInCombobox(int index);
    void changeBank();
    void loadDataFromDevice(DataFromDevice *dataFromDevice);
    // Takes over `bankNumber` and deletes it, whichever bank it names.
    void gotBankAndPresetData(int *bankNumber);
    void bankNameChanged();
    void presetNameChanged();
    void footswichFunctionChanged();

private:
    void refresh();
    void showFunction(int preset, int footswitchType);

    BankPresetTable m_common;
    QVector<QComboBox *> m_comboBoxes;
    // Set while the combo boxes follow the model: their change handler runs then too, and must
    // not turn a record that moved on meanwhile into a write of the value just shown.
    bool m_refreshing = false;
};
