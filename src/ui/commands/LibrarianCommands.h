#pragma once

#include "control/StatusReport.h"
#include "control/jobs/PresetSetting.h"
#include "device/BankData.h"
#include "device/PresetData.h"
#include "ui/dialogs/FindWindow.h"
#include "ui/pages/PresetSelection.h"
#include "ui/pages/PresetTables.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QVector>

#include <optional>

class DataFromDevice;
class DeviceController;
class JobTracker;
class MainWindow;
class QAction;
class QKeyEvent;
class QLineEdit;
class TableDragDrop;

// The librarian in the window: copy, paste and swap of presets and banks, moving a bank, one
// value set on several presets, two presets side by side, undo and redo of every change,
// finding banks and presets by name and the setlist sheet. Each is a QAction that is a child of
// the window, named actionCopyPreset, actionPastePreset, actionPasteSettingsOnly,
// actionSwapPresets, actionComparePresetWithCopied, actionSetOnSelectedPresets,
// actionCompareSelectedPresets, actionCopyBank, actionPasteBank, actionSwapBanks,
// actionMoveBank, actionUndo, actionRedo, actionFind and actionPrintSetlist, offered by the
// shortcuts, by each preset row's context menu and by the MENU. Presets and banks are also
// dragged by hand, and presets selected by their numbers (TableDragDrop, PresetSelection).
//
// A preset action acts on the preset whose row on the shown bank table holds the keyboard focus
// (or was clicked for the context menu); a bank action on the bank that table shows. In a name
// or number field the editing keys stay the field's while they have something to do there:
// Ctrl+C copies selected text, Ctrl+Z and Ctrl+Shift+Z undo and redo typing not yet entered
// (with Return or by leaving the field), Ctrl+V pastes text. With no text selected, no typing to
// take back, or a copied preset on the clipboard, the same keys act on the row's preset and the
// unit.
//
// A copied preset goes to the system clipboard as text (PresetClipboard); a paste takes whatever
// preset the clipboard holds. SWAP WITH COPIED also needs where the copy came from, so it works
// only while the clipboard holds this window's last copy and the pages still edit what it was
// copied from; the copy's place follows the moves and swaps asked for, and the controller swaps
// only while that place still holds the copy (a move that failed, an undo, an edit since make it
// refuse). A copied bank stays in this window, with the same check.
class LibrarianCommands : public QObject
{
    Q_OBJECT

public:
    // Connects itself to `controller` and watches the cells of the bank tables for context
    // menus and editing keys; the window, the tables and the job tracker outlive it.
    LibrarianCommands(MainWindow *window, DeviceController *controller, JobTracker &jobs,
                      const PresetTables &tables);

    // UNDO, REDO, FIND... and PRINT SETLIST... for the device menu; nullptr is a separator.
    QList<QAction *> menuEntries() const;

    // The changes a drop asks for (TableDragDrop), each the job the row menu starts for the
    // same change; nothing is asked without a model or while another job runs.
    void requestPresetSwap(int bank, int preset, int otherBank, int otherPreset);
    // Everything of the one preset, its name too, onto the other.
    void requestPresetCopy(int fromBank, int fromPreset, int toBank, int toPreset);
    void requestBankSwap(int bank, int otherBank);
    void requestBankMove(int fromBank, int toBank);
    void requestBankCopy(int fromBank, int toBank);

public slots:
    // The model the pages show from now on (the window's `connected`).
    void setModel(DataFromDevice *model);

signals:
    // `fromBank` and `fromPreset`: where the preset was copied from, or nullptr.
    void pastePreset(int *bankNumber, int *presetNumber, PresetData *preset, bool *settingsOnly,
                     int *fromBank, int *fromPreset);
    // `otherHolds`: what the other preset must still hold (the copy), or nullptr.
    void swapPresets(int *bankNumber, int *presetNumber, int *otherBank, int *otherPreset,
                     PresetData *otherHolds);
    void pasteBank(int *bankNumber, BankData *bank, QVector<PresetData> *presets, int *fromBank);
    void swapBanks(int *bankNumber, int *otherBank, BankData *otherHolds,
                   QVector<PresetData> *otherPresets);
    void moveBank(int *fromBank, int *toBank);
    void setOnPresets(int *bankNumber, QVector<int> *presetNumbers, PresetSetting *setting);
    // The id of the step the menu named.
    void undo(int *step);
    void redo(int *step);
    void readAllNames();
    void printSetlist(QString *filePath, int *firstBank, int *lastBank);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void copyPreset();
    void pastePresetHere() { paste(false); }
    void pasteSettingsHere() { paste(true); }
    void swapWithCopiedPreset();
    void copyBank();
    void pasteBankHere();
    void swapWithCopiedBank();
    void moveShownBank();
    void setOnSelectedPresets();
    void compareSelectedPresets();
    void compareWithCopiedPreset();
    void undoStep();
    void redoStep();
    void find();
    void printSheet();

    // Takes ownership of its pointers.
    void historyChanged(QString *undoLabel, QString *redoLabel, int *undoStep, int *redoStep);
    void gotAllNames();
    void updateActions();

private:
    struct CopiedPreset
    {
        PresetData preset;
        // Null once a closed setup file's model is gone.
        QPointer<DataFromDevice> from;
        int bank;
        int number;
        QString text;
    };
    struct CopiedBank
    {
        BankData bank;
        QVector<PresetData> presets;
        QPointer<DataFromDevice> from;
        int number;
    };

    QAction *addAction(const char *name, const QString &text, const QKeySequence &shortcut,
                       void (LibrarianCommands::*slot)());
    void connectController(DeviceController *controller);
    void watchTables();
    std::optional<PresetTables::PresetPlace> targetPreset() const;
    bool copiedPresetIsHere() const;
    bool copiedBankIsHere() const;
    // The preset the clipboard holds, this window's copy or a text from elsewhere; nothing,
    // with the reason in `problem`, when it holds none.
    std::optional<PresetData> clipboardPreset(QString &problem) const;
    // Bank `number` with its presets as the model holds them, if it holds them all.
    std::optional<CopiedBank> bankFromModel(int number) const;
    void paste(bool settingsOnly);
    // Starts a job the librarian asked for; false, and told why, while another job runs.
    bool startJob(const QString &title, const QString &waitText);
    // What the window's status line tells of something done here alone.
    void tell(StatusReport::Kind kind, const QString &text) const;
    // Each sends one request as the job `title`, unless another job runs. `from` is where the
    // pasted preset was copied from, when that is known.
    void sendPresetPaste(const QString &title, int bank, int preset, const PresetData &pasted,
                         bool settingsOnly, std::optional<QPair<int, int>> from);
    void sendPresetSwap(const QString &title, int bank, int preset, int otherBank, int otherPreset,
                        const std::optional<PresetData> &otherHolds);
    void sendBankPaste(const QString &title, int bank, const CopiedBank &pasted);
    void sendBankSwap(const QString &title, int bank, int otherBank,
                      const std::optional<CopiedBank> &otherHolds);
    bool sendBankMove(const QString &title, int fromBank, int toBank);
    // The copies follow what they were copied from when a swap or a move takes it elsewhere.
    void followMove(int from, int to);
    void followSwap(int bank, int otherBank);
    void followPresetSwap(int bank, int preset, int otherBank, int otherPreset);
    // The table the selected presets are taken from: the one whose row menu is open, or the
    // one shown.
    QTableWidget *selectionTable() const;
    // The setting a batch edit starts with: that of the column the row menu was opened on, or
    // the table's first that has one, with the value of the row's preset.
    PresetSetting firstSetting(QTableWidget *table, const PresetData &preset) const;
    void showRowMenu(QTableWidget *table, int row, int column, const QPoint &globalPosition);
    // Whether a field's editing key goes to the window's action instead.
    bool leavesKeyToWindow(const QLineEdit *field, const QKeyEvent *key) const;

    MainWindow *m_window;
    JobTracker &m_jobs;
    const PresetTables &m_tables;
    DataFromDevice *m_model = nullptr;

    QAction *m_copyPreset;
    QAction *m_pastePreset;
    QAction *m_pasteSettingsOnly;
    QAction *m_swapPresets;
    QAction *m_copyBank;
    QAction *m_pasteBank;
    QAction *m_swapBanks;
    QAction *m_moveBank;
    QAction *m_setOnSelected;
    QAction *m_compareSelected;
    QAction *m_compareWithCopied;
    QAction *m_undo;
    QAction *m_redo;
    QAction *m_find;
    QAction *m_printSetlist;

    std::optional<CopiedPreset> m_copiedPreset;
    std::optional<CopiedBank> m_copiedBank;
    QString m_undoLabel;
    QString m_redoLabel;
    int m_undoStep = 0;
    int m_redoStep = 0;
    // FIND... opens again with the text typed last, going on from the result shown last.
    QString m_findQuery;
    std::optional<FindWindow::Entry> m_findShown;
    // While a row's context menu is open: the preset of that row, if it is one, and the
    // header of the column it was opened on.
    bool m_inRowMenu = false;
    std::optional<PresetTables::PresetPlace> m_menuPlace;
    QTableWidget *m_menuTable = nullptr;
    QString m_menuColumn;
    PresetSelection m_selection;
    TableDragDrop *m_drags;
};
