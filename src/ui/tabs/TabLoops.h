#pragma once

#include "control/DataFromDevice.h"
#include "ui/tabs/BankPresetTable.h"

#include <QComboBox>
#include <QObject>
#include <QVector>

class QTableWidget;

// The page on which the user sets each preset's buffer loop and six effect loops; the preset's
// footswitch function decides which states it may take.
class TabLoops : public QObject
{
    Q_OBJECT

public:
    explicit TabLoops(QTableWidget *table);

    void show();
    void hide();
    bool isVisible() const;

    void changeBankNumber();
    void changeBankName();
    void changePresetName();
    void changeLoops();

    // The unit was lost: edits are undone until the next model arrives.
    void deviceDisconnected();
    // Shows the rows' records again, undoing any choice the unit did not take.
    void refreshShownBank();

signals:
    void changeBankNameSignal(QString *, int *);
    void changePresetNameSignal(QString *, int *, int *);
    void getBankAndPresetData(int *bankNumber);
    // Never emitted: the footswitch function is chosen on its own page.
    void changeFootswitchFunctionSignal(FootswitchType *, int *, int *);
    void changeBufferLoop(LoopType *, int *, int *);
    void changeLoopType(LoopType *, int *, int *, int *);

public slots:
    void changeBank();
    void loadDataFromDevice(DataFromDevice *dataFromDevice);
    // Reads `bankNumber` only; the footswitch function page releases it.
    void gotBankAndPresetData(int *bankNumber);
    void bankNameChanged();
    void presetNameChanged();
    void loopTypeChanged(int index);

private:
    void refresh();

    static constexpr int loopColumns = 7;

    BankPresetTable m_common;
    // Column 0 is the buffer loop, columns 1 to 6 are loops 1 to 6; each indexed by preset.
    QVector<QVector<QComboBox *>> m_loopComboBoxes;
};
