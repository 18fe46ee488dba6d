/*
 * Runs the librarian's commands on presets and banks. Copies are taken straight from the model. A
 * command that needs the unit works out its target, starts a job in the tracker and only then
 * emits a signal with new heap objects as arguments, so a refused job emits nothing. Answers
 * return through historyChanged and gotAllNames. A copy remembers the model and place it came
 * from, and that place is updated as soon as a swap or move is asked for, so that a later swap
 * names the right one. An event filter on the table cells decides which keys and context menus
 * reach the actions.
 */
#include "ui/LibrarianCommands.h"

#include "control/DataFromDevice.h"
#include "control/DeviceController.h"
#include "control/SetlistSheet.h"
#include "device/UnitLayout.h"
#include "ui/DeviceMenu.h"
#include "ui/JobTracker.h"
#include "ui/MainWindow.h"
#include "ui/PresetClipboard.h"
#include "ui/dialogs/FindWindow.h"
#include "ui/dialogs/NumberDialog.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>

#include <memory>

namespace {

QString clipboardText()
{
    return QGuiApplication::clipboard()->text();
}

// Where bank `bank` is after the bank at `from` moved to `to` and the banks between shifted.
int afterMove(int bank, int from, int to)
{
    if (bank == from)
        return to;
    // Moving bank 2 to 5 closes the gap it leaves: 3, 4 and 5 become 2, 3 and 4.
    if (from < to && bank > from && bank <= to)
        return bank - 1;
    // Moving bank 5 to 2 pushes the others up: 2, 3 and 4 become 3, 4 and 5.
    if (from > to && bank >= to && bank < from)
        return bank + 1;
    // Banks outside the span between `from` and `to` keep their number.
    return bank;
}

} // namespace

LibrarianCommands::LibrarianCommands(MainWindow *window, DeviceController *controller,
                                     JobTracker &jobs, const PresetTables &tables)
    : QObject(window)
    , m_window(window)
    , m_jobs(jobs)
    , m_tables(tables)
{
    m_copyPreset = addAction("actionCopyPreset", QStringLiteral("COPY PRESET"), QKeySequence::Copy,
                             &LibrarianCommands::copyPreset);
    m_pastePreset = addAction("actionPastePreset", QStringLiteral("PASTE PRESET"),
                              QKeySequence::Paste, &LibrarianCommands::pastePresetHere);
    m_pasteSettingsOnly = addAction(
        "actionPasteSettingsOnly", QStringLiteral("PASTE SETTINGS ONLY"),
        QKeySequence(QStringLiteral("Ctrl+Shift+V")), &LibrarianCommands::pasteSettingsHere);
    m_swapPresets = addAction("actionSwapPresets", QStringLiteral("SWAP WITH COPIED"),
                              QKeySequence(), &LibrarianCommands::swapWithCopiedPreset);
    m_copyBank = addAction("actionCopyBank", QStringLiteral("COPY BANK"), QKeySequence(),
                           &LibrarianCommands::copyBank);
    m_pasteBank = addAction("actionPasteBank", QStringLiteral("PASTE BANK"), QKeySequence(),
                            &LibrarianCommands::pasteBankHere);
    m_swapBanks = addAction("actionSwapBanks", QStringLiteral("SWAP WITH COPIED BANK"),
                            QKeySequence(), &LibrarianCommands::swapWithCopiedBank);
    m_moveBank = addAction("actionMoveBank", QStringLiteral("MOVE BANK TO..."), QKeySequence(),
                           &LibrarianCommands::moveShownBank);
    m_undo = addAction("actionUndo", QStringLiteral("UNDO"), QKeySequence(QStringLiteral("Ctrl+Z")),
                       &LibrarianCommands::undoStep);
    m_redo = addAction("actionRedo", QStringLiteral("REDO"),
                       QKeySequence(QStringLiteral("Ctrl+Shift+Z")), &LibrarianCommands::redoStep);
    m_find = addAction("actionFind", QStringLiteral("FIND..."), QKeySequence::Find,
                       &LibrarianCommands::find);
    m_printSetlist = addAction("actionPrintSetlist", QStringLiteral("PRINT SETLIST..."),
                               QKeySequence::Print, &LibrarianCommands::printSheet);

    // Until the controller announces a history, there is nothing to undo.
    m_undo->setEnabled(false);
    // From here on historyChanged, undoStep and redoStep alone switch these two; updateActions
    // leaves them as they are.
    m_redo->setEnabled(false);
    connectController(controller);
    // Another program can replace the clipboard text at any time, and SWAP WITH COPIED is offered
    // only while that text is still the last copy's.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            &LibrarianCommands::updateActions);
    watchTables();
    // Runs last because it dereferences the actions created above.
    updateActions();
}

// Creates an action that the window owns; this object keeps only the pointer. An empty `shortcut`
// leaves the action to the menus.
QAction *LibrarianCommands::addAction(const char *name, const QString &text,
                                      const QKeySequence &shortcut,
                                      void (LibrarianCommands::*slot)())
{
    auto *action = new QAction(text, m_window);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    // Part of the window, so that its shortcut works wherever the focus is in it.
    m_window->addAction(action);
    connect(action, &QAction::triggered, this, slot);
    return action;
}

// Wires both directions. The request signals carry raw pointers to objects made for that one emit,
// and this class neither touches nor frees them afterwards. In the other direction, historyChanged
// frees what it is handed.
void LibrarianCommands::connectController(DeviceController *controller)
{
    using DC = DeviceController;
    DeviceController *c = controller;
    connect(this, &LibrarianCommands::pastePreset, c, &DC::pastePreset);
    connect(this, &LibrarianCommands::swapPresets, c, &DC::swapPresets);
    connect(this, &LibrarianCommands::pasteBank, c, &DC::pasteBank);
    connect(this, &LibrarianCommands::swapBanks, c, &DC::swapBanks);
    connect(this, &LibrarianCommands::moveBank, c, &DC::moveBank);
    connect(this, &LibrarianCommands::undo, c, &DC::undo);
    connect(this, &LibrarianCommands::redo, c, &DC::redo);
    connect(this, &LibrarianCommands::readAllNames, c, &DC::readAllNames);
    connect(this, &LibrarianCommands::printSetlist, c, &DC::printSetlist);
    connect(c, &DC::historyChanged, this, &LibrarianCommands::historyChanged);
    connect(c, &DC::gotAllNames, this, &LibrarianCommands::gotAllNames);
}

QList<QAction *> LibrarianCommands::menuEntries() const
{
    return {m_undo, m_redo, nullptr, m_find, m_printSetlist};
}

// `model` may be null, which disables every action that needs one. The copies are kept across a
// change of model: a copied bank can still be pasted into the new one, while the swaps compare the
// remembered model and refuse.
void LibrarianCommands::setModel(DataFromDevice *model)
{
    m_model = model;
    updateActions();
}

// Must run after each change of the model, the copies, the clipboard or the row menu's state,
// since the enabled flags are derived from these and stored nowhere else.
void LibrarianCommands::updateActions()
{
    const bool model = m_model != nullptr;
    // With a row menu open, the preset actions need a preset row under it. Without one they stay
    // enabled even if no preset has the focus, because focus changes don't lead here; the slots
    // check the target themselves.
    const bool preset = model && (!m_inRowMenu || m_menuPlace);
    m_copyPreset->setEnabled(preset);
    m_pastePreset->setEnabled(preset);
    m_pasteSettingsOnly->setEnabled(preset);
    m_swapPresets->setEnabled(preset && copiedPresetIsHere());
    m_copyBank->setEnabled(model);
    // Pasting a bank doesn't ask where the copy came from, unlike the swap below.
    m_pasteBank->setEnabled(model && m_copiedBank);
    m_swapBanks->setEnabled(copiedBankIsHere());
    m_moveBank->setEnabled(model);
    m_find->setEnabled(model);
    m_printSetlist->setEnabled(model);
}

bool LibrarianCommands::startJob(const QString &title, const QString &waitText)
{
    // The ending is added here, so callers pass `waitText` without a full stop.
    return m_jobs.start(title, waitText + QStringLiteral(". PLEASE WAIT"),
                        JobTracker::Telling::OnlyTrouble);
}

// ---------------------------------------------------------------------------------------------
// Presets

std::optional<PresetTables::PresetPlace> LibrarianCommands::targetPreset() const
{
    // An open row menu decides alone: on a row that is no preset the result is empty, and the
    // preset that happens to hold the focus is not used instead.
    if (m_inRowMenu)
        return m_menuPlace;
    return m_tables.presetOf(m_window->focusWidget());
}

bool LibrarianCommands::copiedPresetIsHere() const
{
    // The remembered model is only compared, never dereferenced, so a copy may outlast the model
    // it came from. The text comparison fails as soon as something else is put on the clipboard.
    return m_model && m_copiedPreset && m_copiedPreset->from == m_model &&
           clipboardText() == m_copiedPreset->text;
}

void LibrarianCommands::copyPreset()
{
    const std::optional<PresetTables::PresetPlace> place = targetPreset();
    if (!place || !m_model)
        return;
    // Empty when the model can't supply this preset; the earlier copy and the clipboard then stay
    // as they were.
    const std::optional<PresetData> preset = m_model->presetCopy(place->bank, place->preset);
    if (!preset)
        return;
    const QString text = PresetClipboard::toText(*preset);
    // Stored before the clipboard is set, because dataChanged leads to updateActions, which
    // compares the clipboard with this text.
    m_copiedPreset = CopiedPreset{*preset, m_model, place->bank, place->preset, text};
    QGuiApplication::clipboard()->setText(text);
    updateActions();
}

// Pastes whatever preset the clipboard holds into the target preset. The text is read before the
// job starts, so text that is no preset ends in a message and leaves no job running.
void LibrarianCommands::paste(bool settingsOnly)
{
    const std::optional<PresetTables::PresetPlace> place = targetPreset();
    if (!place || !m_model || m_jobs.isBusy())
        return;
    const QString title =
        settingsOnly ? QStringLiteral("PASTE SETTINGS ONLY") : QStringLiteral("PASTE PRESET");
    const QString text = clipboardText();
    std::optional<PresetData> preset;
    // While the clipboard still holds this window's copy, the kept record is used and the text
    // needn't be parsed back.
    if (m_copiedPreset && text == m_copiedPreset->text) {
        preset = m_copiedPreset->preset;
    } else {
        QString problem;
        preset = PresetClipboard::fromText(text, problem);
        if (!preset) {
            m_window->showMessageBox(QMessageBox::Warning, title, problem);
            return;
        }
    }
    if (!startJob(
            title,
            QStringLiteral("PASTING INTO BANK %1 PRESET %2").arg(place->bank).arg(place->preset)))
        return;
    // The place and the preset go out as copies, so the kept copy can be pasted again.
    emit pastePreset(new int(place->bank), new int(place->preset), new PresetData(*preset),
                     new bool(settingsOnly));
}

void LibrarianCommands::swapWithCopiedPreset()
{
    const std::optional<PresetTables::PresetPlace> place = targetPreset();
    if (!place || !copiedPresetIsHere() || m_jobs.isBusy())
        return;
    // copiedPresetIsHere has made sure that the copy exists, so it can be dereferenced from here
    // on.
    const int otherBank = m_copiedPreset->bank;
    const int otherPreset = m_copiedPreset->number;
    // A preset is not swapped with itself. The comparison stands before startJob so that this case
    // starts no job that nothing would end.
    if ((otherBank == place->bank && otherPreset == place->preset) ||
        !startJob(QStringLiteral("SWAP WITH COPIED"),
                  QStringLiteral("SWAPPING BANK %1 PRESET %2 WITH BANK %3 PRESET %4")
                      .arg(place->bank)
                      .arg(place->preset)
                      .arg(otherBank)
                      .arg(otherPreset)))
        return;
    // The last argument is what the other place is expected to hold, so it must be the preset as
    // it was copied.
    emit swapPresets(new int(place->bank), new int(place->preset), new int(otherBank),
                     new int(otherPreset), new PresetData(m_copiedPreset->preset));
    // The copied preset now belongs where the target was. Copied from bank 2 preset 1 and swapped
    // with bank 5 preset 3, it is remembered as bank 5 preset 3, and a second press on that row
    // finds both places equal and does nothing.
    m_copiedPreset->bank = place->bank;
    m_copiedPreset->number = place->preset;
}

// ---------------------------------------------------------------------------------------------
// Banks

bool LibrarianCommands::copiedBankIsHere() const
{
    return m_model && m_copiedBank && m_copiedBank->from == m_model;
}

// Copies the shown bank's record together with all its presets. The bank doesn't go to the
// clipboard, so no dataChanged follows and the actions are updated by hand.
void LibrarianCommands::copyBank()
{
    if (!m_model)
        return;
    const int number = m_tables.shownBank();
    const std::optional<BankData> bank = m_model->bankCopy(number);
    if (!bank)
        return;
    QVector<PresetData> presets;
    for (int p = 0; p < UnitLayout::presetsPerBank; ++p) {
        const std::optional<PresetData> preset = m_model->presetCopy(number, p);
        // One preset that can't be had gives up the whole copy, and an earlier copied bank stays
        // in place; a partly filled bank is never kept.
        if (!preset)
            return;
        presets << *preset;
    }
    m_copiedBank = CopiedBank{*bank, presets, m_model, number};
    updateActions();
}

void LibrarianCommands::pasteBankHere()
{
    if (!m_model || !m_copiedBank || m_jobs.isBusy())
        return;
    const int bank = m_tables.shownBank();
    if (!startJob(QStringLiteral("PASTE BANK"), QStringLiteral("PASTING INTO BANK %1").arg(bank)))
        return;
    // Sends copies of the record and its presets, which leaves the copied bank ready for further
    // pastes.
    emit pasteBank(new int(bank), new BankData(m_copiedBank->bank),
                   new QVector<PresetData>(m_copiedBank->presets));
}

void LibrarianCommands::swapWithCopiedBank()
{
    const int bank = m_tables.shownBank();
    // copiedBankIsHere comes first because the comparison after it dereferences the copy.
    if (!copiedBankIsHere() || m_copiedBank->number == bank || m_jobs.isBusy())
        return;
    const int other = m_copiedBank->number;
    if (!startJob(QStringLiteral("SWAP WITH COPIED BANK"),
                  QStringLiteral("SWAPPING BANKS %1 AND %2").arg(bank).arg(other)))
        return;
    // The record and presets tell what `other` is expected to hold, as they were when copied.
    emit swapBanks(new int(bank), new int(other), new BankData(m_copiedBank->bank),
                   new QVector<PresetData>(m_copiedBank->presets));
    // Called after the emit, which still needs the old numbers. The copied bank's number changes
    // from `other` to `bank`, and a copied preset in either bank follows too.
    followSwap(bank, other);
}

void LibrarianCommands::moveShownBank()
{
    if (!m_model || m_jobs.isBusy())
        return;
    const int from = m_tables.shownBank();
    // Bank numbers count from 0, and the dialog opens on the bank's present number; leaving that
    // unchanged moves nothing.
    NumberDialog dialog(QStringLiteral("MOVE BANK %1 TO BANK").arg(from), 0, UnitLayout::banks - 1,
                        from);
    m_window->runDialog(&dialog);
    // Empty when no number was chosen. The checks run in this order so that a job starts only for
    // a real move.
    const std::optional<int> to = dialog.number();
    if (!to || *to == from ||
        !startJob(QStringLiteral("MOVE BANK"),
                  QStringLiteral("MOVING BANK %1 TO BANK %2").arg(from).arg(*to)))
        return;
    emit moveBank(new int(from), new int(*to));
    followMove(from, *to);
    // The moved bank stays in view; the tables ask for it behind the move.
    m_tables.showBankEverywhere(*to);
}

// A move renumbers every bank between its two ends, so both copies may need a new number even if
// neither was taken from the moved bank.
void LibrarianCommands::followMove(int from, int to)
{
    if (m_copiedBank)
        m_copiedBank->number = afterMove(m_copiedBank->number, from, to);
    if (m_copiedPreset)
        m_copiedPreset->bank = afterMove(m_copiedPreset->bank, from, to);
}

void LibrarianCommands::followSwap(int bank, int otherBank)
{
    // With banks 2 and 7 swapped, 2 gives 7, 7 gives 2 and any other number is returned unchanged.
    const auto swapped = [bank, otherBank](int b) {
        return b == bank ? otherBank : b == otherBank ? bank : b;
    };
    if (m_copiedBank)
        m_copiedBank->number = swapped(m_copiedBank->number);
    if (m_copiedPreset)
        m_copiedPreset->bank = swapped(m_copiedPreset->bank);
}

// ---------------------------------------------------------------------------------------------
// Undo and redo

void LibrarianCommands::undoStep()
{
    // An empty label means there is no step to undo. It is tested first, so that no job starts for
    // nothing.
    if (m_undoLabel.isEmpty() || !startJob(QStringLiteral("UNDO"), "UNDOING " + m_undoLabel))
        return;
    // Until the history is announced again, there is no telling what a second press would undo.
    m_undo->setEnabled(false);
    m_redo->setEnabled(false);
    // Sends the id that arrived with the label on the menu, so the step asked for is the one the
    // user saw named.
    emit undo(new int(m_undoStep));
}

void LibrarianCommands::redoStep()
{
    if (m_redoLabel.isEmpty() || !startJob(QStringLiteral("REDO"), "REDOING " + m_redoLabel))
        return;
    // Both are switched off, as a redo changes what can be undone as well; historyChanged sets
    // them again from the new labels.
    m_undo->setEnabled(false);
    m_redo->setEnabled(false);
    emit redo(new int(m_redoStep));
}

void LibrarianCommands::historyChanged(QString *undoLabel, QString *redoLabel, int *undoStep,
                                       int *redoStep)
{
    // Owned from the start, so all four are freed on return. Each may be null: a missing label
    // counts as empty and a missing step as 0.
    const std::unique_ptr<QString> ownedUndo(undoLabel);
    const std::unique_ptr<QString> ownedRedo(redoLabel);
    const std::unique_ptr<int> ownedUndoStep(undoStep);
    const std::unique_ptr<int> ownedRedoStep(redoStep);
    m_undoLabel = undoLabel ? *undoLabel : QString();
    m_redoLabel = redoLabel ? *redoLabel : QString();
    m_undoStep = undoStep ? *undoStep : 0;
    m_redoStep = redoStep ? *redoStep : 0;
    m_undo->setText(m_undoLabel.isEmpty() ? QStringLiteral("UNDO") : "UNDO " + m_undoLabel);
    m_redo->setText(m_redoLabel.isEmpty() ? QStringLiteral("REDO") : "REDO " + m_redoLabel);
    // The label decides, not the step id: with an empty label the action is disabled whatever the
    // id says.
    m_undo->setEnabled(!m_undoLabel.isEmpty());
    m_redo->setEnabled(!m_redoLabel.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Finding and the setlist sheet

void LibrarianCommands::find()
{
    // Only starts the reading; the window with the names opens in gotAllNames once they have
    // arrived.
    if (!m_model ||
        !m_jobs.start(QStringLiteral("FIND"), QStringLiteral("READING EVERY NAME. PLEASE WAIT"),
                      JobTracker::Telling::OnlyTrouble, false))
        return;
    m_jobs.endsOnError();
    emit readAllNames();
}

void LibrarianCommands::gotAllNames()
{
    // The names may arrive when no search is waiting for them, and no dialog may open then. The
    // title is the key here, so it must stay the same as the one find() starts its job with.
    if (m_jobs.running() != QLatin1String("FIND"))
        return;
    // Ended before the model is checked, so that the job doesn't stay open if the model has gone
    // in the meantime.
    m_jobs.end();
    if (!m_model)
        return;
    QVector<FindWindow::Entry> entries;
    // Lists each bank before its presets. A preset number of -1 marks the entry of the bank
    // itself, and records the model can't supply are left out.
    for (int bank = 0; bank < UnitLayout::banks; ++bank) {
        if (const std::optional<BankData> record = m_model->bankCopy(bank))
            entries.append({bank, -1, QString::fromStdString(record->name)});
        for (int preset = 0; preset < UnitLayout::presetsPerBank; ++preset)
            if (const std::optional<PresetData> record = m_model->presetCopy(bank, preset))
                entries.append({bank, preset, QString::fromStdString(record->name)});
    }
    FindWindow window(entries);
    m_window->runDialog(&window);
    const std::optional<FindWindow::Entry> chosen = window.chosen();
    if (!chosen)
        return;
    // The bank is shown first, so that the name field focused next is on the chosen bank's page.
    // Without a field for the entry, the focus stays where it is.
    m_tables.showBankEverywhere(chosen->bank);
    if (QLineEdit *field = m_tables.presetNameField(chosen->preset))
        field->setFocus();
}

void LibrarianCommands::printSheet()
{
    // Checked before the file dialog, so that nobody picks a file for a job that can't start; the
    // start below can still refuse.
    if (!m_model || m_jobs.isBusy())
        return;
    QString path = m_window->chooseFile(MainWindow::FileKind::Setlist, true);
    // A dialog that left the suffix out still makes a PDF's name.
    if (!path.isEmpty())
        path = SetlistSheet::pdfName(path);
    if (path.isEmpty() || !m_jobs.start(QStringLiteral("PRINT SETLIST"),
                                        QStringLiteral("WRITING THE SETLIST SHEET. PLEASE WAIT"),
                                        JobTracker::Telling::Always))
        return;
    emit printSetlist(new QString(path));
}

// ---------------------------------------------------------------------------------------------
// The rows' context menus and the editing keys of their fields

void LibrarianCommands::watchTables()
{
    // Both kinds of watched widgets lead to eventFilter, which tells a cell from a viewport when
    // it looks for the row.
    for (QWidget *cell : m_tables.cellWidgets())
        cell->installEventFilter(this);
    // A click on a disabled field, a combo box or a button reaches the table's viewport.
    for (QTableWidget *table : m_tables.bankTables())
        table->viewport()->installEventFilter(this);
}

// Decides for one key press whether the window's shortcut gets it. Cells that are not line edits,
// and keys not listed here, are left to normal handling.
bool LibrarianCommands::leavesKeyToWindow(const QLineEdit *field, const QKeyEvent *key) const
{
    if (!field)
        return false;
    // With text selected, copying stays the field's own business.
    if (key->matches(QKeySequence::Copy))
        return !field->hasSelectedText();
    // Typing is the field's to take back only until it is entered: after Return or leaving the
    // field, the keys undo what the typing did to the unit.
    if (key->matches(QKeySequence::Undo))
        return !field->isModified() || !field->isUndoAvailable();
    // Follows the same rule as undo: eventFilter clears the modified flag once the typing is
    // entered, even though the field may still hold its own history.
    if (key->matches(QKeySequence::Redo))
        return !field->isModified() || !field->isRedoAvailable();
    // Ordinary text is pasted into the field; only text recognised as a preset goes to the row.
    if (key->matches(QKeySequence::Paste))
        return PresetClipboard::isPresetText(clipboardText());
    return false;
}

bool LibrarianCommands::eventFilter(QObject *watched, QEvent *event)
{
    if (auto *field = qobject_cast<QLineEdit *>(watched)) {
        const bool entered = event->type() == QEvent::FocusOut ||
                             (event->type() == QEvent::KeyPress &&
                              (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return ||
                               static_cast<QKeyEvent *>(event)->key() == Qt::Key_Enter));
        // The flag means "typing not yet entered" to leavesKeyToWindow. The event itself isn't
        // consumed here and still reaches the field.
        if (entered)
            field->setModified(false);
    }
    // Qt sends this event before it tries shortcuts, and a line edit that accepts it keeps the
    // key. Returning true stops the field from seeing it, and ignoring it leaves the shortcut free
    // to fire.
    if (event->type() == QEvent::ShortcutOverride) {
        if (!leavesKeyToWindow(qobject_cast<QLineEdit *>(watched), static_cast<QKeyEvent *>(event)))
            return false;
        // Unclaimed, the key goes on to the window's shortcuts.
        event->ignore();
        return true;
    }
    if (event->type() != QEvent::ContextMenu)
        return false;
    const auto *menuEvent = static_cast<QContextMenuEvent *>(event);
    for (QTableWidget *table : m_tables.bankTables()) {
        // On a viewport the event's position is in the table's own coordinates, so its height
        // gives the row; for a cell the row is looked up from the widget. Negative means this
        // table has no such row, and the next one is tried.
        const int row = watched == table->viewport()
                            ? table->rowAt(menuEvent->pos().y())
                            : PresetTables::rowOf(table, qobject_cast<QWidget *>(watched));
        if (row < 0)
            continue;
        showRowMenu(table, row, menuEvent->globalPos());
        // Consumed, so a field doesn't open its own context menu as well.
        return true;
    }
    return false;
}

void LibrarianCommands::showRowMenu(QTableWidget *table, int row, const QPoint &globalPosition)
{
    // Negative for a row that holds no preset. The menu still opens there, with its preset actions
    // disabled and the bank actions usable.
    const int preset = m_tables.presetInRow(table, row);
    // Set before updateActions, which reads it together with m_menuPlace to enable the entries for
    // this row.
    m_inRowMenu = true;
    m_menuPlace.reset();
    if (preset >= 0)
        m_menuPlace = PresetTables::PresetPlace{table, PresetTables::shownBank(table), preset};
    updateActions();
    QMenu menu;
    menu.setStyleSheet(DeviceMenu::style());
    DeviceMenu::addEntries(&menu, {m_copyPreset, m_pastePreset, m_pasteSettingsOnly, m_swapPresets,
                                   nullptr, m_copyBank, m_pasteBank, m_swapBanks, m_moveBank,
                                   nullptr, m_undo, m_redo});
    m_window->runMenu(&menu, globalPosition);
    // Reset only after runMenu, because an action chosen in the menu finds its preset through
    // m_menuPlace. The last update then returns the shared actions to following the focus.
    m_inRowMenu = false;
    m_menuPlace.reset();
    updateActions();
}
