/*
 * Lets one setting and one of its values be picked for a group of presets, showing at once which
 * presets refuse it. Data runs one way: a new setting goes through fillValues(), which refills the
 * value box, and then showPresets(), which rewrites the table's last column, the colours, the
 * reason and the SET button. A new value needs only showPresets(). The two combo boxes hold the
 * current choice, and shownSetting() reads it back from them. The presets are the window's own
 * copy and are not changed here; the caller takes the result from chosen().
 */
#include "ui/dialogs/BatchEditWindow.h"
#include "ui_BatchEditWindow.h"

#include "control/DataFromDevice.h"
#include "ui/look/EditorLook.h"

#include <QHeaderView>
#include <QTableWidgetItem>

namespace {

// These number the table's columns and also index the widths, headers and texts arrays in the
// constructor, so a new column needs an entry in each, and a higher setColumnCount().
enum Column
{
    Number,
    Name,
    Function,
    Value,
};

const QColor refusedColor(0xff, 0x8c, 0x8c);

} // namespace

BatchEditWindow::BatchEditWindow(int bank, QVector<QPair<int, PresetData>> presets,
                                 const PresetSetting &initial, QWidget *parent)
    : FramelessDialog(parent)
    , ui(new Ui::BatchEditWindow)
    , m_presets(std::move(presets))
    , m_settings(PresetSetting::every())
{
    ui->setupUi(this);
    setUpCloseButton(ui->pushButton_closeWindow);
    ui->label_caption->setFont(DataFromDevice::fontDeviceStatus);
    ui->label_caption->setText(
        QStringLiteral("SET ON %1 PRESETS OF BANK %2").arg(m_presets.size()).arg(bank));
    for (QComboBox *comboBox : {ui->comboBox_setting, ui->comboBox_value})
        comboBox->setStyleSheet(EditorLook::blackComboBoxStyle);

    QTableWidget *table = ui->tableWidget_presets;
    styleTable(table);
    table->setColumnCount(4);
    table->setRowCount(m_presets.size());
    const int widths[] = {40, 165, 225, 250};
    const char *const headers[] = {"P", "PRESET NAME", "FOOTSWITCH FUNCTION", ""};
    for (int column = Number; column <= Value; ++column) {
        auto *header = new QTableWidgetItem(headers[column]);
        header->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        table->setHorizontalHeaderItem(column, header);
        table->setColumnWidth(column, widths[column]);
    }
    showWholeRows(table);
    // Used only for its valueName(), which turns each record's footswitchType into text; its own
    // value of 0 plays no part.
    const PresetSetting function(PresetSetting::Kind::FootswitchFunction, 0, 0);
    for (int row = 0; row < m_presets.size(); ++row) {
        const PresetData &preset = m_presets[row].second;
        const QStringList texts = {QString::number(m_presets[row].first),
                                   QString::fromStdString(preset.name),
                                   function.valueName(preset.footswitchType), QString()};
        for (int column = Number; column <= Value; ++column) {
            auto *item = new QTableWidgetItem(texts[column]);
            item->setFlags(Qt::ItemIsEnabled);
            item->setForeground(Qt::white);
            table->setItem(row, column, item);
        }
    }

    {
        // setupUi() has already connected the slot, and the first addItem() moves the current
        // index from -1 to 0. Unblocked, that would fill the values from the first preset before
        // `initial` is looked at.
        const QSignalBlocker quiet(ui->comboBox_setting);
        for (const PresetSetting &setting : qAsConst(m_settings))
            ui->comboBox_setting->addItem(setting.name());
        // Stays at the first setting if `initial` matches none by kind and index.
        int index = 0;
        for (int i = 0; i < m_settings.size(); ++i)
            if (m_settings[i].kind() == initial.kind() && m_settings[i].index() == initial.index())
                index = i;
        ui->comboBox_setting->setCurrentIndex(index);
    }
    // Called by hand because the blocked signal did not do it; this also fills the last column,
    // left blank above.
    fillValues(m_settings[ui->comboBox_setting->currentIndex()].withValue(initial.value()));
    ui->pushButton_set->setDefault(true);
}

BatchEditWindow::~BatchEditWindow()
{
    delete ui;
}

PresetSetting BatchEditWindow::shownSetting() const
{
    // With no current item, value() gives a default-made setting instead of reading out of range;
    // SET checks isValid() for that reason.
    const PresetSetting setting = m_settings.value(ui->comboBox_setting->currentIndex());
    return setting.withValue(ui->comboBox_value->currentData().toInt());
}

void BatchEditWindow::fillValues(const PresetSetting &setting)
{
    {
        // Without this, clear() and the first addItem() would each run showPresets() on a
        // half-filled list.
        const QSignalBlocker quiet(ui->comboBox_value);
        ui->comboBox_value->clear();
        for (int value : setting.values())
            ui->comboBox_value->addItem(setting.valueName(value), value);
        // The number itself is stored as item data, so the lookup does not depend on the wording.
        // A value not offered for this setting falls back to the first one.
        const int index = ui->comboBox_value->findData(setting.value());
        ui->comboBox_value->setCurrentIndex(index >= 0 ? index : 0);
    }
    ui->tableWidget_presets->horizontalHeaderItem(Value)->setText(setting.name());
    showPresets();
}

// Each preset's value of the setting, and whether it can take the one chosen.
void BatchEditWindow::showPresets()
{
    const PresetSetting setting = shownSetting();
    for (int row = 0; row < m_presets.size(); ++row) {
        const PresetData &preset = m_presets[row].second;
        QTableWidget *table = ui->tableWidget_presets;
        // The column shows what the preset holds now, not the value chosen; the colour alone tells
        // whether it can take the new one.
        table->item(row, Value)->setText(setting.valueName(setting.valueIn(preset)));
        const QColor color = setting.allowedOn(preset) ? QColor(Qt::white) : refusedColor;
        for (int column = Number; column <= Value; ++column)
            table->item(row, column)->setForeground(color);
    }
    // One refusing preset is enough to turn SET off for the whole group.
    const QString refusal = setting.refusalOn(m_presets);
    ui->label_reason->setText(refusal);
    ui->pushButton_set->setEnabled(refusal.isEmpty());
}

void BatchEditWindow::on_comboBox_setting_currentIndexChanged(int index)
{
    // A combo box reports -1 when it has no current item.
    if (index < 0 || index >= m_settings.size())
        return;
    // The value the first preset holds, as a start.
    const PresetSetting setting = m_settings[index];
    // value(0) yields an empty record if there are no presets, where an index would run past the
    // end.
    fillValues(setting.withValue(setting.valueIn(m_presets.value(0).second)));
}

void BatchEditWindow::on_comboBox_value_currentIndexChanged(int)
{
    showPresets();
}

void BatchEditWindow::on_pushButton_set_clicked()
{
    const PresetSetting setting = shownSetting();
    // The same test that governs the button, made again here, so m_chosen only ever holds a valid
    // setting that was not refused.
    if (!setting.isValid() || !setting.refusalOn(m_presets).isEmpty())
        return;
    m_chosen = setting;
    accept();
}

void BatchEditWindow::on_pushButton_cancel_clicked()
{
    reject();
}
