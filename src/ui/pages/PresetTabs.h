#pragma once

class DeviceController;
class MainWindow;
class TabFootswitchFunction;
class TabLoops;
class TabMidi;
class TabMidiDevices;
class TabSwitch;
class TabWahPads;

namespace Ui {
class MainWindow;
}

// The window's six preset tabs, each driving its table of the form (whose header gets the table
// font). Created with the form and wired once the controller exists; to be destroyed while the
// tables still exist.
class PresetTabs
{
public:
    explicit PresetTabs(Ui::MainWindow &ui);
    ~PresetTabs();

    PresetTabs(const PresetTabs &) = delete;
    PresetTabs &operator=(const PresetTabs &) = delete;

    // Each tab takes the model from the window's `connected` and talks to `controller`. The
    // tabs are wired in this order: loops, switch, wah pads, MIDI, footswitch function (last of
    // the bank pages, so it is the last receiver of every bank answer and may release the bank
    // number), MIDI devices.
    void connectTo(MainWindow *window, DeviceController *controller);

    // The unit was lost: until the next model, no page sends an edit.
    void deviceDisconnected();
    // Every bank page shows its records again, undoing any choice the unit did not take.
    void refreshShownBanks();

private:
    template <class Tab>
    void connectBankTab(Tab *tab, MainWindow *window, DeviceController *controller);

    TabFootswitchFunction *tabFootswitchFunction;
    TabLoops *tabLoops;
    TabSwitch *tabSwitch;
    TabMidi *tabMidi;
    TabMidiDevices *tabMidiDevices;
    TabWahPads *tabWahPads;
};
