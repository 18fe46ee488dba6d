#pragma once

#include "device/PresetData.h"
#include "ui/dialogs/FramelessDialog.h"

#include <QString>
#include <QStringList>

class DataFromDevice;

namespace Ui {
class PresetComparisonWindow;
}

// Two presets side by side, every setting on a row of its own and named as the pages name it
// ("S - SWITCH MODIFIER", a controller by its name), the rows that differ marked and counted;
// ONLY DIFFERENCES hides the others.
class PresetComparisonWindow : public FramelessDialog
{
    Q_OBJECT

public:
    struct Side
    {
        QString title; // "BANK 2 PRESET 3"
        PresetData preset;
    };

    // The MIDI devices' and controllers' names come from `model` (which may be null) as it
    // holds them now.
    PresetComparisonWindow(const Side &left, const Side &right, const DataFromDevice *model,
                           QWidget *parent = nullptr);
    ~PresetComparisonWindow() override;

    // The rows that differ, each "SETTING: LEFT | RIGHT".
    QStringList differences() const;

private slots:
    void on_pushButton_onlyDifferences_toggled(bool only);
    void on_pushButton_close_clicked();

private:
    Ui::PresetComparisonWindow *ui;
    QVector<bool> m_differs;
};
