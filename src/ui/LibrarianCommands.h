#pragma once

#include "device/BankData.h"
#include "device/PresetData.h"
#include "ui/PresetTables.h"

#include <QList>
#include <QObject>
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

// The librarian in the window: copy, paste and swap of presets and banks, moving a bank, undo
// and redo of every change, finding banks and presets by name and the setlist sheet. Each is a
// QAction that is a child of the window, named actionCopyPreset, actionPastePreset,
// actionPasteSettingsOnly, actionSwapPresets, actionCopyBank, actionPasteBank, actionSwapBanks,
// actionMoveBank, actionUndo, actionRedo, actionFind and actionPrintSetlist, offered by the
// shortcuts, by each preset row's context menu and by the MENU.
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

public slots:
    // The model the pages show from now on (the window's `connected`).
    void setModel(DataFromDevice *model);

signals:
    void pastePreset(int *bankNumber, int *presetNumber, PresetData *preset, bool *settingsOnly);
    // `otherHolds`: what the other preset must still hold (the copy), or nullptr.
    void swapPresets(int *bankNumber, int *presetNumber, int *otherBank, int *otherPreset,
                     PresetData *otherHolds);
    void pasteBank(int *bankNumber, BankData *bank, QVector<PresetData> *presets);
    void swapBanks(int *bankNumber, int *otherBank, BankData *otherHolds,
                   QVector<PresetData> *otherPresets);
    void moveBank(int *fromBank, int *toBank);
    // The id of the step the menu named.
    void undo(int *step);
    void redo(int *step);
    void readAllNames();
    void printSetlist(QString *filePath);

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
        DataFromDevice *from;
        int bank;
        int number;
        QString text;
    };
    struct CopiedBank
    {
        BankData bank;
        QVector<PresetData> presets;
        DataFromDevice *from;
        int number;
    };

    QAction *addAction(const char *name, const QString &text, const QKeySequence &shortcut,
                       void (LibrarianCommands::*slot)());
    void connectController(DeviceController *controller);
    void watchTables();
    std::optional<PresetTables::PresetPlace> targetPreset() const;
    bool copiedPresetIsHere() const;
    bool copiedBankIsHere() const;
    void paste(bool settingsOnly);
    // Starts a job the librarian asked for; false while another job runs.
    bool startJob(const QString &title, const QString &waitText);
    // The copies follow what they were copied from when a swap or a move takes it elsewhere.
    void followMove(int from, int to);
    void followSwap(int bank, int otherBank);
    void showRowMenu(QTableWidget *table, int row, const QPoint &globalPosition);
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
    // While a row's context menu is open: the preset of that row, if it is one.
    bool m_inRowMenu = false;
    std::optional<PresetTables::PresetPlace> m_menuPlace;
};
