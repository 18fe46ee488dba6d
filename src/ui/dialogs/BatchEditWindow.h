#pragma once

#include "control/jobs/PresetSetting.h"
#include "device/PresetData.h"
#include "ui/dialogs/FramelessDialog.h"

#include <QPair>
#include <QVector>

#include <optional>

namespace Ui {
class BatchEditWindow;
}

// Sets one value of one setting on several presets of a bank at once: the presets with their
// footswitch functions and what each holds of the chosen setting, the setting and the value. A
// value that some of them cannot take (TOGGLE on a loop of a plain preset) is refused on the
// spot, with the reason and those presets marked, and SET stays off.
class BatchEditWindow : public FramelessDialog
{
    Q_OBJECT

public:
    // `presets`: preset number and record; `initial` the setting and value chosen first.
    BatchEditWindow(int bank, QVector<QPair<int, PresetData>> presets, const PresetSetting &initial,
                    QWidget *parent = nullptr);
    ~BatchEditWindow() override;

    // The setting and value, once SET was pressed.
    std::optional<PresetSetting> chosen() const { return m_chosen; }
    // What the window would set now.
    PresetSetting shownSetting() const;

private slots:
    void on_comboBox_setting_currentIndexChanged(int index);
    void on_comboBox_value_currentIndexChanged(int index);
    void on_pushButton_set_clicked();
    void on_pushButton_cancel_clicked();

private:
    void fillValues(const PresetSetting &setting);
    void showPresets();

    Ui::BatchEditWindow *ui;
    QVector<QPair<int, PresetData>> m_presets;
    QVector<PresetSetting> m_settings;
    std::optional<PresetSetting> m_chosen;
};
