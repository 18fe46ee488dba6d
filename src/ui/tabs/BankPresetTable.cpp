/*
 * Fills a table with bank and preset cells and keeps track of which bank, from which model, those
 * cells show. A page first sets up the header, rows, arrows and fields, then calls connectTo,
 * which connects only what is already in place and starts with the rows empty. After that an arrow
 * or number field changes m_bankNumber, a request goes out, and noteShown copies the current bank
 * and model into m_shownBank and m_shownModel once the rows can be filled. Until those pairs
 * agree, takesEdits answers false and edited names are not sent. Requests, refreshes and name
 * changes leave through callbacks, because the page owns the signals.
 */
#include "ui/tabs/BankPresetTable.h"

#include "control/DataFromDevice.h"
#include "control/jobs/PresetSetting.h"
#include "device/ValueNames.h"
#include "ui/look/EditorLook.h"
#include "ui/tabs/NameValidator.h"
#include "ui/tabs/WrappingHeaderView.h"

#include <QEvent>
#include <QHeaderView>
#include <QIntValidator>
#include <QSize>
#include <QStandardItemModel>
#include <QTableWidget>

#include <utility>

namespace {

// Calls back when the watched widget is shown: the table, on its own or with its page.
class ShowWatch : public QObject
{
public:
    explicit ShowWatch(std::function<void()> shown)
        : shown(std::move(shown))
    {
    }

    // The callback runs before the table handles its own show event. The base class returns false,
    // so the event still reaches the table afterwards.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            shown();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> shown;
};

// The arrows' own size (resources/draw-images.sh). Asked for more, Qt stretches the sharper
// variant on a dense screen, and Qt 5 and 6 stretch it differently.
constexpr QSize arrowSize(24, 24);

void setHelp(QWidget *widget, const QString &text)
{
    widget->setToolTip(text);
    widget->setAccessibleDescription(text);
}

} // namespace

BankPresetTable::BankPresetTable(QTableWidget *table, QObject *page)
    : m_table(table)
    , m_page(page)
{
}

BankPresetTable::~BankPresetTable() = default;

void BankPresetTable::watchShows()
{
    // The callback captures this, so the watch must not outlive the helper. Owning it through
    // m_showWatch ensures that: Qt drops an event filter when the filter object is destroyed. A
    // second call replaces the watch, so the table never has two.
    m_showWatch = std::make_unique<ShowWatch>([this] { showCurrentBank(); });
    m_table->installEventFilter(m_showWatch.get());
}

void BankPresetTable::setUpHeader(const QVector<Column> &columns, int rowHeight)
{
    // Captions too long for their column wrap instead of being cut.
    QHeaderView *horizontal = new WrappingHeaderView(m_table);
    // Installed before the widths are set, because setColumnWidth resizes sections of the header
    // the table holds at that moment.
    m_table->setHorizontalHeader(horizontal);
    QHeaderView *vertical = m_table->verticalHeader();
    horizontal->setSectionResizeMode(QHeaderView::Fixed);
    vertical->setSectionResizeMode(QHeaderView::Fixed);
    vertical->setDefaultSectionSize(rowHeight);
    // The style's minimum section size (from the header font) would widen the narrow number
    // columns beyond their width.
    int narrowest = horizontal->minimumSectionSize();
    // Lowers the minimum only as far as needed. With a style minimum of 30 and columns of 60 and
    // 24 the result is 24; with columns of 60 and 80 it stays 30.
    for (const Column &column : columns)
        narrowest = qMin(narrowest, column.width);
    horizontal->setMinimumSectionSize(narrowest);
    // Only ever adds columns, so a table that already has more keeps them. The columns must exist
    // before the loop below, since a header item for a column out of range is not taken.
    if (m_table->columnCount() < columns.size())
        m_table->setColumnCount(columns.size());
    for (int column = 0; column < columns.size(); ++column) {
        m_table->setHorizontalHeaderItem(column, new QTableWidgetItem(columns[column].header));
        m_table->setColumnWidth(column, columns[column].width);
    }
}

// Rows count from 0, so the old row count is the index of the new row: with 3 rows present, the
// new one is row 3.
int BankPresetTable::appendRow()
{
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    return row;
}

// The table owns the button once it is a cell widget, and m_upButton merely points at it. The
// arrow must stay in its cell, as styleArrows, takeBankFrom and recordWidgets go on using that
// pointer.
void BankPresetTable::placeUpButton(int row)
{
    m_upButton = new QPushButton(m_table->viewport());
    m_upButton->setAccessibleName("NEXT BANK");
    setHelp(m_upButton, "SHOW THE NEXT BANK");
    m_table->setCellWidget(row, 0, m_upButton);
}

void BankPresetTable::placeDownButton(int row)
{
    m_downButton = new QPushButton(m_table->viewport());
    m_downButton->setAccessibleName("PREVIOUS BANK");
    setHelp(m_downButton, "SHOW THE PREVIOUS BANK");
    m_table->setCellWidget(row, 0, m_downButton);
}

// Uses both pointers directly, so both arrows must have been placed before.
void BankPresetTable::styleArrows()
{
    m_upButton->setIcon(QIcon(":images/arrow-up.png"));
    m_upButton->setIconSize(arrowSize);
    m_upButton->setStyleSheet("border-radius: 5;\n");
    m_downButton->setIcon(QIcon(":images/arrow-down.png"));
    m_downButton->setIconSize(arrowSize);
    m_downButton->setStyleSheet("border-radius: 5;\n");
}

QLineEdit *BankPresetTable::placeTextField(int row, int column)
{
    auto *field = new QLineEdit(m_table->viewport());
    field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_table->setCellWidget(row, column, field);
    return field;
}

QLineEdit *BankPresetTable::addBankNumberField(int row)
{
    QLineEdit *field = placeTextField(row, 0);
    field->setText(QString::number(m_bankNumber));
    // The validator belongs to the page, not the field, so it lives as long as the page does.
    field->setValidator(new QIntValidator(0, 99, m_page));
    field->setMaxLength(2);
    // Named directly instead of through nameCell, so renameCells leaves this name alone when the
    // bank changes.
    field->setAccessibleName("BANK NUMBER");
    setHelp(field, "THE BANK THIS PAGE SHOWS, 0 TO 99: TYPE ONE AND PRESS RETURN");
    m_bankNumberFields.append(field);
    return field;
}

// The field is in none of the name field lists, so recordWidgets passes over it: showEmpty does
// not clear it and noteShown does not enable it.
QLineEdit *BankPresetTable::placeNumberField(int row, int column, const QString &text)
{
    QLineEdit *field = placeTextField(row, column);
    field->setText(text);
    field->setEnabled(false);
    return field;
}

QLineEdit *BankPresetTable::addPresetNumberField(int row, int column, int presetNumber)
{
    QLineEdit *field = placeNumberField(row, column, QString::number(presetNumber));
    // Must come before nameCell, which builds the spoken name at once and would otherwise leave
    // the preset out until the next renameCells.
    setRowName(row, QString("PRESET %1").arg(presetNumber));
    nameCell(field, row, column, "THE PRESET OF THIS ROW; A ROW ALWAYS SHOWS THE SAME PRESET");
    m_presetNumberFields.append(field);
    return field;
}

QLineEdit *BankPresetTable::addBankNameField(int row, int column)
{
    QLineEdit *field = placeTextField(row, column);
    field->setValidator(new NameValidator(m_page));
    nameCell(field, row, column, "THE NAME OF THE BANK: PRESS RETURN TO SEND IT TO THE UNIT",
             false);
    m_bankNameFields.append(field);
    return field;
}

QLineEdit *BankPresetTable::addPresetNameField(int row, int column)
{
    QLineEdit *field = placeTextField(row, column);
    field->setValidator(new NameValidator(m_page));
    nameCell(field, row, column, "THE NAME OF THE PRESET: PRESS RETURN TO SEND IT TO THE UNIT");
    // The position in this list is the preset's index within the bank: refreshPresetNames reads by
    // it and presetNameEdited sends it. Fields must therefore be added in preset order, starting
    // with preset 0.
    m_presetNameFields.append(field);
    return field;
}

// Rows skipped on the way get empty names, which spokenName leaves out: naming row 4 first makes
// five entries, 0 to 3 empty. Cells already named pick up a changed row name only at the next
// renameCells.
void BankPresetTable::setRowName(int row, const QString &name)
{
    if (m_rowNames.size() <= row)
        m_rowNames.resize(row + 1);
    m_rowNames[row] = name;
}

void BankPresetTable::nameCell(QWidget *cell, int row, int column, const QString &toolTip,
                               bool withRow)
{
    setHelp(cell, toolTip);
    // Remembered so that renameCells can build the name again for another bank. The column caption
    // is read from the header each time, so setUpHeader should have run before.
    m_namedCells.append({cell, row, column, withRow});
    cell->setAccessibleName(spokenName(m_namedCells.last()));
}

// Joins up to three parts and drops a missing one. In bank 3, a cell in row "PRESET 2" under "LOOP
// 4" reads "BANK 3 PRESET 2 LOOP 4"; with withRow false it reads "BANK 3 LOOP 4".
QString BankPresetTable::spokenName(const NamedCell &cell) const
{
    QStringList words(QString("BANK %1").arg(m_bankNumber));
    if (cell.withRow && cell.row < m_rowNames.size() && !m_rowNames[cell.row].isEmpty())
        words.append(m_rowNames[cell.row]);
    if (const QTableWidgetItem *header = m_table->horizontalHeaderItem(cell.column))
        words.append(header->text());
    return words.join(' ');
}

void BankPresetTable::renameCells()
{
    for (const NamedCell &cell : qAsConst(m_namedCells)) {
        // The QPointer turns null when a cell widget is deleted, for example by another widget
        // taking its cell.
        if (cell.widget != nullptr)
            cell.widget->setAccessibleName(spokenName(cell));
    }
}

// Changes only m_bankNumber; showing the number and asking for the bank is left to showBankNumber.
// The result matters because editingFinished also comes when a field merely loses focus, and an
// unchanged number then reports false.
bool BankPresetTable::takeBankFrom(QObject *sender)
{
    if (auto *field = qobject_cast<QLineEdit *>(sender)) {
        // The validator lets only 0 to 99 through; anything else reads as 0.
        const int typed = field->text().toInt();
        if (typed == m_bankNumber)
            return false;
        m_bankNumber = typed;
        return true;
    }
    // The null test keeps a missing sender from matching an arrow that was never placed. At 99 the
    // up arrow changes nothing, as the down arrow does at 0.
    if (sender != nullptr && sender == m_upButton && m_bankNumber < 99) {
        ++m_bankNumber;
        return true;
    }
    if (sender != nullptr && sender == m_downButton && m_bankNumber > 0) {
        --m_bankNumber;
        return true;
    }
    return false;
}

// The rows still hold the old bank's records after this. Since m_shownBank no longer equals
// m_bankNumber, takesEdits holds back edits until noteShown runs.
void BankPresetTable::showBankNumber()
{
    const QString text = QString::number(m_bankNumber);
    for (QLineEdit *field : qAsConst(m_bankNumberFields)) {
        const bool wasBlocked = field->blockSignals(true);
        field->setText(text);
        // Restoring the earlier state instead of passing false keeps a block that the caller had
        // set.
        field->blockSignals(wasBlocked);
    }
    renameCells();
    if (m_dataFromDevice != nullptr)
        sendRequest();
}

// Asks again even if the same bank is shown or already asked for, but sends nothing without a
// model.
void BankPresetTable::requestBank()
{
    if (m_dataFromDevice != nullptr)
        sendRequest();
}

void BankPresetTable::sendRequest()
{
    // Noted before the callback runs, because a directly connected receiver could answer within
    // the call. noteShown would then find no request to clear, and one noted afterwards would stay
    // pending. m_request is empty until connectTo has set it.
    m_requestedModel = m_dataFromDevice;
    m_requestedBank = m_bankNumber;
    m_request(new int(m_bankNumber));
}

bool BankPresetTable::isShownBank(const int *bankNumber) const
{
    return bankNumber != nullptr && *bankNumber == m_bankNumber;
}

void BankPresetTable::setDataFromDevice(DataFromDevice *dataFromDevice)
{
    m_dataFromDevice = dataFromDevice;
    m_unitLost = false;
    // Forgetting the pending request lets showCurrentBank ask the new model for the same bank
    // number. m_shownModel is left as it is, so with a different model takesEdits stays false
    // until noteShown.
    m_requestedModel = nullptr;
}

void BankPresetTable::setUnitLost()
{
    // Blocks takesEdits and showCurrentBank even though m_dataFromDevice stays set, until
    // setDataFromDevice clears it.
    m_unitLost = true;
    showEmpty();
}

void BankPresetTable::showEmpty()
{
    // Tells the next noteShown that it has widgets to enable again.
    m_empty = true;
    for (QWidget *widget : recordWidgets()) {
        if (auto *comboBox = qobject_cast<QComboBox *>(widget))
            setIndexQuietly(comboBox, -1);
        else if (auto *field = qobject_cast<QLineEdit *>(widget))
            showName(field, QString());
        else if (auto *button = qobject_cast<QPushButton *>(widget))
            button->setText(QString());
        // A preset's colour is its footswitch function, a value like any other.
        if (!qobject_cast<QLineEdit *>(widget))
            EditorLook::showUncoloured(widget);
        widget->setEnabled(false);
    }
}

// Every cell widget that shows a record: all but the bank selector (arrows and bank-number
// fields, which choose the bank to show) and the fixed preset numbers.
QVector<QWidget *> BankPresetTable::recordWidgets() const
{
    QVector<QWidget *> widgets;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        for (int column = 0; column < m_table->columnCount(); ++column) {
            QWidget *widget = m_table->cellWidget(row, column);
            auto *field = qobject_cast<QLineEdit *>(widget);
            // A line edit counts only if it is a bank or preset name field; combo boxes, buttons
            // and other widgets count unless they are the arrows.
            if (widget == nullptr || widget == m_upButton || widget == m_downButton ||
                (field && !m_bankNameFields.contains(field) && !m_presetNameFields.contains(field)))
                continue;
            widgets.append(widget);
        }
    }
    return widgets;
}

void BankPresetTable::noteShown()
{
    // Enables the widgets only on the first call after showEmpty. Later calls leave alone whatever
    // enabled states the page has set since.
    if (std::exchange(m_empty, false))
        for (QWidget *widget : recordWidgets())
            widget->setEnabled(true);
    m_shownModel = m_dataFromDevice;
    m_shownBank = m_bankNumber;
    // Only the request that matches what is now shown is settled; one for another bank or model
    // stays pending.
    if (m_requestedModel == m_shownModel && m_requestedBank == m_shownBank)
        m_requestedModel = nullptr;
}

// If the rows hold bank 3 and the up arrow moves the page to 4, this is false until noteShown sets
// m_shownBank to 4. Equal bank numbers are not enough: the records must also come from the current
// model.
bool BankPresetTable::takesEdits() const
{
    return !m_unitLost && m_dataFromDevice != nullptr && m_shownModel == m_dataFromDevice &&
           m_shownBank == m_bankNumber;
}

void BankPresetTable::showCurrentBank()
{
    if (m_dataFromDevice == nullptr || m_unitLost ||
        (m_shownModel == m_dataFromDevice && m_shownBank == m_bankNumber))
        return;
    if (m_dataFromDevice->bankCopy(m_bankNumber)) {
        // Must precede m_refresh, which reads through shownBank and shownPreset and would
        // otherwise fill the rows with the previous bank.
        noteShown();
        m_refresh();
    } else if (m_requestedModel != m_dataFromDevice || m_requestedBank != m_bankNumber) {
        // Reached only if this bank of this model is not already pending, so showing the page
        // twice while bank 4 is awaited sends one request.
        sendRequest();
    }
}

DataFromDevice *BankPresetTable::shownModel() const
{
    return m_shownModel.data();
}

// Looks up m_shownBank, not m_bankNumber, so after a bank change it still returns the records the
// rows were filled from. It is empty before the first fill and after the shown model is deleted.
std::optional<PresetData> BankPresetTable::shownPreset(int preset) const
{
    if (m_shownModel == nullptr)
        return std::nullopt;
    return m_shownModel->presetCopy(m_shownBank, preset);
}

std::optional<BankData> BankPresetTable::shownBank() const
{
    if (m_shownModel == nullptr)
        return std::nullopt;
    return m_shownModel->bankCopy(m_shownBank);
}

// A name too long for a narrow column shows its beginning rather than its end.
void BankPresetTable::showName(QLineEdit *field, const QString &name)
{
    // A name being typed keeps what is typed: the refresh may be the unit's panel changing the
    // record meanwhile, and the user's Enter still decides.
    if (field->hasFocus() && field->isModified())
        return;
    const bool wasBlocked = field->blockSignals(true);
    // setText also clears the field's modified flag, so the next refresh is not held off as if the
    // user were typing.
    field->setText(name);
    field->setCursorPosition(0);
    field->blockSignals(wasBlocked);
}

void BankPresetTable::refreshBankName()
{
    const std::optional<BankData> bank = shownBank();
    if (!bank)
        return;
    const QString name = QString::fromStdString(bank->name);
    for (QLineEdit *field : qAsConst(m_bankNameFields))
        showName(field, name);
}

void BankPresetTable::refreshPresetNames()
{
    // Each preset is looked up on its own, so a missing one does not stop the others from being
    // refreshed.
    for (int p = 0; p < m_presetNameFields.size(); ++p) {
        if (const std::optional<PresetData> preset = shownPreset(p))
            showName(m_presetNameFields[p], QString::fromStdString(preset->name));
    }
}

void BankPresetTable::bankNameEdited(QObject *sender,
                                     const std::function<void(QString *, int *)> &send)
{
    // Runs on editingFinished, thus on Return and also when the field loses focus, so most of the
    // checks here end without sending.
    auto *field = qobject_cast<QLineEdit *>(sender);
    if (field == nullptr || !m_bankNameFields.contains(field))
        return;
    if (m_dataFromDevice == nullptr) {
        field->clear();
        return;
    }
    const std::optional<BankData> bank = m_dataFromDevice->bankCopy(m_bankNumber);
    if (!takesEdits() || !bank) {
        const std::optional<BankData> shown = shownBank();
        showName(field, shown ? QString::fromStdString(shown->name) : QString());
        showCurrentBank();
        return;
    }
    const QString cached = QString::fromStdString(bank->name);
    // The field never holds control characters, so a cached name with some in it must be
    // compared as the field shows it, or merely leaving the field would rename the bank.
    if (field->text() == NameValidator::cleaned(cached))
        return;
    // The text is copied before the next line overwrites it. If the cached name is "CLEAN" and
    // "CRUNCH" was typed, "CRUNCH" goes out and the field shows "CLEAN" again; leaving the field
    // then sends nothing, and the refresh with the answer is free to replace the text.
    send(new QString(field->text()), new int(m_bankNumber));
    field->setText(cached);
}

void BankPresetTable::presetNameEdited(QObject *sender,
                                       const std::function<void(QString *, int *, int *)> &send)
{
    if (m_dataFromDevice == nullptr) {
        if (auto *field = qobject_cast<QLineEdit *>(sender))
            field->clear();
        return;
    }
    // A sender that is no line edit casts to null, which is not in the list, so it gives -1 like
    // any unrelated field. Otherwise p is the preset's index within the bank, counted from 0.
    const int p = m_presetNameFields.indexOf(qobject_cast<QLineEdit *>(sender));
    if (p < 0)
        return;
    QLineEdit *field = m_presetNameFields[p];
    const std::optional<PresetData> preset = m_dataFromDevice->presetCopy(m_bankNumber, p);
    if (!takesEdits() || !preset) {
        const std::optional<PresetData> shown = shownPreset(p);
        showName(field, shown ? QString::fromStdString(shown->name) : QString());
        showCurrentBank();
        return;
    }
    const QString cached = QString::fromStdString(preset->name);
    if (field->text() == NameValidator::cleaned(cached))
        return;
    // All three arguments are allocated for the receiver, which takes them over; p goes out
    // counted from 0.
    send(new QString(field->text()), new int(m_bankNumber), new int(p));
    field->setText(cached);
}

// An index of -1 selects nothing, which is how showEmpty clears a list.
void BankPresetTable::setIndexQuietly(QComboBox *comboBox, int index)
{
    const bool wasBlocked = comboBox->blockSignals(true);
    comboBox->setCurrentIndex(index);
    comboBox->blockSignals(wasBlocked);
}

// Both ends are included: 1 to 4 gives four items. If first is greater than last, the list is
// empty.
QStringList BankPresetTable::numberItems(int first, int last)
{
    QStringList items;
    for (int n = first; n <= last; ++n)
        items.append(QString::number(n));
    return items;
}

bool BankPresetTable::allowsState(int footswitchType, int index, int modifierType)
{
    // The items list the states in the order of their values.
    return PresetSetting::allowsState(footswitchType, index + 1, modifierType);
}

void BankPresetTable::offerAllowedStates(QComboBox *comboBox, int footswitchType, int modifierType)
{
    // A combo box has a QStandardItemModel unless it was given another; with a different model no
    // item can be disabled here, and the box stays as it is.
    auto *items = qobject_cast<QStandardItemModel *>(comboBox->model());
    if (items == nullptr)
        return;
    const QStringList &functions = ValueNames::names(ValueNames::List::FootswitchType);
    // Converts a position in the names into a function value: if the first value is 1, the name at
    // position 2 belongs to value 3.
    const int firstFunction = ValueNames::firstValue(ValueNames::List::FootswitchType);
    for (int index = 0; index < comboBox->count(); ++index) {
        QStandardItem *item = items->item(index);
        if (item == nullptr)
            continue;
        const bool allowed = allowsState(footswitchType, index, modifierType);
        // Disabling only keeps the user from picking the item. setIndexQuietly can still select
        // it, and an item already selected stays selected.
        item->setEnabled(allowed);
        // Collects the functions that would allow this state with the same modifier type, so the
        // tooltip fits the preset's present modifier. An allowed item gets an empty tooltip, which
        // removes one left from an earlier call.
        QStringList takers;
        for (int function = 0; function < functions.size(); ++function)
            if (allowsState(firstFunction + function, index, modifierType))
                takers << functions[function];
        item->setToolTip(allowed ? QString()
                                 : QStringLiteral("ONLY FOR A PRESET WITH %1")
                                       .arg(takers.join(QStringLiteral(" OR "))));
    }
}
