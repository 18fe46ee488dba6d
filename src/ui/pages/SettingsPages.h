#pragma once

#include <optional>
#include <vector>

class DataFromDevice;
class DeviceController;
class MainWindow;
class QComboBox;

namespace Ui {
class MainWindow;
}

// The four global settings pages of the window (SETTINGS, MIDI IN, EXPRESSION PEDAL, SWITCH OUT),
// driven by one table: per combo box its items, the rule between index and value, where a fill
// finds the value, and for a choice the window's handler, the window's change signal and the
// controller slot of the same name. The window keeps its fixed handlers and fill slots and
// forwards them here; the change signals stay the window's.
class SettingsPages
{
public:
    // Fills every list, shows no entry anywhere, and connects each box that sends to its handler
    // on `window`.
    SettingsPages(Ui::MainWindow &ui, MainWindow *window);
    ~SettingsPages();

    SettingsPages(const SettingsPages &) = delete;
    SettingsPages &operator=(const SettingsPages &) = delete;

    // Connects the window's change signals to the controller slots of the same names.
    void connectTo(DeviceController *controller);
    void setDataFromDevice(const DataFromDevice *model) { m_model = model; }

    // The handler of `comboBox` ran: sends the value of `index` through the box's change signal.
    void choose(QComboBox *comboBox, int index);

    // Each shows its page's record from the model; a page whose record was never read keeps
    // what it shows.
    void fillSettings();
    void fillMidiIn();
    void fillExpressionPedal();
    void fillSwitchOut();
    // All four pages again, after a choice that went nowhere or did not go through.
    void refill();
    // Relists the MIDI device names of the EXPRESSION PEDAL page and the controllers of the
    // chosen device, keeping both choices.
    void fillMidiDeviceNames();

private:
    struct Row;

    template <typename Record>
    void show(const std::optional<Record> &record);
    void rebuildControllerNames(int midiDeviceIndex);

    Ui::MainWindow &m_ui;
    MainWindow *m_window;
    const DataFromDevice *m_model = nullptr;
    std::vector<Row> m_rows;
};
