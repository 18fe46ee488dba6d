/*
 * Turns the librarian's menu entries, shortcuts, row menus and drag requests into copy, paste,
 * swap, move, batch edit, compare, undo, find and print operations on presets and banks. Reads
 * come straight from the current model, while changes go out as signals connected to the
 * controller, and in this code a change is sent only after the job tracker has accepted a job for
 * it. The copied preset and bank remember the model and place they came from, and those places are
 * shifted whenever a swap or move is sent. An open row menu temporarily overrides the focus as the
 * source of the target preset and table, so the actions' enabled states are recomputed before and
 * after it.
 */
#include "ui/commands/LibrarianCommands.h"

#include "control/DataFromDevice.h"
#include "control/DeviceController.h"
#include "control/files/SetlistSheet.h"
#include "device/UnitLayout.h"
#include "ui/MainWindow.h"
#include "ui/commands/DeviceMenu.h"
#include "ui/commands/FileChoices.h"
#include "ui/commands/JobTracker.h"
#include "ui/commands/PresetClipboard.h"
#include "ui/commands/SetupFileCommands.h"
#include "ui/commands/TableDragDrop.h"
#include "ui/dialogs/BankRangeDialog.h"
#include "ui/dialogs/BatchEditWindow.h"
#include "ui/dialogs/FindWindow.h"
#include "ui/dialogs/NumberDialog.h"
#include "ui/dialogs/PresetComparisonWindow.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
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
    // Moving bank 2 to 5 closes the gap downwards: 3, 4 and 5 become 2, 3 and 4, while 1 and 6
    // keep their numbers.
    if (from < to && bank > from && bank <= to)
        return bank - 1;
    // Moving bank 5 to 2 makes room upwards: 2, 3 and 4 become 3, 4 and 5.
    if (from > to && bank >= to && bank < from)
        return bank + 1;
    return bank;
}

// The column of `table` whose cell holds `widget`, or -1.
int columnOf(QTableWidget *table, int row, const QWidget *widget)
{
    // A null widget skips the loop and gives -1.
    for (int column = 0; widget && column < table->columnCount(); ++column) {
        const QWidget *cell = table->cellWidget(row, column);
        // A cell may hold a container with the real field inside it, so descendants of the cell
        // widget count as well.
        if (cell && (cell == widget || cell->isAncestorOf(widget)))
            return column;
    }
    return -1;
}

// Gives an empty string for column -1 and for a column without a header item, so callers can pass
// the result of columnOf unchecked.
QString headerOf(QTableWidget *table, int column)
{
    const QTableWidgetItem *header = column >= 0 ? table->horizontalHeaderItem(column) : nullptr;
    return header ? header->text() : QString();
}

// The refusal of a preset action while no preset row holds the focus.
QString noPresetChosen(const QString &action)
{
    return action + QStringLiteral(" REFUSED: NO PRESET IS CHOSEN; CLICK INTO ITS ROW FIRST");
}

QString placeName(int bank, int preset)
{
    return QStringLiteral("BANK %1 PRESET %2").arg(bank).arg(preset);
}

} // namespace

LibrarianCommands::LibrarianCommands(MainWindow *window, DeviceController *controller,
                                     JobTracker &jobs, const PresetTables &tables)
    : QObject(window)
    , m_window(window)
    , m_jobs(jobs)
    , m_tables(tables)
    , m_selection(tables)
{
    // An empty QKeySequence leaves an action without a shortcut, so it is reached through a menu.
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
    m_setOnSelected =
        addAction("actionSetOnSelectedPresets", QStringLiteral("SET ON SELECTED PRESETS..."),
                  QKeySequence(), &LibrarianCommands::setOnSelectedPresets);
    m_compareSelected =
        addAction("actionCompareSelectedPresets", QStringLiteral("COMPARE SELECTED PRESETS"),
                  QKeySequence(), &LibrarianCommands::compareSelectedPresets);
    m_compareWithCopied =
        addAction("actionComparePresetWithCopied", QStringLiteral("COMPARE WITH COPIED"),
                  QKeySequence(), &LibrarianCommands::compareWithCopiedPreset);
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
    m_redo->setEnabled(false);
    connectController(controller);
    // Whether a copied preset can be swapped or compared depends on the clipboard text, which
    // other programs can change at any moment.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            &LibrarianCommands::updateActions);
    watchTables();
    // Must exist before setModel is called, since that passes the model on to it without a null
    // check.
    m_drags = new TableDragDrop(
        *this, tables, m_selection, [window](QDrag *drag) { window->runDrag(drag); }, this);
    updateActions();
}

// The object name makes the action findable from outside, and the window is both its parent and
// the widget its shortcut belongs to.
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

// The request signals carry newly allocated arguments that this class neither keeps nor frees
// after emitting. In the other direction, historyChanged takes ownership of the pointers it
// receives.
void LibrarianCommands::connectController(DeviceController *controller)
{
    using DC = DeviceController;
    DeviceController *c = controller;
    connect(this, &LibrarianCommands::pastePreset, c, &DC::pastePreset);
    connect(this, &LibrarianCommands::swapPresets, c, &DC::swapPresets);
    connect(this, &LibrarianCommands::pasteBank, c, &DC::pasteBank);
    connect(this, &LibrarianCommands::swapBanks, c, &DC::swapBanks);
    connect(this, &LibrarianCommands::moveBank, c, &DC::moveBank);
    connect(this, &LibrarianCommands::setOnPresets, c, &DC::setOnPresets);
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

// The model may be null, which disables the actions that need one. The copied preset and bank
// survive the change: each stores its own model pointer, and comparing that with m_model decides
// whether its source place still means anything.
void LibrarianCommands::setModel(DataFromDevice *model)
{
    m_model = model;
    m_drags->setModel(model);
    updateActions();
}

void LibrarianCommands::updateActions()
{
    const bool model = m_model != nullptr;
    // Inside a row menu the row is known, so a row without a preset disables the preset actions.
    // Outside a menu they stay enabled whatever holds the focus, because focus changes do not call
    // this method; copy and paste check the focus when triggered and explain the refusal.
    const bool preset = model && (!m_inRowMenu || m_menuPlace);
    m_copyPreset->setEnabled(preset);
    m_pastePreset->setEnabled(preset);
    m_pasteSettingsOnly->setEnabled(preset);
    m_swapPresets->setEnabled(preset && copiedPresetIsHere());
    m_compareWithCopied->setEnabled(preset && PresetClipboard::isPresetText(clipboardText()));
    // A batch edit and a comparison take the selected rows of a table with presets.
    const int selected = m_selection.chosen().size();
    const bool rows = preset && m_tables.hasPresets(selectionTable());
    // The batch edit needs at least two rows and shows their number in its text, for example "SET
    // ON 3 SELECTED PRESETS...", while the comparison below needs exactly two.
    m_setOnSelected->setEnabled(rows && selected >= 2);
    m_setOnSelected->setText(selected >= 2 ? QString("SET ON %1 SELECTED PRESETS...").arg(selected)
                                           : QStringLiteral("SET ON SELECTED PRESETS..."));
    m_compareSelected->setEnabled(rows && selected == 2);
    m_copyBank->setEnabled(model);
    // Pasting needs just the copied data, so a bank copied under another model will do. Swapping
    // also needs the source place, hence the stricter test on the next line.
    m_pasteBank->setEnabled(model && m_copiedBank);
    m_swapBanks->setEnabled(copiedBankIsHere());
    m_moveBank->setEnabled(model);
    m_find->setEnabled(model);
    m_printSetlist->setEnabled(model);
}

// Returns true once the tracker has accepted the job; the caller then has to emit its request. On
// false the refusal has already been told, so the caller simply returns.
bool LibrarianCommands::startJob(const QString &title, const QString &waitText)
{
    if (m_jobs.start(title, waitText + QStringLiteral(". PLEASE WAIT"),
                     JobTracker::Telling::OnlyTrouble))
        return true;
    tell(StatusReport::Refused,
         QString("%1 REFUSED: %2 IS STILL UNDER WAY")
             .arg(title,
                  m_jobs.running().isEmpty() ? QStringLiteral("ANOTHER JOB") : m_jobs.running()));
    return false;
}

void LibrarianCommands::tell(StatusReport::Kind kind, const QString &text) const
{
    m_window->tell({kind, text});
}

// ---------------------------------------------------------------------------------------------
// Presets

std::optional<PresetTables::PresetPlace> LibrarianCommands::targetPreset() const
{
    // While a row menu is open its row decides, even when that row has no preset and the result is
    // empty. Falling back to the focus here would make the menu act on a different row from the
    // one clicked.
    if (m_inRowMenu)
        return m_menuPlace;
    return m_tables.presetOf(m_window->focusWidget());
}

// True while the copied preset's source place can be used: the same model is set and the clipboard
// still holds the exact text written by copyPreset. Text copied elsewhere since then makes this
// false without clearing m_copiedPreset.
bool LibrarianCommands::copiedPresetIsHere() const
{
    return m_model && m_copiedPreset && m_copiedPreset->from == m_model &&
           clipboardText() == m_copiedPreset->text;
}

void LibrarianCommands::copyPreset()
{
    if (!m_model)
        return;
    const std::optional<PresetTables::PresetPlace> place = targetPreset();
    if (!place)
        return tell(StatusReport::Refused, noPresetChosen("COPY PRESET"));
    // Works on a copy of the record, so later changes to the model do not alter what was copied.
    const std::optional<PresetData> preset = m_model->presetCopy(place->bank, place->preset);
    if (!preset)
        return tell(StatusReport::Refused, QString("COPY PRESET REFUSED: %1 IS NOT READ YET")
                                               .arg(placeName(place->bank, place->preset)));
    const QString text = PresetClipboard::toText(*preset);
    // Stored before the clipboard is set, because setting it can run updateActions through
    // dataChanged, and that compares the clipboard with the text kept here.
    m_copiedPreset = CopiedPreset{*preset, m_model, place->bank, place->preset, text};
    QGuiApplication::clipboard()->setText(text);
    updateActions();
    tell(StatusReport::Done, "COPIED " + placeName(place->bank, place->preset));
}

// Returns the preset the clipboard stands for, or nothing. When the text has to be parsed, the
// parser gets `problem` to report through.
std::optional<PresetData> LibrarianCommands::clipboardPreset(QString &problem) const
{
    const QString text = clipboardText();
    // Unchanged text from this window's own copy is answered with the stored record, which avoids
    // a round trip through the text form. The model does not matter here, so the copy can still be
    // pasted after a change of model.
    if (m_copiedPreset && text == m_copiedPreset->text)
        return m_copiedPreset->preset;
    return PresetClipboard::fromText(text, problem);
}

// Shared by both paste actions, which differ in the title and in the flag sent along. The target
// is checked before the clipboard, so a missing row is reported first.
void LibrarianCommands::paste(bool settingsOnly)
{
    if (!m_model)
        return;
    const QString title =
        settingsOnly ? QStringLiteral("PASTE SETTINGS ONLY") : QStringLiteral("PASTE PRESET");
    const std::optional<PresetTables::PresetPlace> place = targetPreset();
    if (!place)
        return tell(StatusReport::Refused, noPresetChosen(title));
    QString problem;
    const std::optional<PresetData> preset = clipboardPreset(problem);
    if (!preset) {
        // The status line gets the problem squeezed into one line, the message box the full text.
        tell(StatusReport::Refused,
             QString("%1 REFUSED: %2").arg(title, StatusReport::oneLine(problem)));
        m_window->showMessageBox(QMessageBox::Warning, title, problem);
        return;
    }
    // The source place is sent along only while it is valid for this model; for text from
    // elsewhere or from another model it stays empty and both pointers are emitted as null.
    std::optional<QPair<int, int>> from;
    if (copiedPresetIsHere())
        from = qMakePair(m_copiedPreset->bank, m_copiedPreset->number);
    sendPresetPaste(title, place->bank, place->preset, *preset, settingsOnly, from);
}

void LibrarianCommands::sendPresetPaste(const QString &title, int bank, int preset,
                                        const PresetData &pasted, bool settingsOnly,
                                        std::optional<QPair<int, int>> from)
{
    // The job has to be accepted before anything is allocated or emitted; a refusal leaves no
    // arguments behind.
    if (!startJob(title, QStringLiteral("PASTING INTO ") + placeName(bank, preset)))
        return;
    emit pastePreset(new int(bank), new int(preset), new PresetData(pasted), new bool(settingsOnly),
                     from ? new int(from->first) : nullptr, from ? new int(from->second) : nullptr);
}

void LibrarianCommands::swapWithCopiedPreset()
{
    const std::optional<PresetTables::PresetPlace> place = targetPreset();
    // Returns silently, since updateActions already disables the action when no copy from this
    // model is on the clipboard.
    if (!place || !copiedPresetIsHere())
        return;
    sendPresetSwap(QStringLiteral("SWAP WITH COPIED"), place->bank, place->preset,
                   m_copiedPreset->bank, m_copiedPreset->number, m_copiedPreset->preset);
}

// Common end of the menu's swap and the dragged swap. `otherHolds` carries the copied record when
// the swap starts from a copy and is empty for a drag, which emits a null pointer instead.
void LibrarianCommands::sendPresetSwap(const QString &title, int bank, int preset, int otherBank,
                                       int otherPreset, const std::optional<PresetData> &otherHolds)
{
    // Swapping a preset with itself ends here without starting a job, because the comparison is
    // evaluated before startJob.
    if ((otherBank == bank && otherPreset == preset) ||
        !startJob(title, QStringLiteral("SWAPPING %1 WITH %2")
                             .arg(placeName(bank, preset), placeName(otherBank, otherPreset))))
        return;
    emit swapPresets(new int(bank), new int(preset), new int(otherBank), new int(otherPreset),
                     otherHolds ? new PresetData(*otherHolds) : nullptr);
    // The remembered source place is updated as soon as the request is sent, without waiting for
    // the job to end, so a second swap with the same copy addresses its new place.
    followPresetSwap(bank, preset, otherBank, otherPreset);
}

void LibrarianCommands::requestPresetSwap(int bank, int preset, int otherBank, int otherPreset)
{
    if (m_model)
        sendPresetSwap(QStringLiteral("SWAP PRESETS"), bank, preset, otherBank, otherPreset,
                       std::nullopt);
}

// Copies directly from place to place, leaving the clipboard and m_copiedPreset as they were. A
// source that the model cannot supply ends the request silently.
void LibrarianCommands::requestPresetCopy(int fromBank, int fromPreset, int toBank, int toPreset)
{
    if (!m_model || (fromBank == toBank && fromPreset == toPreset))
        return;
    if (const std::optional<PresetData> preset = m_model->presetCopy(fromBank, fromPreset))
        sendPresetPaste(QStringLiteral("COPY PRESET"), toBank, toPreset, *preset, false,
                        qMakePair(fromBank, fromPreset));
}

// ---------------------------------------------------------------------------------------------
// Banks

bool LibrarianCommands::copiedBankIsHere() const
{
    // Unlike the preset test, this ignores the clipboard, since a copied bank is held only in
    // m_copiedBank.
    return m_model && m_copiedBank && m_copiedBank->from == m_model;
}

// All or nothing: if the bank record or one of its presets is unavailable, the result is empty. A
// partly read bank can therefore not be copied and later pasted with gaps.
std::optional<LibrarianCommands::CopiedBank> LibrarianCommands::bankFromModel(int number) const
{
    if (!m_model)
        return std::nullopt;
    const std::optional<BankData> bank = m_model->bankCopy(number);
    if (!bank)
        return std::nullopt;
    QVector<PresetData> presets;
    for (int p = 0; p < UnitLayout::presetsPerBank; ++p) {
        const std::optional<PresetData> preset = m_model->presetCopy(number, p);
        if (!preset)
            return std::nullopt;
        presets << *preset;
    }
    return CopiedBank{*bank, presets, m_model, number};
}

void LibrarianCommands::copyBank()
{
    if (!m_model)
        return;
    const int number = m_tables.shownBank();
    const std::optional<CopiedBank> bank = bankFromModel(number);
    if (!bank)
        return tell(StatusReport::Refused,
                    QString("COPY BANK REFUSED: BANK %1 IS NOT READ YET").arg(number));
    m_copiedBank = bank;
    // Needed here because copying a bank does not touch the clipboard, so no dataChanged signal
    // would enable the bank's paste and swap actions.
    updateActions();
    tell(StatusReport::Done, QString("COPIED BANK %1").arg(number));
}

void LibrarianCommands::pasteBankHere()
{
    if (m_model && m_copiedBank)
        sendBankPaste(QStringLiteral("PASTE BANK"), m_tables.shownBank(), *m_copiedBank);
}

// Used for the copied bank and for a dragged one. The source number is sent only if the bank came
// from the current model; otherwise the pointer is null, as the number would name an unrelated
// bank.
void LibrarianCommands::sendBankPaste(const QString &title, int bank, const CopiedBank &pasted)
{
    if (!startJob(title, QStringLiteral("PASTING INTO BANK %1").arg(bank)))
        return;
    emit pasteBank(new int(bank), new BankData(pasted.bank),
                   new QVector<PresetData>(pasted.presets),
                   pasted.from == m_model ? new int(pasted.number) : nullptr);
}

void LibrarianCommands::swapWithCopiedBank()
{
    if (copiedBankIsHere())
        sendBankSwap(QStringLiteral("SWAP WITH COPIED BANK"), m_tables.shownBank(),
                     m_copiedBank->number, m_copiedBank);
}

// The same scheme as sendPresetSwap, for whole banks: both record pointers are null when
// `otherHolds` is empty.
void LibrarianCommands::sendBankSwap(const QString &title, int bank, int otherBank,
                                     const std::optional<CopiedBank> &otherHolds)
{
    if (otherBank == bank ||
        !startJob(title, QStringLiteral("SWAPPING BANKS %1 AND %2").arg(bank).arg(otherBank)))
        return;
    emit swapBanks(new int(bank), new int(otherBank),
                   otherHolds ? new BankData(otherHolds->bank) : nullptr,
                   otherHolds ? new QVector<PresetData>(otherHolds->presets) : nullptr);
    // Runs after the emit because `otherHolds` may refer to m_copiedBank itself, whose number
    // changes here.
    followSwap(bank, otherBank);
}

void LibrarianCommands::moveShownBank()
{
    // Checked before the dialog opens, so nobody picks a target bank that would then be refused.
    // startJob checks again afterwards, as a job may have started while the dialog was open.
    if (!m_model || m_jobs.isBusy())
        return;
    const int from = m_tables.shownBank();
    // The dialog gets the range 0 to banks - 1, matching the zero-based bank numbers used
    // throughout, and the bank's own number as its last argument.
    NumberDialog dialog(QStringLiteral("MOVE BANK %1 TO BANK").arg(from), 0, UnitLayout::banks - 1,
                        from);
    m_window->runDialog(&dialog);
    const std::optional<int> to = dialog.number();
    // The moved bank stays in view; the tables ask for it behind the move.
    if (to && sendBankMove(QStringLiteral("MOVE BANK"), from, *to))
        m_tables.showBankEverywhere(*to);
}

// Returns true only if the move was sent. The same bank as source and target, or a refused job,
// gives false, and moveShownBank then leaves the view where it is.
bool LibrarianCommands::sendBankMove(const QString &title, int fromBank, int toBank)
{
    if (fromBank == toBank ||
        !startJob(title, QStringLiteral("MOVING BANK %1 TO BANK %2").arg(fromBank).arg(toBank)))
        return false;
    emit moveBank(new int(fromBank), new int(toBank));
    followMove(fromBank, toBank);
    return true;
}

void LibrarianCommands::requestBankSwap(int bank, int otherBank)
{
    if (m_model)
        sendBankSwap(QStringLiteral("SWAP BANKS"), bank, otherBank, std::nullopt);
}

void LibrarianCommands::requestBankMove(int fromBank, int toBank)
{
    if (m_model)
        sendBankMove(QStringLiteral("MOVE BANK"), fromBank, toBank);
}

void LibrarianCommands::requestBankCopy(int fromBank, int toBank)
{
    if (fromBank == toBank)
        return;
    // No separate check of the model is needed, because bankFromModel returns nothing without one.
    if (const std::optional<CopiedBank> bank = bankFromModel(fromBank))
        sendBankPaste(QStringLiteral("COPY BANK"), toBank, *bank);
}

// Both copies are renumbered independently, since they may come from different banks. With a copy
// from bank 4, moving bank 2 to 5 makes its source bank 3.
void LibrarianCommands::followMove(int from, int to)
{
    if (m_copiedBank)
        m_copiedBank->number = afterMove(m_copiedBank->number, from, to);
    if (m_copiedPreset)
        m_copiedPreset->bank = afterMove(m_copiedPreset->bank, from, to);
}

void LibrarianCommands::followPresetSwap(int bank, int preset, int otherBank, int otherPreset)
{
    if (!m_copiedPreset)
        return;
    CopiedPreset &copy = *m_copiedPreset;
    // The two cases must exclude each other: a second plain `if` would see the place just assigned
    // and turn it straight back.
    if (copy.bank == bank && copy.number == preset) {
        copy.bank = otherBank;
        copy.number = otherPreset;
    } else if (copy.bank == otherBank && copy.number == otherPreset) {
        copy.bank = bank;
        copy.number = preset;
    }
}

void LibrarianCommands::followSwap(int bank, int otherBank)
{
    // Maps both numbers in one step. With banks 1 and 4 swapped, 1 gives 4, 4 gives 1, and 3 stays
    // 3.
    const auto swapped = [bank, otherBank](int b) {
        return b == bank ? otherBank : b == otherBank ? bank : b;
    };
    if (m_copiedBank)
        m_copiedBank->number = swapped(m_copiedBank->number);
    if (m_copiedPreset)
        m_copiedPreset->bank = swapped(m_copiedPreset->bank);
}

// ---------------------------------------------------------------------------------------------
// The selected presets, and two presets side by side

QTableWidget *LibrarianCommands::selectionTable() const
{
    // An open row menu refers to the table it was opened on, which need not be the one shownTable
    // returns.
    return m_inRowMenu ? m_menuTable : m_tables.shownTable();
}

// Picks the setting the batch edit starts with, carrying the value it has in `preset`. The clicked
// column's header is tried first, then the table's headers from left to right, and if none
// matches, the first setting of all is used.
PresetSetting LibrarianCommands::firstSetting(QTableWidget *table, const PresetData &preset) const
{
    QStringList headers{m_menuColumn};
    for (int column = 0; column < table->columnCount(); ++column)
        headers << headerOf(table, column);
    const QVector<PresetSetting> settings = PresetSetting::every();
    for (const QString &header : qAsConst(headers))
        for (const PresetSetting &setting : settings)
            // The MIDI table's columns are headed "MIDI 4": its program change.
            if (!header.isEmpty() &&
                (setting.name() == header || setting.name().startsWith(header + ' ')))
                return setting.withValue(setting.valueIn(preset));
    return settings.first().withValue(settings.first().valueIn(preset));
}

void LibrarianCommands::setOnSelectedPresets()
{
    QTableWidget *table = selectionTable();
    // The selection is copied once, so the presets shown in the dialog and the ones sent
    // afterwards are the same, even if the selection changes in between.
    const QVector<int> chosen = m_selection.chosen();
    if (!m_model || !table || chosen.size() < 2 || m_jobs.isBusy())
        return;
    const int bank = PresetTables::shownBank(table);
    QVector<QPair<int, PresetData>> presets;
    for (int number : chosen) {
        // One unavailable preset calls off the whole edit rather than silently leaving it out.
        const std::optional<PresetData> preset = m_model->presetCopy(bank, number);
        if (!preset)
            return;
        presets.append({number, *preset});
    }
    // The value offered comes from the row the menu was opened on, or from the first selected row
    // when there is no menu. The clicked row need not be part of the selection, so its record is
    // fetched separately, with the first selected preset as fallback.
    const int clicked = m_menuPlace ? m_menuPlace->preset : chosen.first();
    const std::optional<PresetData> shown = m_model->presetCopy(bank, clicked);
    BatchEditWindow window(bank, presets, firstSetting(table, shown ? *shown : presets[0].second));
    m_window->runDialog(&window);
    const std::optional<PresetSetting> setting = window.chosen();
    // The model is tested again because events are handled while the dialog runs and may have
    // cleared it.
    if (!setting || !m_model ||
        !startJob(QStringLiteral("SET ON SELECTED PRESETS"),
                  QStringLiteral("SETTING %1 TO %2 IN %3 PRESETS OF BANK %4")
                      .arg(setting->name(), setting->valueName())
                      .arg(chosen.size())
                      .arg(bank)))
        return;
    emit setOnPresets(new int(bank), new QVector<int>(chosen), new PresetSetting(*setting));
}

void LibrarianCommands::compareSelectedPresets()
{
    QTableWidget *table = selectionTable();
    const QVector<int> chosen = m_selection.chosen();
    // The size test also protects the two index accesses below.
    if (!m_model || !table || chosen.size() != 2)
        return;
    const int bank = PresetTables::shownBank(table);
    const std::optional<PresetData> first = m_model->presetCopy(bank, chosen[0]);
    const std::optional<PresetData> second = m_model->presetCopy(bank, chosen[1]);
    if (!first || !second)
        return;
    PresetComparisonWindow window({placeName(bank, chosen[0]), *first},
                                  {placeName(bank, chosen[1]), *second}, m_model);
    m_window->runDialog(&window);
}

void LibrarianCommands::compareWithCopiedPreset()
{
    const std::optional<PresetTables::PresetPlace> place = targetPreset();
    // Reached by its shortcutless action outside a row menu as well, where the focus may be in no
    // preset row.
    if (!place || !m_model)
        return;
    const std::optional<PresetData> preset = m_model->presetCopy(place->bank, place->preset);
    QString problem;
    const std::optional<PresetData> copied = clipboardPreset(problem);
    // A message box appears only when the clipboard text was the trouble; if the target preset is
    // unavailable and the clipboard is fine, nothing is shown.
    if (!preset || !copied) {
        if (!problem.isEmpty())
            m_window->showMessageBox(QMessageBox::Warning, QStringLiteral("COMPARE WITH COPIED"),
                                     problem);
        return;
    }
    // Where the copy came from, while the clipboard still holds this window's copy.
    const QString copiedName = m_copiedPreset && clipboardText() == m_copiedPreset->text
                                   ? QStringLiteral("COPIED FROM ") +
                                         placeName(m_copiedPreset->bank, m_copiedPreset->number)
                                   : QStringLiteral("COPIED PRESET");
    PresetComparisonWindow window({placeName(place->bank, place->preset), *preset},
                                  {copiedName, *copied}, m_model);
    m_window->runDialog(&window);
}

// ---------------------------------------------------------------------------------------------
// Undo and redo

void LibrarianCommands::undoStep()
{
    // An empty label means there is no step to undo. The test comes first, so no job is started in
    // that case.
    if (m_undoLabel.isEmpty() || !startJob(QStringLiteral("UNDO"), "UNDOING " + m_undoLabel))
        return;
    // Until the history is announced again, there is no telling what a second press would undo.
    m_undo->setEnabled(false);
    m_redo->setEnabled(false);
    // Sends the step number that arrived together with the label in the menu, so that label and
    // request belong to the same announcement.
    emit undo(new int(m_undoStep));
}

void LibrarianCommands::redoStep()
{
    if (m_redoLabel.isEmpty() || !startJob(QStringLiteral("REDO"), "REDOING " + m_redoLabel))
        return;
    // Both actions are switched off, as in undoStep, until historyChanged sets them again.
    m_undo->setEnabled(false);
    m_redo->setEnabled(false);
    emit redo(new int(m_redoStep));
}

void LibrarianCommands::historyChanged(QString *undoLabel, QString *redoLabel, int *undoStep,
                                       int *redoStep)
{
    // Takes ownership of all four arguments, so they are freed on return. The raw pointers stay
    // valid for the reads below because the owners live to the end of the method.
    const std::unique_ptr<QString> ownedUndo(undoLabel);
    const std::unique_ptr<QString> ownedRedo(redoLabel);
    const std::unique_ptr<int> ownedUndoStep(undoStep);
    const std::unique_ptr<int> ownedRedoStep(redoStep);
    // A null label becomes an empty string, which is the sign for "no such step": it restores the
    // plain menu text, disables the action and makes undoStep or redoStep return early.
    m_undoLabel = undoLabel ? *undoLabel : QString();
    m_redoLabel = redoLabel ? *redoLabel : QString();
    m_undoStep = undoStep ? *undoStep : 0;
    m_redoStep = redoStep ? *redoStep : 0;
    m_undo->setText(m_undoLabel.isEmpty() ? QStringLiteral("UNDO") : "UNDO " + m_undoLabel);
    m_redo->setText(m_redoLabel.isEmpty() ? QStringLiteral("REDO") : "REDO " + m_redoLabel);
    m_undo->setEnabled(!m_undoLabel.isEmpty());
    m_redo->setEnabled(!m_redoLabel.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Finding and the setlist sheet

void LibrarianCommands::find()
{
    // Starts the job directly instead of through startJob, so a refusal by the tracker is not told
    // from here. The search itself continues in gotAllNames once the names have arrived.
    if (!m_model ||
        !m_jobs.start(QStringLiteral("FIND"), QStringLiteral("READING EVERY NAME. PLEASE WAIT"),
                      JobTracker::Telling::OnlyTrouble, false))
        return;
    m_jobs.endsOnError();
    emit readAllNames();
}

void LibrarianCommands::gotAllNames()
{
    // The title given in find serves as the key here, so both strings must stay the same. Names
    // that arrive while no FIND job is running open no window.
    if (m_jobs.running() != QLatin1String("FIND"))
        return;
    // The job ends before the window opens, so it does not count as busy for as long as the user
    // is searching.
    m_jobs.end();
    if (!m_model)
        return;
    QVector<FindWindow::Entry> entries;
    for (int bank = 0; bank < UnitLayout::banks; ++bank) {
        // A bank's own entry has preset -1, which sets it apart from its presets, numbered from 0.
        // Records the model cannot supply are left out of the list.
        if (const std::optional<BankData> record = m_model->bankCopy(bank))
            entries.append({bank, -1, QString::fromStdString(record->name)});
        for (int preset = 0; preset < UnitLayout::presetsPerBank; ++preset)
            if (const std::optional<PresetData> record = m_model->presetCopy(bank, preset))
                entries.append({bank, preset, QString::fromStdString(record->name)});
    }
    FindWindow window(entries, m_findQuery, m_findShown);
    // The tables behind follow NEXT and PREVIOUS; the focus waits for the window to close.
    connect(&window, &FindWindow::entryShown, this,
            [this](const FindWindow::Entry &entry) { m_tables.showBankEverywhere(entry.bank); });
    m_window->runDialog(&window);
    // Query and options are kept even when the window closes without a choice, so the next search
    // starts from them.
    m_findQuery = window.query();
    m_findShown = window.shown();
    const std::optional<FindWindow::Entry> chosen = window.chosen();
    if (!chosen)
        return;
    // The bank is brought into view first, so the focused field belongs to the chosen preset. An
    // entry for a bank passes -1 as the preset, and the focus moves only if a field is returned.
    m_tables.showBankEverywhere(chosen->bank);
    if (QLineEdit *field = m_tables.presetNameField(chosen->preset))
        field->setFocus();
}

void LibrarianCommands::printSheet()
{
    // Tested before the two dialogs, for the same reason as in moveShownBank.
    if (!m_model || m_jobs.isBusy())
        return;
    BankRangeDialog banks(QStringLiteral("PRINT THE SETLIST SHEET OF BANKS"), 0,
                          UnitLayout::banks - 1);
    m_window->runDialog(&banks);
    const std::optional<std::pair<int, int>> range = banks.range();
    if (!range)
        return;
    // An empty path means that no file was chosen. It has to stay empty past the suffix step,
    // which is why pdfName is skipped for it.
    QString path = m_window->chooseFile(
        FileKind::Setlist, true,
        FileChoices::suggestion(m_window->setupFiles->editedName() + QStringLiteral(" SETLIST")));
    // A dialog that left the suffix out still makes a PDF's name.
    if (!path.isEmpty())
        path = SetlistSheet::pdfName(path);
    // This job uses Telling::Always, where the editing jobs use OnlyTrouble.
    if (path.isEmpty() || !m_jobs.start(QStringLiteral("PRINT SETLIST"),
                                        QStringLiteral("WRITING THE SETLIST SHEET. PLEASE WAIT"),
                                        JobTracker::Telling::Always))
        return;
    emit printSetlist(new QString(path), new int(range->first), new int(range->second));
}

// ---------------------------------------------------------------------------------------------
// The rows' context menus and the editing keys of their fields

void LibrarianCommands::watchTables()
{
    // Called once, from the constructor, so the filter covers the cell widgets that exist at that
    // time.
    for (QWidget *cell : m_tables.cellWidgets())
        cell->installEventFilter(this);
    // A click on a disabled field, a combo box or a button reaches the table's viewport.
    for (QTableWidget *table : m_tables.bankTables())
        table->viewport()->installEventFilter(this);
}

// Decides whether a standard editing key should act on presets rather than on the text field. A
// null field gives false, which leaves the key to normal handling.
bool LibrarianCommands::leavesKeyToWindow(const QLineEdit *field, const QKeyEvent *key) const
{
    if (!field)
        return false;
    // With text selected the field copies that text; without a selection it would have nothing to
    // copy, so the key copies the preset instead.
    if (key->matches(QKeySequence::Copy))
        return !field->hasSelectedText();
    // Typing is the field's to take back only until it is entered: after Return or leaving the
    // field, the keys undo what the typing did to the unit.
    if (key->matches(QKeySequence::Undo))
        return !field->isModified() || !field->isUndoAvailable();
    if (key->matches(QKeySequence::Redo))
        return !field->isModified() || !field->isRedoAvailable();
    // The clipboard content decides: preset text is pasted as a preset even while the cursor is in
    // a field, and other text goes into the field.
    if (key->matches(QKeySequence::Paste))
        return PresetClipboard::isPresetText(clipboardText());
    return false;
}

bool LibrarianCommands::eventFilter(QObject *watched, QEvent *event)
{
    // Marks the text as entered on Return, Enter or loss of focus, which leavesKeyToWindow reads
    // through isModified. The event is not consumed here and still reaches the field.
    if (auto *field = qobject_cast<QLineEdit *>(watched)) {
        const bool entered = event->type() == QEvent::FocusOut ||
                             (event->type() == QEvent::KeyPress &&
                              (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return ||
                               static_cast<QKeyEvent *>(event)->key() == Qt::Key_Enter));
        if (entered)
            field->setModified(false);
    }
    // Qt sends this event before the key press to ask whether the focused widget wants the key for
    // itself. A line edit would accept its editing keys, and the window's shortcut would then not
    // fire.
    if (event->type() == QEvent::ShortcutOverride) {
        if (!leavesKeyToWindow(qobject_cast<QLineEdit *>(watched), static_cast<QKeyEvent *>(event)))
            return false;
        // Unclaimed, the key goes on to the window's shortcuts.
        event->ignore();
        // Returning true keeps the event from the field, which would otherwise accept it again
        // after the ignore above.
        return true;
    }
    if (event->type() != QEvent::ContextMenu)
        return false;
    const auto *menuEvent = static_cast<QContextMenuEvent *>(event);
    for (QTableWidget *table : m_tables.bankTables()) {
        // The position of a viewport event is in the viewport's own coordinates, which rowAt and
        // columnAt expect. For an event on a cell widget the position is relative to that widget,
        // so row and column are found through the widget instead.
        const bool onViewport = watched == table->viewport();
        const auto *widget = qobject_cast<QWidget *>(watched);
        const int row =
            onViewport ? table->rowAt(menuEvent->pos().y()) : PresetTables::rowOf(table, widget);
        // Either the widget belongs to another table or the click fell below the last row; the
        // search goes on, and with no match the event is left to its usual handling.
        if (row < 0)
            continue;
        const int column =
            onViewport ? table->columnAt(menuEvent->pos().x()) : columnOf(table, row, widget);
        showRowMenu(table, row, column, menuEvent->globalPos());
        return true;
    }
    return false;
}

void LibrarianCommands::showRowMenu(QTableWidget *table, int row, int column,
                                    const QPoint &globalPosition)
{
    // Negative for a row without a preset. m_menuPlace then stays empty, which disables the preset
    // actions but leaves the bank actions usable.
    const int preset = m_tables.presetInRow(table, row);
    m_inRowMenu = true;
    m_menuTable = table;
    m_menuColumn = headerOf(table, column);
    m_menuPlace.reset();
    if (preset >= 0)
        m_menuPlace = PresetTables::PresetPlace{table, PresetTables::shownBank(table), preset};
    // Has to follow the four menu fields, since the enabled states are worked out from them.
    updateActions();
    QMenu menu;
    menu.setStyleSheet(DeviceMenu::style());
    DeviceMenu::addEntries(&menu, {m_copyPreset, m_pastePreset, m_pasteSettingsOnly, m_swapPresets,
                                   m_compareWithCopied, nullptr, m_setOnSelected, m_compareSelected,
                                   nullptr, m_copyBank, m_pasteBank, m_swapBanks, m_moveBank,
                                   nullptr, m_undo, m_redo});
    // The row stays the target only until this call returns, so the chosen action has to run
    // within it. After that the fields are cleared, or later shortcuts would still act on this row
    // instead of the focused one.
    m_window->runMenu(&menu, globalPosition);
    m_inRowMenu = false;
    m_menuTable = nullptr;
    m_menuColumn.clear();
    m_menuPlace.reset();
    // Lets the shortcuts work again after a menu on a row without a preset had disabled their
    // actions.
    updateActions();
}
