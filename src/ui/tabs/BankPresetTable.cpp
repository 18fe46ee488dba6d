#include "ui/tabs/BankPresetTable.h"

#include "control/DataFromDevice.h"
#include "ui/EditorStyle.h"
#include "ui/tabs/NameValidator.h"
#include "ui/tabs/WrappingHeaderView.h"

#include <QHeaderView>
#include <QIntValidator>
#include <QStyle>
#include <QTableWidget>

const QString BankPresetTable::textStyle =
    "background-color: #000000;\ncolor: #ffffff;border-radius: 5;\npadding-left: 7px;";

const QString BankPresetTable::comboBoxStyle =
    "QComboBox{border-radius: 5;padding-left: 9px;\nbackground-color: #8b0000;\nborder-width: 0; "
    "color: #ffffff;}QComboBox::down-arrow { width: 0px;height: 0px;}QComboBox::drop-down { "
    "border: 0px;} QComboBox QAbstractItemView{selection-color: #ffffff;  "
    "selection-background-color: #525051; outline: 0px;}";

const QString BankPresetTable::blackComboBoxStyle =
    "QComboBox{border-radius: 5;padding-left: 9px;\nbackground-color: #000000;\nborder-width: 0; "
    "color: #ffffff;}QComboBox::down-arrow { width: 0px;height: 0px;}QComboBox::drop-down { "
    "border: 0px;} QComboBox QAbstractItemView{selection-color: #ffffff;  "
    "selection-background-color: #525051; outline: 0px;}";

namespace {

const char *const footswitchProperty = "footswitch";

} // namespace

QString BankPresetTable::textFieldRules()
{
    return "QLineEdit, QLineEdit *{" + textStyle + "}";
}

QString BankPresetTable::footswitchRules(const QString &type, const QString &style)
{
    QStringList selectors;
    QString colors;
    for (int footswitchType = 0; footswitchType <= 3; ++footswitchType) {
        const QString selector =
            QString("%1[%2=\"%3\"]").arg(type, footswitchProperty).arg(footswitchType);
        selectors << selector;
        colors += selector + "{background-color: " + *footswitchColorName(footswitchType) + ";}";
    }
    // The colours come last: at equal weight the later rule wins.
    return selectors.join(", ") + "{" + style + "}" + colors;
}

QString BankPresetTable::footswitchComboBoxRules()
{
    return comboBoxStyle + footswitchRules("QComboBox", QString()) +
           EditorStyle::listRulesForBoxesBelow();
}

QString BankPresetTable::blackComboBoxRules()
{
    return blackComboBoxStyle + EditorStyle::listRulesForBoxesBelow();
}

void BankPresetTable::addEditorRules(QTableWidget *table, const QString &rules)
{
    table->setStyleSheet(table->styleSheet() + rules);
    // Widgets placed in a table that was never polished would keep the parse of the table's
    // former sheet, which its header used already; polishing the table now brings the new one.
    table->ensurePolished();
}

BankPresetTable::BankPresetTable(QTableWidget *table, QObject *page)
    : m_table(table)
    , m_page(page)
{
}

void BankPresetTable::setUpHeader(const QVector<Column> &columns, int rowHeight)
{
    // Captions too long for their column wrap instead of being cut.
    QHeaderView *horizontal = new WrappingHeaderView(m_table);
    m_table->setHorizontalHeader(horizontal);
    QHeaderView *vertical = m_table->verticalHeader();
    horizontal->setSectionResizeMode(QHeaderView::Fixed);
    vertical->setSectionResizeMode(QHeaderView::Fixed);
    vertical->setDefaultSectionSize(rowHeight);
    // The style's minimum section size (from the header font) would widen the narrow number
    // columns beyond their width.
    int narrowest = horizontal->minimumSectionSize();
    for (const Column &column : columns)
        narrowest = qMin(narrowest, column.width);
    horizontal->setMinimumSectionSize(narrowest);
    if (m_table->columnCount() < columns.size())
        m_table->setColumnCount(columns.size());
    for (int column = 0; column < columns.size(); ++column) {
        m_table->setHorizontalHeaderItem(column, new QTableWidgetItem(columns[column].header));
        m_table->setColumnWidth(column, columns[column].width);
    }
}

int BankPresetTable::appendRow()
{
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    return row;
}

void BankPresetTable::placeUpButton(int row)
{
    m_upButton = new QPushButton(m_table->viewport());
    m_table->setCellWidget(row, 0, m_upButton);
}

void BankPresetTable::placeDownButton(int row)
{
    m_downButton = new QPushButton(m_table->viewport());
    m_table->setCellWidget(row, 0, m_downButton);
}

void BankPresetTable::styleArrows()
{
    m_upButton->setIcon(QIcon(":images/arrow-up.png"));
    m_upButton->setIconSize(m_upButton->size());
    m_upButton->setStyleSheet("border-radius: 5;\n");
    m_downButton->setIcon(QIcon(":images/arrow-down.png"));
    m_downButton->setIconSize(m_downButton->size());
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
    field->setValidator(new QIntValidator(0, 99, m_page));
    field->setMaxLength(2);
    m_bankNumberFields.append(field);
    return field;
}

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
    m_presetNumberFields.append(field);
    return field;
}

QLineEdit *BankPresetTable::addBankNameField(int row, int column)
{
    QLineEdit *field = placeTextField(row, column);
    field->setValidator(new NameValidator(m_page));
    m_bankNameFields.append(field);
    return field;
}

QLineEdit *BankPresetTable::addPresetNameField(int row, int column)
{
    QLineEdit *field = placeTextField(row, column);
    field->setValidator(new NameValidator(m_page));
    m_presetNameFields.append(field);
    return field;
}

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

void BankPresetTable::showBankNumber(const std::function<void(int *)> &request)
{
    const QString text = QString::number(m_bankNumber);
    for (QLineEdit *field : qAsConst(m_bankNumberFields)) {
        const bool wasBlocked = field->blockSignals(true);
        field->setText(text);
        field->blockSignals(wasBlocked);
    }
    if (m_dataFromDevice != nullptr)
        request(new int(m_bankNumber));
}

bool BankPresetTable::isShownBank(const int *bankNumber) const
{
    return bankNumber != nullptr && *bankNumber == m_bankNumber;
}

// A name too long for a narrow column shows its beginning rather than its end.
void BankPresetTable::showName(QLineEdit *field, const QString &name)
{
    const bool wasBlocked = field->blockSignals(true);
    field->setText(name);
    field->setCursorPosition(0);
    field->blockSignals(wasBlocked);
}

void BankPresetTable::refreshBankName()
{
    std::optional<BankData> bank;
    if (m_dataFromDevice != nullptr)
        bank = m_dataFromDevice->bankCopy(m_bankNumber);
    if (!bank)
        return;
    const QString name = QString::fromStdString(bank->name);
    for (QLineEdit *field : qAsConst(m_bankNameFields))
        showName(field, name);
}

void BankPresetTable::refreshPresetNames()
{
    if (m_dataFromDevice == nullptr)
        return;
    for (int p = 0; p < m_presetNameFields.size(); ++p) {
        const std::optional<PresetData> preset = m_dataFromDevice->presetCopy(m_bankNumber, p);
        if (!preset)
            continue;
        showName(m_presetNameFields[p], QString::fromStdString(preset->name));
    }
}

void BankPresetTable::bankNameEdited(QObject *sender,
                                     const std::function<void(QString *, int *)> &send)
{
    auto *field = qobject_cast<QLineEdit *>(sender);
    if (field == nullptr || !m_bankNameFields.contains(field))
        return;
    if (m_dataFromDevice == nullptr) {
        field->clear();
        return;
    }
    const std::optional<BankData> bank = m_dataFromDevice->bankCopy(m_bankNumber);
    if (!bank)
        return;
    const QString cached = QString::fromStdString(bank->name);
    // The field never holds control characters, so a cached name with some in it must be
    // compared as the field shows it, or merely leaving the field would rename the bank.
    if (field->text() == NameValidator::cleaned(cached))
        return;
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
    const int p = m_presetNameFields.indexOf(qobject_cast<QLineEdit *>(sender));
    if (p < 0)
        return;
    QLineEdit *field = m_presetNameFields[p];
    const std::optional<PresetData> preset = m_dataFromDevice->presetCopy(m_bankNumber, p);
    if (!preset)
        return;
    const QString cached = QString::fromStdString(preset->name);
    if (field->text() == NameValidator::cleaned(cached))
        return;
    send(new QString(field->text()), new int(m_bankNumber), new int(p));
    field->setText(cached);
}

std::optional<QString> BankPresetTable::footswitchColorName(int footswitchType)
{
    // Converting a number outside the enumeration's values would be undefined.
    if (footswitchType < 0 || footswitchType > 3)
        return std::nullopt;
    const auto found = DataFromDevice::footswitchColors.find(FootswitchType(footswitchType));
    if (found == DataFromDevice::footswitchColors.end())
        return std::nullopt;
    return found.value().name();
}

void BankPresetTable::recolorByFootswitchType(QWidget *widget, int footswitchType)
{
    if (!footswitchColorName(footswitchType) || shownFootswitchType(widget) == footswitchType)
        return;
    widget->setProperty(footswitchProperty, footswitchType);
    if (!widget->testAttribute(Qt::WA_WState_Polished))
        return;
    // Selectors are matched when a widget is polished; nothing is parsed again.
    QStyle *style = widget->style();
    style->unpolish(widget);
    style->polish(widget);
    widget->update();
}

int BankPresetTable::shownFootswitchType(const QWidget *widget)
{
    bool known = false;
    const int type = widget->property(footswitchProperty).toInt(&known);
    return known ? type : -1;
}

QComboBox *BankPresetTable::newComboBox(QTableWidget *table)
{
    auto *comboBox = new QComboBox(table->viewport());
    EditorStyle::markListStyledByAncestor(comboBox);
    return comboBox;
}

void BankPresetTable::setIndexQuietly(QComboBox *comboBox, int index)
{
    const bool wasBlocked = comboBox->blockSignals(true);
    comboBox->setCurrentIndex(index);
    comboBox->blockSignals(wasBlocked);
}

QStringList BankPresetTable::numberItems(int first, int last)
{
    QStringList items;
    for (int n = first; n <= last; ++n)
        items.append(QString::number(n));
    return items;
}

bool BankPresetTable::allowsState(int footswitchType, int index, int modifierType)
{
    if (index == 0 || index == 1)
        return footswitchType == 0 || footswitchType == modifierType;
    if (index == 2 || index == 3)
        return footswitchType == modifierType;
    return false;
}
