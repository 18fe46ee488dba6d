#include "ui/pages/PresetTabs.h"
#include "ui_MainWindow.h"

#include "control/DataFromDevice.h"
#include "control/DeviceController.h"
#include "ui/MainWindow.h"
#include "ui/tabs/TabFootswitchFunction.h"
#include "ui/tabs/TabLoops.h"
#include "ui/tabs/TabMidi.h"
#include "ui/tabs/TabMidiDevices.h"
#include "ui/tabs/TabSwitch.h"
#include "ui/tabs/TabWahPads.h"

#include <QHeaderView>
#include <QTableWidget>

PresetTabs::PresetTabs(Ui::MainWindow &ui)
    : tabFootswitchFunction(new TabFootswitchFunction(ui.tableWidget_footswitchFunction))
    , tabLoops(new TabLoops(ui.tableWidget_loops))
    , tabSwitch(new TabSwitch(ui.tableWidget_switch))
    , tabMidi(new TabMidi(ui.tableWidget_midi))
    , tabMidiDevices(new TabMidiDevices(ui.tableWidget_midiDevices))
    , tabWahPads(new TabWahPads(ui.tableWidget_wahPads))
{
    for (QTableWidget *table :
         {ui.tableWidget_footswitchFunction, ui.tableWidget_loops, ui.tableWidget_switch,
          ui.tableWidget_midi, ui.tableWidget_wahPads, ui.tableWidget_midiDevices}) {
        // On the viewport as well, which paints the captions: styled by its table's sheet from
        // the form on, it no longer takes the font of its header, and showed the captions in
        // the default font until something polished the window again (as giving it its window
        // flags does).
        table->horizontalHeader()->setFont(DataFromDevice::fontTableHeader);
        table->horizontalHeader()->viewport()->setFont(DataFromDevice::fontTableHeader);
    }
    // The tables themselves take the focus on the way to their cells.
    ui.tableWidget_footswitchFunction->setAccessibleName("FOOTSWITCH FUNCTION TABLE");
    ui.tableWidget_loops->setAccessibleName("LOOPS TABLE");
    ui.tableWidget_switch->setAccessibleName("SWITCH TABLE");
    ui.tableWidget_midi->setAccessibleName("MIDI TABLE");
    ui.tableWidget_wahPads->setAccessibleName("WAH PAD TABLE");
    ui.tableWidget_midiDevices->setAccessibleName("MIDI DEVICES TABLE");
}

PresetTabs::~PresetTabs()
{
    delete tabFootswitchFunction;
    delete tabLoops;
    delete tabSwitch;
    delete tabWahPads;
    delete tabMidi;
    delete tabMidiDevices;
}

void PresetTabs::deviceDisconnected()
{
    tabFootswitchFunction->deviceDisconnected();
    tabLoops->deviceDisconnected();
    tabSwitch->deviceDisconnected();
    tabMidi->deviceDisconnected();
    tabWahPads->deviceDisconnected();
}

void PresetTabs::refreshShownBanks()
{
    tabFootswitchFunction->refreshShownBank();
    tabLoops->refreshShownBank();
    tabSwitch->refreshShownBank();
    tabMidi->refreshShownBank();
    tabWahPads->refreshShownBank();
}

// What every bank page shares: the bank it asks for and the answer, and the bank and preset
// names.
template <class Tab>
void PresetTabs::connectBankTab(Tab *tab, MainWindow *window, DeviceController *controller)
{
    DeviceController *c = controller;
    QObject::connect(tab, &Tab::getBankAndPresetData, c, &DeviceController::getBankAndPresetData);
    // A page asks for its bank when the user turns to another: the one kept fresh changes.
    QObject::connect(tab, &Tab::getBankAndPresetData, window, &MainWindow::keepPageInViewFresh);
    QObject::connect(c, &DeviceController::gotBankAndPresetData, tab, &Tab::gotBankAndPresetData);
    QObject::connect(tab, &Tab::changeBankNameSignal, c, &DeviceController::changeBankName);
    QObject::connect(tab, &Tab::changePresetNameSignal, c, &DeviceController::changePresetName);
}

void PresetTabs::connectTo(MainWindow *window, DeviceController *controller)
{
    using DC = DeviceController;
    DeviceController *c = controller;

    // The first page asks for its bank on every connection, before the MIDI page asks for the
    // device names: the bank is what the user waits for. The answer it takes last, as it
    // releases the bank number, so it is wired last below.
    QObject::connect(window, &MainWindow::connected, tabFootswitchFunction,
                     &TabFootswitchFunction::loadDataFromDevice);
    QObject::connect(window, &MainWindow::connected, tabLoops, &TabLoops::loadDataFromDevice);
    QObject::connect(window, &MainWindow::connected, tabSwitch, &TabSwitch::loadDataFromDevice);
    QObject::connect(window, &MainWindow::connected, tabWahPads, &TabWahPads::loadDataFromDevice);
    QObject::connect(window, &MainWindow::connected, tabMidi, &TabMidi::loadDataFromDevice);

    connectBankTab(tabLoops, window, c);
    QObject::connect(tabLoops, &TabLoops::changeBufferLoop, c, &DC::changeBufferLoop);
    QObject::connect(tabLoops, &TabLoops::changeLoopType, c, &DC::changeLoopType);

    connectBankTab(tabSwitch, window, c);
    QObject::connect(tabSwitch, &TabSwitch::changeSwitchType, c, &DC::changeSwitchType);

    connectBankTab(tabWahPads, window, c);
    QObject::connect(tabWahPads, &TabWahPads::changePresetNumberWahPad1, c,
                     &DC::changePresetNumberWahPad1);
    QObject::connect(tabWahPads, &TabWahPads::changePresetNumberWahPad2, c,
                     &DC::changePresetNumberWahPad2);
    QObject::connect(tabWahPads, &TabWahPads::changePresetWahPad1, c, &DC::changePresetWahPad1);
    QObject::connect(tabWahPads, &TabWahPads::changePresetWahPad2, c, &DC::changePresetWahPad2);

    connectBankTab(tabMidi, window, c);
    QObject::connect(tabMidi, &TabMidi::getMidiDevicesData, c, &DC::getMidiDevicesData);
    QObject::connect(tabMidi, &TabMidi::getExpressionPedalData, c, &DC::getExpressionPedalData);
    QObject::connect(tabMidi, &TabMidi::changeProgramChangeNumber, c,
                     &DC::changeProgramChangeNumber);
    QObject::connect(tabMidi, &TabMidi::changePresetExpressionPedal, c,
                     &DC::changePresetExpressionPedal);
    QObject::connect(tabMidi, &TabMidi::changeControlChangeData, c, &DC::changeControlChangeData);
    QObject::connect(c, &DC::gotMidiDevicesData, tabMidi, &TabMidi::gotMidiDevicesData);

    connectBankTab(tabFootswitchFunction, window, c);
    QObject::connect(tabFootswitchFunction, &TabFootswitchFunction::changeFootswitchFunctionSignal,
                     c, &DC::changeFootswitchFunction);

    // Not a bank page: one row per MIDI device.
    TabMidiDevices *devices = tabMidiDevices;
    QObject::connect(c, &DC::gotMidiDevicesData, devices, &TabMidiDevices::gotMidiDevicesData);
    QObject::connect(window, &MainWindow::connected, devices, &TabMidiDevices::loadDataFromDevice);
    QObject::connect(devices, &TabMidiDevices::changeMidiDeviceNameSignal, c,
                     &DC::changeMidiDeviceName);
    QObject::connect(devices, &TabMidiDevices::changeMidiDeviceChannelSignal, c,
                     &DC::changeMidiDeviceChannel);
    QObject::connect(devices, &TabMidiDevices::changeSendCCFirst, c, &DC::changeSendCCFirst);
    QObject::connect(devices, &TabMidiDevices::changeTapTempo, c, &DC::changeTapTempo);
    QObject::connect(devices, &TabMidiDevices::changeTapController, c, &DC::changeTapController);
    QObject::connect(devices, &TabMidiDevices::changeTapControllerValue, c,
                     &DC::changeTapControllerValue);
    QObject::connect(devices, &TabMidiDevices::changeNoteNumber, c, &DC::changeNoteNumber);
    QObject::connect(devices, &TabMidiDevices::changeNoteType, c, &DC::changeNoteType);
    QObject::connect(devices, &TabMidiDevices::controllersNamesOrNumberChanged, c,
                     &DC::controllersNamesOrNumberChanged);
}
