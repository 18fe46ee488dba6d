/*
 * Switches pages and tables by walking fixed lists of the form's widgets and comparing pointers,
 * so exactly the widget passed in is shown or lit and the rest of its list is hidden or dimmed.
 * The constructor copies those pointers out of the form, which must therefore be set up first and
 * outlive this object. Page buttons and pages are switched by separate calls, while a table and
 * its tab change together in one.
 */
#include "ui/look/PageSwitcher.h"
#include "ui_MainWindow.h"

#include "control/DataFromDevice.h"
#include "ui/look/VerticalCaption.h"

namespace {

QString tabStyle(const QString &background)
{
    return QStringLiteral("color: #ffffff;\nborder-radius: 8;\nborder-width: 0;\n"
                          "padding: 3px 5px 3px 5px;\nbackground-color: %1;")
        .arg(background);
}

} // namespace

PageSwitcher::PageSwitcher(Ui::MainWindow &ui)
    : m_ui(ui)
    // The chosen tab twice as light as the others, its white caption still at 5 : 1: at 82 on
    // 64 grey it could hardly be told from them.
    , m_selectedStyle(tabStyle(QStringLiteral("#6E6E70")))
    , m_unselectedStyle(tabStyle(QStringLiteral("#404042")))
    , m_pageButtons{ui.pushButton_presetsTab,    ui.pushButton_midiDevicesTab,
                    ui.pushButton_midiMidiIn,    ui.pushButton_settingsTab,
                    ui.pushButton_midiSwitchOut, ui.pushButton_midiExpressionPedal,
                    ui.pushButton_previewTab}
    , m_tableTabButtons{ui.pushButton_footswitchFunctionTab, ui.pushButton_loopsTab,
                        ui.pushButton_switchTab, ui.pushButton_midiTab, ui.pushButton_wahPads}
    , m_tables{ui.tableWidget_footswitchFunction, ui.tableWidget_loops, ui.tableWidget_switch,
               ui.tableWidget_midi, ui.tableWidget_wahPads}
{
    ui.pushButton_previewTab->hide();
    for (QPushButton *button : qAsConst(m_pageButtons))
        button->setFont(DataFromDevice::fontTabs);

    // The size is the picture's; the point is where the text starts once the painter is turned, so
    // {-159, 23} puts it 159 down and 23 across. A caption measuring 170 would not fit above that,
    // so its picture grows to 174 high and it starts at 172.
    VerticalCaption(QStringLiteral("FOOTSWITCH FUNCTION"), {36, 170}, {-159, 23})
        .setOn(ui.pushButton_footswitchFunctionTab);
    VerticalCaption(QStringLiteral("LOOPS"), {41, 70}, {-54, 23}).setOn(ui.pushButton_loopsTab);
    VerticalCaption(QStringLiteral("SWITCH"), {41, 78}, {-61, 23}).setOn(ui.pushButton_switchTab);
    VerticalCaption(QStringLiteral("MIDI"), {41, 60}, {-43, 23}).setOn(ui.pushButton_midiTab);
    VerticalCaption(QStringLiteral("WAH PAD"), {41, 60}, {-59, 23}).setOn(ui.pushButton_wahPads);
    for (QPushButton *button : qAsConst(m_tableTabButtons))
        button->setStyleSheet(m_unselectedStyle);
    // Colours the tab only: no table is shown or hidden until showTable is called.
    ui.pushButton_footswitchFunctionTab->setStyleSheet(m_selectedStyle);
}

void PageSwitcher::choosePageButton(QPushButton *chosen)
{
    for (QPushButton *button : qAsConst(m_pageButtons))
        button->setStyleSheet(button == chosen ? m_selectedStyle : m_unselectedStyle);
}

// A page outside this list, or null, leaves all seven hidden.
void PageSwitcher::showPage(QWidget *page)
{
    QWidget *const pages[] = {m_ui.widget_presets,  m_ui.widget_settings,
                              m_ui.widget_preview,  m_ui.tableWidget_midiDevices,
                              m_ui.widget_midiIn,   m_ui.widget_expressionPedal,
                              m_ui.widget_switchOut};
    for (QWidget *candidate : pages)
        candidate->setVisible(candidate == page);
}

// The caller must pass a tab and table that belong together, as the two are matched separately.
void PageSwitcher::showTable(QPushButton *tabButton, QWidget *table)
{
    for (QWidget *candidate : qAsConst(m_tables))
        candidate->setVisible(candidate == table);
    for (QPushButton *button : qAsConst(m_tableTabButtons))
        button->setStyleSheet(button == tabButton ? m_selectedStyle : m_unselectedStyle);
}
