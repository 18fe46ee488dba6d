/*
 * Drives a DeviceController against a simulated unit and compares three views of the outcome: the
 * signals emitted, the state the unit reports and the content of the shared model. Most tests
 * connect a ControllerRig, post requests to its worker thread, wait in sync() and only then look
 * at the spies, the model and the unit. States are flattened to ConfigLines, key and value texts,
 * so that a whole state can be compared and an unexpected side effect shows up. One table of write
 * requests serves three tests, and the tests that use a unit for it share one rig across their
 * rows, which is why counts are taken relative to the start of a row.
 */
#include "ConfigLines.h"
#include "ControllerRig.h"
#include "GuardedFifo.h"
#include "control/files/SetupFile.h"
#include "control/files/SetupPiece.h"
#include "control/jobs/SnapshotStore.h"
#include "control/jobs/UnitJob.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

// Runs on the worker thread; `model` is the one `found` handed out (or none).
using Request = std::function<void(DeviceController *controller, const DataFromDevice *model)>;
// QTest stores the cells of a data table as QVariants, so a type used in addColumn and QFETCH has
// to be declared as a metatype.
Q_DECLARE_METATYPE(Request)
Q_DECLARE_METATYPE(ConfigLines)

// What must be in the model before a request can change it.
enum class Read
{
    // Stands for the bank with index 5, the one the bank and preset rows write to.
    Bank5,
    MidiDevices,
    Settings,
    MidiIn,
    ExpressionPedal,
    SwitchOut,
};
// This has to stand at global scope, outside the anonymous namespace below, because the macro
// specialises a Qt template.
Q_DECLARE_METATYPE(Read)

namespace {

// Only a hang guard: a sync returns as soon as the worker has caught up. Under the sanitizers on a
// busy machine each exchange's port lock file waits on the disk, so a bank read can take seconds.
const int requestWaitMs = 30000;
// Longer than the proxy's 2000 ms receive time-out.
const int silentUnitWaitMs = 4000;

// Only queues the read on the worker thread and returns at once. The caller must call sync()
// before it looks at the model or the spies.
void readInto(ControllerRig &rig, Read read)
{
    // The enum is captured by value, because the lambda may run after this function has returned.
    rig.post([read](DeviceController *c) {
        switch (read) {
        case Read::Bank5:
            // The controller's requests take their numbers as heap pointers, and nothing in this
            // function deletes them. A result signal can carry the same pointer back, so a stack
            // address would not do.
            c->getBankAndPresetData(new int(5));
            break;
        case Read::MidiDevices:
            c->getMidiDevicesData();
            break;
        case Read::Settings:
            c->getSettings();
            break;
        case Read::MidiIn:
            c->getMidiIn();
            break;
        case Read::ExpressionPedal:
            c->getExpressionPedal();
            break;
        case Read::SwitchOut:
            c->getSwitchOut();
            break;
        }
    });
}

// Builds the expected state from key and value pairs. Numbers and booleans are written as text,
// such as "77" or "true", because that is how the flattened states are compared.
ConfigLines lines(std::initializer_list<std::pair<QString, QString>> entries)
{
    ConfigLines result;
    for (const auto &entry : entries)
        result.insert(entry.first, entry.second);
    return result;
}

// Prefixes a member of preset 2 in bank 5: "loops[3]" becomes "banks[5].presets[2].loops[3]". Both
// indices count from 0 and match the numbers the requests pass.
QString presetKey(const char *member)
{
    return QStringLiteral("banks[5].presets[2].") + QLatin1String(member);
}

// Prefixes a member of the last MIDI device. Slot 9 belongs to device number 10, so the requests
// for these keys pass 10.
QString deviceKey(const char *member)
{
    return QStringLiteral("midiDevices[9].") + QLatin1String(member);
}

// Twenty controller entries as the controller list window sends them: the
// device's present list with slot 3 renamed and renumbered.
Request renameController3()
{
    // The request is sent as a full list, so the entries that should stay as they are have to be
    // filled from the model. That happens when the lambda runs on the worker, after the read has
    // stored the device, and not when the table is built.
    return [](DeviceController *c, const DataFromDevice *model) {
        auto *names = new QVector<QString *>;
        auto *numbers = new QVector<int *>;
        // The model is null when the request runs without a unit, and the device is absent when it
        // was never read. Both end in an empty optional, and the list is then filled from default
        // controllers.
        const std::optional<MidiDevice> device =
            model ? model->midiDeviceCopy(10) : std::optional<MidiDevice>();
        // Index 2 is the third slot and gets the name WAH and number 11; the other 19 entries
        // repeat what the device holds, so only two lines of the state should differ afterwards.
        for (int k = 0; k < 20; ++k) {
            const Controller present = device ? device->controllers[std::size_t(k)] : Controller();
            names->append(
                new QString(k == 2 ? QStringLiteral("WAH") : QString::fromStdString(present.name)));
            numbers->append(new int(k == 2 ? 11 : present.number));
        }
        c->controllersNamesOrNumberChanged(new int(10), names, numbers);
    };
}

// Creates a file of exactly the given size and returns its path in UTF-8, or an empty array if the
// file cannot be opened. Size 0 gives an existing but empty file.
QByteArray writeFile(const QTemporaryDir &dir, const QString &name, qint64 size)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QByteArray();
    // The content starts 7, 38, 69 and stays below 251. As 31 and 251 share no factor, the
    // sequence repeats only after 251 bytes.
    QByteArray bytes(int(size), '\0');
    for (qint64 i = 0; i < size; ++i)
        bytes[int(i)] = char((i * 31 + 7) % 251);
    file.write(bytes);
    return path.toUtf8();
}

} // namespace

// The controller against a simulated unit, from the editor's side: the
// requests it is sent, the signals it answers with, what the unit then holds
// and what the shared model holds.
class TestDeviceController : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this after each row of a table as well as after each plain test, so it decides
    // whether a rig survives to the next row.
    void cleanup();
    // A rig shared by a table outlives cleanup(), so a run that ends with such a table releases it
    // here.
    void cleanupTestCase() { rig.reset(); }

    void writeChangesOneFieldOnBothSides_data();
    void writeChangesOneFieldOnBothSides();
    // The tests without a record and without a unit run the same requests as the write test. They
    // share its columns and fetch only those they need.
    void writeWithoutRecordDoesNothing_data() { writeChangesOneFieldOnBothSides_data(); }
    void writeWithoutRecordDoesNothing();
    void everyRequestWithoutUnitIsNotConnected_data() { writeChangesOneFieldOnBothSides_data(); }
    void everyRequestWithoutUnitIsNotConnected();

    void searchFillsDeviceInfo();
    void bankReadStoresBankAndTenPresets();
    void readsStoreWhatTheUnitHolds_data();
    void readsStoreWhatTheUnitHolds();
    void singleValueReadsPassThePresetNumberBack();

    void indexOutsideRecord_data();
    void indexOutsideRecord();
    void failuresBecomeErrorMessages_data();
    void failuresBecomeErrorMessages();
    void failedBankReadKeepsWhatWasRead();
    void malformedReplyIsCommunicationError();

    void firmware_data();
    void firmware();
    void firmwareBackupComesFirst_data();
    void firmwareBackupComesFirst();

    void signalsWithoutReceiverAllocateNothing();

private:
    // Replaces the current rig with a fresh unit and controller for one test. Clearing the owner
    // marks the rig as not shared, so cleanup() drops it afterwards. The name hides
    // QObject::connect inside this class.
    bool connect(QStringList unitArgs = {})
    {
        rigOwner.clear();
        rig = std::make_unique<ControllerRig>(unitArgs);
        return rig->connectToUnit();
    }
    // The rows of one table share a unit and a controller: each row compares
    // with the state it found, and touches fields no other row touches.
    bool connectOncePerTable()
    {
        // The function name is the same for all rows of a table, so it identifies the table that
        // owns the rig.
        const QByteArray function = QTest::currentTestFunction();
        // The rig is checked as well as the name, because cleanup() drops it after a failed row
        // but leaves the owner set. The next row then starts a new unit instead of using a null
        // pointer.
        if (rig && rigOwner == function)
            return true;
        const QString statePath = writeStartState();
        const bool connected = !statePath.isEmpty() && connect({"--state", statePath});
        // Must come after connect(), which clears the owner; set earlier, it would be lost and
        // cleanup() would end the shared rig after the first row.
        rigOwner = function;
        return connected;
    }
    QString writeStartState();

    // Null between tests unless a table shares it. A test has to go through one of the connect
    // methods, or build a rig itself, before it uses this.
    std::unique_ptr<ControllerRig> rig;
    // Name of the test function whose rows share the rig, or empty if the rig belongs to a single
    // test.
    QByteArray rigOwner;
    // Holds the state files handed to the simulated units. As a member it outlasts the single
    // tests, so a file stays in place while a shared unit runs.
    QTemporaryDir stateDir;
};

// The unit's factory state with the values the write rows start from set
// explicitly, so that every row changes something however the factory state
// is chosen.
QString TestDeviceController::writeStartState()
{
    // A new write row needs a start value here that differs from the one it writes: wahPad1Action
    // starts at 3 and its row writes 1, loops[3] starts at 2 and its row writes 3. The three
    // control changes let a shorter list show that surplus entries vanish, and the single program
    // change other than 255 sits at index 2, away from the index 4 that is written.
    const QList<QPair<QString, QJsonValue>> startValues = {
        {"banks[5].name", "BANK FIVE"},
        {"banks[5].wahPad1Action", 3},
        {"banks[5].wahPad1PresetNumber", 5},
        {"banks[5].wahPad2Action", 1},
        {"banks[5].wahPad2PresetNumber", 6},
        {presetKey("name"), "PRESET TWO"},
        {presetKey("footswitchType"), 0},
        {presetKey("bufferLoop"), 1},
        {presetKey("loops"), QJsonArray{1, 2, 1, 2, 1, 2}},
        {presetKey("switches"), QJsonArray{1, 1, 1, 1, 1, 1}},
        {presetKey("controlChanges"),
         QJsonArray{QJsonObject{{"midiDeviceNumber", 3}, {"controllerNumber", 17}, {"value", 108}},
                    QJsonObject{{"midiDeviceNumber", 4}, {"controllerNumber", 18}, {"value", 121}},
                    QJsonObject{{"midiDeviceNumber", 8}, {"controllerNumber", 1}, {"value", 0}}}},
        {presetKey("programChangeNumbers"),
         QJsonArray{255, 255, 5, 255, 255, 255, 255, 255, 255, 255}},
        {presetKey("expressionPedal"), QJsonObject{{"midiDeviceNumber", 3},
                                                   {"controllerNumber", 13},
                                                   {"characteristic", 2},
                                                   {"toeUp", 20},
                                                   {"toeDown", 107}}},
        {deviceKey("name"), "TUNER"},
        {deviceKey("channel"), 255},
        {deviceKey("sendFirstCC"), true},
        {deviceKey("tapTempo"), 2},
        {deviceKey("controllers[2].name"), "TONE"},
        {deviceKey("controllers[2].number"), 103},
        {deviceKey("tapController"), 2},
        {deviceKey("tapControllerValue"), 110},
        {deviceKey("noteNumber"), 46},
        {deviceKey("noteType"), 2},
        {"settings.bankPresetChangeMode", 1},
        {"settings.recallUsersBankOnly", false},
        {"settings.oneTimeModeMidiSend", true},
        {"settings.wahPad1", 3},
        {"settings.wahPad2", 7},
        {"settings.clickProtection", 2},
        {"settings.loopsSplit", false},
        {"settings.keyboardType", 1},
        {"settings.presetChangeName", 2},
        {"midiIn.channel", 255},
        {"midiIn.pcFunction", 2},
        {"midiIn.ccFunction", 1},
        {"expressionPedal.characteristic", 2},
        {"expressionPedal.period", 3},
        {"expressionPedal.toeUp", 0},
        {"expressionPedal.toeDown", 127},
        {"expressionPedal.midiDeviceNumber", 2},
        {"expressionPedal.controllerNumber", 3},
        {"switchOut", QJsonArray{1, 2, 3, 1, 2, 3}},
    };
    // A short-lived unit supplies a complete state, so the list above has to name only the fields
    // that matter to the rows.
    SimulatorProcess factory;
    if (!factory.start())
        return QString();
    QJsonObject state = factory.readState();
    factory.stop();
    // A key the state does not have stops the setup with a warning. The empty path then makes
    // connectOncePerTable() fail before any unit is started with it.
    for (const auto &value : startValues) {
        if (!configLines::setInUnit(state, value.first, value.second)) {
            qWarning() << "no" << value.first << "in the unit's state";
            return QString();
        }
    }
    // Naming the file after the test function keeps the tables that share this setup from
    // overwriting each other's state.
    const QString path =
        stateDir.filePath(QString::fromLatin1(QTest::currentTestFunction()) + ".json");
    // The file object closes when the function returns, which flushes the data before the caller
    // starts a unit with this path.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(QJsonDocument(state).toJson(QJsonDocument::Compact));
    return path;
}

void TestDeviceController::cleanup()
{
    // A rig without an owner served one test and is finished. A shared one is dropped only after a
    // failure, since its unit or model may then be in a state the next rows do not expect.
    if (rigOwner.isEmpty() || QTest::currentTestFailed())
        rig.reset();
}

void TestDeviceController::writeChangesOneFieldOnBothSides_data()
{
    // Each row names the read that fills the model, the request to send, the signal that reports
    // success and the lines that should change on both sides.
    QTest::addColumn<Read>("read");
    QTest::addColumn<Request>("request");
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<ConfigLines>("expected");

    // The signal name serves as the key for rig->spy(), so it must match a signal the rig listens
    // to.
    const QByteArray bankResult = "gotBankAndPresetData";
    QTest::newRow("bank name") << Read::Bank5
                               << Request([](DeviceController *c, const DataFromDevice *) {
                                      // The new text comes first and the bank number second; both
                                      // are allocated for this one call, and the lambda allocates
                                      // them anew each time it runs.
                                      c->changeBankName(new QString("NEW BANK"), new int(5));
                                  })
                               << bankResult << lines({{"banks[5].name", "NEW BANK"}});
    QTest::newRow("preset name") << Read::Bank5
                                 << Request([](DeviceController *c, const DataFromDevice *) {
                                        // The accented letter takes two bytes in UTF-8, so this
                                        // row also shows that text beyond ASCII survives the way
                                        // to the unit and into the model.
                                        c->changePresetName(new QString("CAF\u00c9 LEAD"),
                                                            new int(5), new int(2));
                                    })
                                 << bankResult << lines({{presetKey("name"), "CAF\u00c9 LEAD"}});
    QTest::newRow("footswitch function")
        << Read::Bank5 << Request([](DeviceController *c, const DataFromDevice *) {
               // Enum values appear in the flattened state as their numbers, here 3, against the 0
               // set in the start state.
               c->changeFootswitchFunction(new FootswitchType(FOOTSWITCH_MIDI_MODIFIER), new int(5),
                                           new int(2));
           })
        << bankResult << lines({{presetKey("footswitchType"), "3"}});
    QTest::newRow("loop type") << Read::Bank5
                               << Request([](DeviceController *c, const DataFromDevice *) {
                                      // The last argument is the loop's index counted from 0: 3
                                      // addresses loops[3], the fourth of six.
                                      c->changeLoopType(new LoopType(LOOP_TOGGLE), new int(5),
                                                        new int(2), new int(3));
                                  })
                               << bankResult << lines({{presetKey("loops[3]"), "3"}});
    QTest::newRow("switch type") << Read::Bank5
                                 << Request([](DeviceController *c, const DataFromDevice *) {
                                        c->changeSwitchType(new SwitchType(SWITCH_OFF), new int(5),
                                                            new int(2), new int(4));
                                    })
                                 << bankResult << lines({{presetKey("switches[4]"), "2"}});
    QTest::newRow("buffer loop") << Read::Bank5
                                 << Request([](DeviceController *c, const DataFromDevice *) {
                                        c->changeBufferLoop(new LoopType(LOOP_OFF), new int(5),
                                                            new int(2));
                                    })
                                 << bankResult << lines({{presetKey("bufferLoop"), "2"}});
    QTest::newRow("program change number")
        << Read::Bank5 << Request([](DeviceController *c, const DataFromDevice *) {
               // The arguments are bank, preset, index and number. Index 4 starts at 255 and
               // becomes 77, while its neighbours must keep their values.
               c->changeProgramChangeNumber(new int(5), new int(2), new int(4), new int(77));
           })
        << bankResult << lines({{presetKey("programChangeNumbers[4]"), "77"}});
    QTest::newRow("preset expression pedal")
        << Read::Bank5 << Request([](DeviceController *c, const DataFromDevice *) {
               // The five values travel in one object, and none equals its start value, so a
               // mixed-up or dropped member shows as a wrong or missing line.
               c->changePresetExpressionPedal(
                   new int(5), new int(2),
                   new PresetExpressionPedal(7, 9, CHARACTERISTIC_SLOW_FAST, 11, 99));
           })
        << bankResult
        << lines({{presetKey("expressionPedal.midiDeviceNumber"), "7"},
                  {presetKey("expressionPedal.controllerNumber"), "9"},
                  {presetKey("expressionPedal.characteristic"), "3"},
                  {presetKey("expressionPedal.toeUp"), "11"},
                  {presetKey("expressionPedal.toeDown"), "99"}});
    // The entry with value 255 is sent, but neither side keeps it.
    QTest::newRow("control changes")
        << Read::Bank5 << Request([](DeviceController *c, const DataFromDevice *) {
               // The start state holds three entries and two of the new ones are kept. They close
               // ranks, so the one with value 254 ends up at index 1 although it is third in the
               // list, and the keys of index 2 must be gone from both sides.
               auto *list = new QVector<ControlChangeData *>{new ControlChangeData(1, 2, 64),
                                                             new ControlChangeData(3, 4, 255),
                                                             new ControlChangeData(5, 6, 254)};
               c->changeControlChangeData(new int(5), new int(2), list);
           })
        << bankResult
        << lines({{presetKey("controlChanges[0].midiDeviceNumber"), "1"},
                  {presetKey("controlChanges[0].controllerNumber"), "2"},
                  {presetKey("controlChanges[0].value"), "64"},
                  {presetKey("controlChanges[1].midiDeviceNumber"), "5"},
                  {presetKey("controlChanges[1].controllerNumber"), "6"},
                  {presetKey("controlChanges[1].value"), "254"},
                  {presetKey("controlChanges[2].midiDeviceNumber"), configLines::absent},
                  {presetKey("controlChanges[2].controllerNumber"), configLines::absent},
                  {presetKey("controlChanges[2].value"), configLines::absent}});
    QTest::newRow("wah pad 1 action")
        << Read::Bank5 << Request([](DeviceController *c, const DataFromDevice *) {
               c->changePresetWahPad1(new int(5), new WahPadAction(WAH_PAD_ADD));
           })
        << bankResult << lines({{"banks[5].wahPad1Action", "1"}});
    QTest::newRow("wah pad 2 action")
        << Read::Bank5 << Request([](DeviceController *c, const DataFromDevice *) {
               c->changePresetWahPad2(new int(5), new WahPadAction(WAH_PAD_TURN_LOOP_ON));
           })
        << bankResult << lines({{"banks[5].wahPad2Action", "2"}});
    QTest::newRow("wah pad 1 preset")
        << Read::Bank5 << Request([](DeviceController *c, const DataFromDevice *) {
               c->changePresetNumberWahPad1(new int(5), new int(8));
           })
        << bankResult << lines({{"banks[5].wahPad1PresetNumber", "8"}});
    QTest::newRow("wah pad 2 preset")
        << Read::Bank5 << Request([](DeviceController *c, const DataFromDevice *) {
               c->changePresetNumberWahPad2(new int(5), new int(9));
           })
        << bankResult << lines({{"banks[5].wahPad2PresetNumber", "9"}});

    // MIDI device 10 lives in the last slot of the model.
    const QByteArray midiResult = "gotMidiDevicesData";
    QTest::newRow("device name") << Read::MidiDevices
                                 << Request([](DeviceController *c, const DataFromDevice *) {
                                        // Device requests count from 1, unlike bank and preset
                                        // requests: 10 is the device, midiDevices[9] the key.
                                        c->changeMidiDeviceName(new QString("KEYS"), new int(10));
                                    })
                                 << midiResult << lines({{deviceKey("name"), "KEYS"}});
    QTest::newRow("device channel")
        << Read::MidiDevices << Request([](DeviceController *c, const DataFromDevice *) {
               c->changeMidiDeviceChannel(new int(12), new int(10));
           })
        << midiResult << lines({{deviceKey("channel"), "12"}});
    QTest::newRow("send CC first")
        << Read::MidiDevices << Request([](DeviceController *c, const DataFromDevice *) {
               // The start state has true here, and the flattened form of the new value is the
               // text "false".
               c->changeSendCCFirst(new bool(false), new int(10));
           })
        << midiResult << lines({{deviceKey("sendFirstCC"), "false"}});
    QTest::newRow("tap tempo") << Read::MidiDevices
                               << Request([](DeviceController *c, const DataFromDevice *) {
                                      c->changeTapTempo(new MidiDeviceTapTempo(TAP_TEMPO_NOTE),
                                                        new int(10));
                                  })
                               << midiResult << lines({{deviceKey("tapTempo"), "3"}});
    QTest::newRow("tap controller")
        << Read::MidiDevices << Request([](DeviceController *c, const DataFromDevice *) {
               c->changeTapController(new int(7), new int(10));
           })
        << midiResult << lines({{deviceKey("tapController"), "7"}});
    QTest::newRow("tap controller value")
        << Read::MidiDevices << Request([](DeviceController *c, const DataFromDevice *) {
               c->changeTapControllerValue(new int(100), new int(10));
           })
        << midiResult << lines({{deviceKey("tapControllerValue"), "100"}});
    QTest::newRow("note number") << Read::MidiDevices
                                 << Request([](DeviceController *c, const DataFromDevice *) {
                                        c->changeNoteNumber(new int(60), new int(10));
                                    })
                                 << midiResult << lines({{deviceKey("noteNumber"), "60"}});
    QTest::newRow("note type") << Read::MidiDevices
                               << Request([](DeviceController *c, const DataFromDevice *) {
                                      c->changeNoteType(new TapTempoNote(TAP_NOTE_TOGGLE),
                                                        new int(10));
                                  })
                               << midiResult << lines({{deviceKey("noteType"), "3"}});
    QTest::newRow("controller names and numbers")
        << Read::MidiDevices << renameController3() << midiResult
        << lines({{deviceKey("controllers[2].name"), "WAH"},
                  {deviceKey("controllers[2].number"), "11"}});

    const QByteArray settingsResult = "gotSettings";
    QTest::newRow("loops split") << Read::Settings
                                 << Request([](DeviceController *c, const DataFromDevice *) {
                                        // Settings exist once per unit, so these requests carry
                                        // just the new value and no index.
                                        c->changeLoopsSplit(new bool(true));
                                    })
                                 << settingsResult << lines({{"settings.loopsSplit", "true"}});
    QTest::newRow("keyboard type")
        << Read::Settings << Request([](DeviceController *c, const DataFromDevice *) {
               c->changeKeyboardType(new KeyboardType(KEYBOARD_AZERTY));
           })
        << settingsResult << lines({{"settings.keyboardType", "2"}});
    QTest::newRow("click protection")
        << Read::Settings << Request([](DeviceController *c, const DataFromDevice *) {
               c->changeClickProtection(new ClickProtection(CLICK_PROTECTION_HIGH));
           })
        << settingsResult << lines({{"settings.clickProtection", "3"}});
    QTest::newRow("one time MIDI send")
        << Read::Settings << Request([](DeviceController *c, const DataFromDevice *) {
               c->changeOneTimeMidiModeSend(new bool(false));
           })
        << settingsResult << lines({{"settings.oneTimeModeMidiSend", "false"}});
    QTest::newRow("recall user banks only")
        << Read::Settings << Request([](DeviceController *c, const DataFromDevice *) {
               c->changeRecallUserBanksOnly(new bool(true));
           })
        << settingsResult << lines({{"settings.recallUsersBankOnly", "true"}});
    QTest::newRow("bank preset change mode")
        << Read::Settings << Request([](DeviceController *c, const DataFromDevice *) {
               c->changeBankPresetChangeMode(new BankPresetChangeMode(CHANGE_MODE_INDIRECT));
           })
        << settingsResult << lines({{"settings.bankPresetChangeMode", "2"}});
    QTest::newRow("preset change name")
        << Read::Settings << Request([](DeviceController *c, const DataFromDevice *) {
               c->changePresetChangeName(new PresetChangeName(PRESET_CHANGE_NAME_ALWAYS));
           })
        << settingsResult << lines({{"settings.presetChangeName", "1"}});
    QTest::newRow("wah pad 1 loop")
        << Read::Settings << Request([](DeviceController *c, const DataFromDevice *) {
               c->changeWahPad1(new WahPadSetting(WAH_PAD_LOOP_5));
           })
        << settingsResult << lines({{"settings.wahPad1", "5"}});
    QTest::newRow("wah pad 2 loop")
        << Read::Settings << Request([](DeviceController *c, const DataFromDevice *) {
               c->changeWahPad2(new WahPadSetting(WAH_PAD_LOOP_1));
           })
        << settingsResult << lines({{"settings.wahPad2", "1"}});

    const QByteArray midiInResult = "gotMidiIn";
    QTest::newRow("MIDI in channel")
        << Read::MidiIn << Request([](DeviceController *c, const DataFromDevice *) {
               // The MIDI input has its own channel, separate from the channel of each MIDI
               // device; it starts at 255 and becomes 9.
               c->changeChannel(new int(9));
           })
        << midiInResult << lines({{"midiIn.channel", "9"}});
    QTest::newRow("MIDI in CC function")
        << Read::MidiIn << Request([](DeviceController *c, const DataFromDevice *) {
               c->changeCCFunction(new MidiInCCFunction(MIDI_IN_CC_NUMBER_BANK_VALUE_PRESET));
           })
        << midiInResult << lines({{"midiIn.ccFunction", "2"}});
    QTest::newRow("MIDI in PC function")
        << Read::MidiIn << Request([](DeviceController *c, const DataFromDevice *) {
               c->changePCFunction(new MidiInPCFunction(MIDI_IN_PC_BANK_AND_PRESET));
           })
        << midiInResult << lines({{"midiIn.pcFunction", "3"}});

    const QByteArray pedalResult = "gotExpressionPedal";
    QTest::newRow("pedal period") << Read::ExpressionPedal
                                  << Request([](DeviceController *c, const DataFromDevice *) {
                                         c->changePeriod(new ExpressionPedalPeriod(PERIOD_64_MS));
                                     })
                                  << pedalResult << lines({{"expressionPedal.period", "5"}});
    QTest::newRow("pedal characteristic")
        << Read::ExpressionPedal << Request([](DeviceController *c, const DataFromDevice *) {
               c->changeCharacteristic(new ExpressionPedalCharacteristic(CHARACTERISTIC_FAST_SLOW));
           })
        << pedalResult << lines({{"expressionPedal.characteristic", "1"}});
    QTest::newRow("pedal toe up") << Read::ExpressionPedal
                                  << Request([](DeviceController *c, const DataFromDevice *) {
                                         // These requests change the global pedal record, which is
                                         // separate from the pedal stored with each preset. Toe up
                                         // starts at 0 and becomes 20.
                                         c->changeToeUp(new int(20));
                                     })
                                  << pedalResult << lines({{"expressionPedal.toeUp", "20"}});
    QTest::newRow("pedal toe down")
        << Read::ExpressionPedal << Request([](DeviceController *c, const DataFromDevice *) {
               c->changeToeDown(new int(100));
           })
        << pedalResult << lines({{"expressionPedal.toeDown", "100"}});
    QTest::newRow("pedal MIDI device")
        << Read::ExpressionPedal << Request([](DeviceController *c, const DataFromDevice *) {
               c->changeMidiDeviceNumber(new int(4));
           })
        << pedalResult << lines({{"expressionPedal.midiDeviceNumber", "4"}});
    QTest::newRow("pedal controller")
        << Read::ExpressionPedal << Request([](DeviceController *c, const DataFromDevice *) {
               c->changeControllerNumber(new int(6));
           })
        << pedalResult << lines({{"expressionPedal.controllerNumber", "6"}});

    QTest::newRow("switch out 6") << Read::SwitchOut
                                  << Request([](DeviceController *c, const DataFromDevice *) {
                                         // Outputs count from 1 in the request and from 0 in the
                                         // state, so output 6 is switchOut[5], which goes from 3
                                         // to 1.
                                         c->changeSwitchOut(
                                             new SwitchOutSetting(SWITCH_OUT_LATCHING), new int(6));
                                     })
                                  << QByteArray("gotSwitchOut") << lines({{"switchOut[5]", "1"}});
}

void TestDeviceController::writeChangesOneFieldOnBothSides()
{
    QFETCH(Read, read);
    QFETCH(Request, request);
    QFETCH(QByteArray, result);
    QFETCH(ConfigLines, expected);
    QVERIFY(connectOncePerTable());
    // The read is repeated for each row although the rig is shared. It fills the model for a first
    // row and brings it level with the unit again for the later ones.
    readInto(*rig, read);
    QVERIFY(rig->sync(requestWaitMs));
    // An error here would come from the read, not from the request under test, so it is ruled out
    // before anything is measured.
    QCOMPARE(rig->onlyError(), QStringLiteral("<0 errors>"));
    const QJsonObject unitBefore = rig->unit().readState();
    const ConfigLines modelBefore = configLines::fromModel(*rig->model());
    // A row whose field already has the target value could pass without the request doing
    // anything, so such a row fails here.
    for (auto it = expected.begin(); it != expected.end(); ++it)
        QVERIFY2(modelBefore.value(it.key()) != it.value(), qPrintable("already " + it.key()));
    // The spy keeps the emissions of earlier rows and of this row's read. Only the difference to
    // this count belongs to the request.
    const int resultsBefore = rig->spy(result.constData()).count();

    const DataFromDevice *model = rig->model();
    // Both values are captured by copy, as the lambda runs on the worker. The model pointer is the
    // one the controller itself fills, so the request sees what the read has just stored.
    rig->post([request, model](DeviceController *c) { request(c, model); });
    QVERIFY(rig->sync(requestWaitMs));

    QCOMPARE(rig->onlyError(), QStringLiteral("<0 errors>"));
    QCOMPARE(rig->spy(result.constData()).count(), resultsBefore + 1);
    using configLines::text;
    // The full difference is compared, not only the expected keys, so a request that also alters a
    // neighbouring field on the unit fails.
    QCOMPARE(text(configLines::unitChanges(unitBefore, rig->unit().readState())), text(expected));
    // The same expectation is applied to the model, which shows that both sides changed alike
    // without a new read.
    QCOMPARE(text(configLines::changes(modelBefore, configLines::fromModel(*rig->model()))),
             text(expected));
}

void TestDeviceController::writeWithoutRecordDoesNothing()
{
    QFETCH(Request, request);
    // No row reads anything, so the model stays empty for every row.
    QVERIFY(connectOncePerTable());
    // Rows share the unit, but none of these requests may change it, so this snapshot should be
    // the same for the whole table.
    const QJsonObject unitBefore = rig->unit().readState();
    const ConfigLines modelBefore = configLines::fromModel(*rig->model());
    const int emissionsBefore = rig->emissionCount();

    const DataFromDevice *model = rig->model();
    rig->post([request, model](DeviceController *c) { request(c, model); });
    QVERIFY(rig->sync(requestWaitMs));

    // Only the status line hears of it: nothing to refresh, no step, no error.
    QCOMPARE(rig->emissionCount(), emissionsBefore + 1);
    // The enum is compared as an integer so that a failure prints its value.
    QCOMPARE(int(rig->lastReport().kind), int(StatusReport::Refused));
    // The text begins with a part that depends on the request, so only the common ending is
    // checked.
    QVERIFY2(rig->lastReport().text.endsWith("REFUSED: IT WAS NOT READ FROM THE UNIT YET"),
             qPrintable(rig->lastReport().text));
    using configLines::text;
    QCOMPARE(text(configLines::unitChanges(unitBefore, rig->unit().readState())), QStringList());
    QCOMPARE(text(configLines::fromModel(*rig->model())), text(modelBefore));
}

void TestDeviceController::everyRequestWithoutUnitIsNotConnected()
{
    QFETCH(Request, request);
    // Never searched, so there is no proxy; it runs on the test thread.
    DeviceController controller;
    QSignalSpy notConnected(&controller, &DeviceController::deviceNotConnected);
    QSignalSpy errors(&controller, &DeviceController::error);
    // The call is direct, so the signals have been counted by the time it returns and no wait is
    // needed. The null model is allowed because the one request that reads it checks for null.
    request(&controller, nullptr);
    QCOMPARE(notConnected.count(), 1);
    // A missing connection has its own signal and must not be reported as an error too.
    QCOMPARE(errors.count(), 0);
}

void TestDeviceController::searchFillsDeviceInfo()
{
    QVERIFY(connect());
    QCOMPARE(rig->spy("found").count(), 1);
    // The search emits nothing beyond the one found signal, so a progress or status signal added
    // to it would fail here.
    QCOMPARE(rig->emissionCount(), 1);
    const ConfigLines unit =
        configLines::under(configLines::fromUnit(rig->unit().readState()), "deviceInfo.");
    // Fixes the number of lines first, since two empty sets would also compare equal in the next
    // check.
    QCOMPARE(unit.size(), 6);
    // The whole model is compared with the device information alone, which shows that a search
    // reads no banks, settings or other records.
    QCOMPARE(configLines::text(configLines::fromModel(*rig->model())), configLines::text(unit));
}

void TestDeviceController::bankReadStoresBankAndTenPresets()
{
    QVERIFY(connect());
    // The pointer is kept because the result signal must carry this very pointer back, not just an
    // equal number.
    int *bank = new int(98); // its name is multi-byte UTF-8
    rig->post([bank](DeviceController *c) { c->getBankAndPresetData(bank); });
    QVERIFY(rig->sync(requestWaitMs));

    QCOMPARE(rig->onlyError(), QStringLiteral("<0 errors>"));
    QSignalSpy &result = rig->spy("gotBankAndPresetData");
    QCOMPARE(result.count(), 1);
    QCOMPARE(result.at(0).at(0).value<int *>(), bank);
    // The pointer is read after the signal went out, so it has to be still allocated and unchanged
    // at this point.
    QCOMPARE(*bank, 98);

    const ConfigLines unitBank =
        configLines::under(configLines::fromUnit(rig->unit().readState()), "banks[98].");
    const ConfigLines model = configLines::fromModel(*rig->model());
    // This covers the bank's own fields together with those of its presets, as the keys of both
    // start with the bank prefix.
    QCOMPARE(configLines::text(configLines::under(model, "banks[98].")),
             configLines::text(unitBank));
    // The model may hold the lines of this bank and the six of the device information and nothing
    // more, so a read that touched another bank would show in the total.
    QCOMPARE(model.size(), unitBank.size() + 6); // and the device information
    QCOMPARE(QString::fromStdString(rig->model()->bankCopy(98)->name), QStringLiteral("CAF\u00c9"));
}

void TestDeviceController::readsStoreWhatTheUnitHolds_data()
{
    QTest::addColumn<Read>("read");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QByteArray>("result");
    // The number of lines the model must hold under the prefix after the read.
    QTest::addColumn<int>("lineCount");

    // Ten devices with 48 lines each: 8 single fields such as name, channel and tap tempo, plus 20
    // controllers with a name and a number.
    QTest::newRow("MIDI devices") << Read::MidiDevices << "midiDevices["
                                  << QByteArray("gotMidiDevicesData") << 10 * 48;
    // The nine lines are the nine settings for which the write table has a row.
    QTest::newRow("settings") << Read::Settings << "settings." << QByteArray("gotSettings") << 9;
    QTest::newRow("MIDI in") << Read::MidiIn << "midiIn." << QByteArray("gotMidiIn") << 3;
    QTest::newRow("expression pedal")
        << Read::ExpressionPedal << "expressionPedal." << QByteArray("gotExpressionPedal") << 9;
    // One line for each of the six outputs; the prefix ends in a bracket because this record is a
    // plain array.
    QTest::newRow("switch out") << Read::SwitchOut << "switchOut[" << QByteArray("gotSwitchOut")
                                << 6;
}

void TestDeviceController::readsStoreWhatTheUnitHolds()
{
    QFETCH(Read, read);
    QFETCH(QString, prefix);
    QFETCH(QByteArray, result);
    QFETCH(int, lineCount);
    QVERIFY(connect());
    // Each row has its own unit here, so the result signal can be expected exactly once.
    readInto(*rig, read);
    QVERIFY(rig->sync(requestWaitMs));

    QCOMPARE(rig->onlyError(), QStringLiteral("<0 errors>"));
    QCOMPARE(rig->spy(result.constData()).count(), 1);
    const ConfigLines model = configLines::under(configLines::fromModel(*rig->model()), prefix);
    ConfigLines unit = configLines::under(configLines::fromUnit(rig->unit().readState()), prefix);
    // The unit keeps a few values that no command reads.
    for (auto it = unit.begin(); it != unit.end();)
        it = model.contains(it.key()) ? std::next(it) : unit.erase(it);
    // The unit's lines were just cut down to the keys the model has, so a model with missing
    // fields would still match. The fixed count catches that.
    QCOMPARE(model.size(), lineCount);
    QCOMPARE(configLines::text(model), configLines::text(unit));
}

void TestDeviceController::singleValueReadsPassThePresetNumberBack()
{
    QVERIFY(connect());
    // The two preset numbers are kept as pointers and differ in value, so that a swap between the
    // two results would be noticed.
    int *namePreset = new int(2);
    int *typePreset = new int(3);
    // The three requests run one after the other in a single job, and the one sync() below waits
    // for all of them.
    rig->post([namePreset, typePreset](DeviceController *c) {
        c->getBankName(new int(5));
        c->getPresetName(new int(5), namePreset);
        c->getFootswitchFunction(new int(5), typePreset);
    });
    QVERIFY(rig->sync(requestWaitMs));

    const ConfigLines unit = configLines::fromUnit(rig->unit().readState());
    QCOMPARE(rig->onlyError(), QStringLiteral("<0 errors>"));
    QCOMPARE(rig->spy("gotBankName").count(), 1);
    // The first argument of the signal is a pointer to the text, so it is dereferenced before the
    // comparison with the unit's value.
    QCOMPARE(*rig->spy("gotBankName").at(0).at(0).value<QString *>(), unit["banks[5].name"]);
    QCOMPARE(rig->spy("gotPresetName").count(), 1);
    QCOMPARE(*rig->spy("gotPresetName").at(0).at(0).value<QString *>(),
             unit["banks[5].presets[2].name"]);
    // Compares addresses: the receiver gets the pointer it passed in and can tell by it which
    // preset the answer belongs to.
    QCOMPARE(rig->spy("gotPresetName").at(0).at(1).value<int *>(), namePreset);
    QCOMPARE(rig->spy("gotFootswitchFunction").count(), 1);
    // The state holds the type as a number in text form, so the enum is converted to the same
    // form.
    QCOMPARE(
        QString::number(*rig->spy("gotFootswitchFunction").at(0).at(0).value<FootswitchType *>()),
        unit["banks[5].presets[3].footswitchType"]);
    QCOMPARE(rig->spy("gotFootswitchFunction").at(0).at(1).value<int *>(), typePreset);
    // These reads fill nothing in the model.
    QVERIFY(!rig->model()->bankCopy(5));
}

void TestDeviceController::indexOutsideRecord_data()
{
    QTest::addColumn<QStringList>("unitArgs");
    QTest::addColumn<Read>("read");
    QTest::addColumn<Request>("request");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("loop 6") << QStringList() << Read::Bank5
                            << Request([](DeviceController *c, const DataFromDevice *) {
                                   // Loops are numbered 0 to 5 here, so 6 is the first index past
                                   // the end.
                                   c->changeLoopType(new LoopType(LOOP_ON), new int(5), new int(2),
                                                     new int(6));
                               })
                            << QStringList{"Error in communication"};
    QTest::newRow("switch -1") << QStringList() << Read::Bank5
                               << Request([](DeviceController *c, const DataFromDevice *) {
                                      // The negative index tests the lower end of the range, which
                                      // a check against the upper end alone would let through.
                                      c->changeSwitchType(new SwitchType(SWITCH_OFF), new int(5),
                                                          new int(2), new int(-1));
                                  })
                               << QStringList{"Error in communication"};
    QTest::newRow("program change index 10")
        << QStringList() << Read::Bank5 << Request([](DeviceController *c, const DataFromDevice *) {
               // A preset has ten program change numbers, with indices 0 to 9, so 10 is one too
               // many.
               c->changeProgramChangeNumber(new int(5), new int(2), new int(10), new int(7));
           })
        << QStringList{"Error in communication"};
    QTest::newRow("switch out 7") << QStringList() << Read::SwitchOut
                                  << Request([](DeviceController *c, const DataFromDevice *) {
                                         // Outputs count from 1 to 6. Number 7 would map to index
                                         // 6, one past the last.
                                         c->changeSwitchOut(new SwitchOutSetting(SWITCH_OUT_PULSE),
                                                            new int(7));
                                     })
                                  << QStringList{"Error in communication"};
    QTest::newRow("19 controllers")
        << QStringList() << Read::MidiDevices
        << Request([](DeviceController *c, const DataFromDevice *) {
               auto *names = new QVector<QString *>;
               auto *numbers = new QVector<int *>;
               // One entry short of the 20 a device has. The names and numbers match each other in
               // length, so it is the length of the list itself that is refused.
               for (int k = 0; k < 19; ++k) {
                   names->append(new QString("X"));
                   numbers->append(new int(k));
               }
               c->controllersNamesOrNumberChanged(new int(10), names, numbers);
           })
        << QStringList{"Error in communication"};
    // A unit that ignores preset writes shows which of the two is sent: the
    // program change waits for the reply, the loop fails before sending.
    const QStringList ignoresPresetWrites{"--silent-on", "WBP"};
    QTest::newRow("loop 6 is not sent")
        << ignoresPresetWrites << Read::Bank5
        << Request([](DeviceController *c, const DataFromDevice *) {
               c->changeLoopType(new LoopType(LOOP_ON), new int(5), new int(2), new int(6));
           })
        << QStringList{"Error in communication"};
    // A change the unit never answered is refused in words before the link is given up.
    QTest::newRow("program change index 10 is sent")
        << ignoresPresetWrites << Read::Bank5
        << Request([](DeviceController *c, const DataFromDevice *) {
               // The same request as in the earlier row with index 10, but the messages now come
               // from the missing reply. That proves the frame went out before the index was
               // rejected.
               c->changeProgramChangeNumber(new int(5), new int(2), new int(10), new int(7));
           })
        << QStringList{"THE UNIT DID NOT ANSWER, SO THIS CHANGE MAY NOT HAVE BEEN MADE: MIDI OF "
                       "BANK 5 PRESET 2.\nONCE THE UNIT IS BACK, THE PAGES SHOW WHAT IT HOLDS.",
                       "Receiving timeout"};
}

void TestDeviceController::indexOutsideRecord()
{
    QFETCH(QStringList, unitArgs);
    QFETCH(Read, read);
    QFETCH(Request, request);
    QFETCH(QStringList, messages);
    // Each row gets its own unit, since the arguments differ and a failed exchange may leave the
    // connection in another state.
    QVERIFY(connect(unitArgs));
    readInto(*rig, read);
    QVERIFY(rig->sync(requestWaitMs));
    const QJsonObject unitBefore = rig->unit().readState();
    const ConfigLines modelBefore = configLines::fromModel(*rig->model());
    // The search and the read have already emitted signals, so the later total is compared with
    // this count.
    const int emissionsBefore = rig->emissionCount();

    const DataFromDevice *model = rig->model();
    rig->post([request, model](DeviceController *c) { request(c, model); });
    // In the row where the unit stays silent the request ends only after the receive time-out, so
    // the wait has to be longer than that.
    QVERIFY(rig->sync(silentUnitWaitMs));

    // Compares the texts and their order. The silent row expects two messages, first the one about
    // the change and then the time-out.
    QCOMPARE(rig->errors(), messages);
    // The errors, and the status line's repeat of the last.
    QCOMPARE(rig->emissionCount(), emissionsBefore + messages.size() + 1);
    QCOMPARE(int(rig->lastReport().kind), int(StatusReport::Failed));
    QVERIFY2(rig->lastReport().text.endsWith(" FAILED: " + messages.last()),
             qPrintable(rig->lastReport().text));
    using configLines::text;
    // The unit must be untouched even by the request that was sent to it, and the model must not
    // run ahead of the unit.
    QCOMPARE(text(configLines::unitChanges(unitBefore, rig->unit().readState())), QStringList());
    QCOMPARE(text(configLines::fromModel(*rig->model())), text(modelBefore));
}

void TestDeviceController::failuresBecomeErrorMessages_data()
{
    QTest::addColumn<QStringList>("unitArgs");
    QTest::addColumn<QString>("message");

    // The argument names the command, an error number and a text; only the text is expected in the
    // message.
    QTest::newRow("unit's own error")
        << QStringList{"--error-on", "ROS:7:SETTINGS LOCKED"} << "SETTINGS LOCKED";
    // The expected text is that of the receive time-out, so this row takes as long as that
    // time-out lasts.
    QTest::newRow("silent unit") << QStringList{"--silent-on", "ROS"} << "Receiving timeout";
    QTest::newRow("wrong checksum")
        << QStringList{"--corrupt-checksum-on", "ROS"} << "Incorrect Checksum";
}

// Settings stand for every read: the same frame runs all of them.
void TestDeviceController::failuresBecomeErrorMessages()
{
    QFETCH(QStringList, unitArgs);
    QFETCH(QString, message);
    QVERIFY(connect(unitArgs));
    rig->post([](DeviceController *c) { c->getSettings(); });
    // The silent row answers only when the time-out has passed, so all rows use the longer of the
    // two conditions for their wait.
    QVERIFY(rig->sync(silentUnitWaitMs));

    QCOMPARE(rig->onlyError(), message);
    // A failed read must not announce a result, because a receiver would then take the missing
    // record for a fresh one.
    QCOMPARE(rig->spy("gotSettings").count(), 0);
    QVERIFY(!rig->model()->settingsCopy());

    // The connection stays: the next request is served.
    rig->post([](DeviceController *c) { c->getMidiIn(); });
    QVERIFY(rig->sync(requestWaitMs));
    QCOMPARE(rig->spy("gotMidiIn").count(), 1);
}

void TestDeviceController::failedBankReadKeepsWhatWasRead()
{
    // The unit answers for the bank and for presets 0 to 2, then stays silent on preset 3.
    QVERIFY(connect({"--silent-on", "RBP/A5/B3"}));
    rig->post([](DeviceController *c) { c->getBankAndPresetData(new int(5)); });
    QVERIFY(rig->sync(silentUnitWaitMs));

    QCOMPARE(rig->onlyError(), QStringLiteral("Receiving timeout"));
    // The result signal stands for the complete set, so it stays out although part of the data has
    // arrived.
    QCOMPARE(rig->spy("gotBankAndPresetData").count(), 0);
    QVERIFY(rig->model()->bankCopy(5));
    // Presets 0, 1 and 2 were stored as they came in. Preset 3 had no answer and 4 to 9 were not
    // stored after it, so these are expected to be empty.
    for (int p = 0; p < 10; ++p)
        QCOMPARE(bool(rig->model()->presetCopy(5, p)), p < 3);
}

// The unit's state may hold any text, and the frame has no escaping: a bank
// name holding a field separator makes the unit's reply carry a wah pad
// action that is not a number.
void TestDeviceController::malformedReplyIsCommunicationError()
{
    SimulatorProcess factory;
    QVERIFY(factory.start());
    QJsonObject state = factory.readState();
    factory.stop();
    // The literal is split after the escape because C is a hexadecimal digit: written in one
    // piece, the compiler would read it as part of the character code.
    QVERIFY(configLines::setInUnit(state, "banks[7].name",
                                   QStringLiteral("BROKEN\x1d"
                                                  "CX")));
    const QString path = stateDir.filePath("malformed.json");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(state).toJson(QJsonDocument::Compact));
    // The file object stays in scope for the rest of the test, so it has to be closed by hand;
    // otherwise the unit could find an incomplete file.
    file.close();

    QVERIFY(connect({"--state", path}));
    rig->post([](DeviceController *c) { c->getBankAndPresetData(new int(7)); });
    QVERIFY(rig->sync(requestWaitMs));

    QCOMPARE(rig->onlyError(), QStringLiteral("Error in communication"));
    QCOMPARE(rig->spy("gotBankAndPresetData").count(), 0);
    // The name itself arrived, but the record is stored as a whole or not at all, so nothing of
    // this bank may appear.
    QVERIFY(!rig->model()->bankCopy(7));
}

void TestDeviceController::firmware_data()
{
    QTest::addColumn<QStringList>("unitArgs");
    QTest::addColumn<QString>("file");
    // The file's size in bytes, or -1 if the row does not want an ordinary file written.
    QTest::addColumn<qint64>("size");
    // Name of the one signal that ends the update, apart from the progress reports.
    QTest::addColumn<QByteArray>("outcome");
    QTest::addColumn<QString>("message");

    // An image of 1300 bytes goes out in three chunks, so the progress runs from 1 of 3 to 3 of 3.
    QTest::newRow("three chunks") << QStringList() << "image.bin" << qint64(1300)
                                  << QByteArray("updateComplete") << QString();
    QTest::newRow("chunk 2 rejected")
        << QStringList{"--error-on", "WFD/A2:9:FLASH WRITE FAILED"} << "image.bin" << qint64(1300)
        << QByteArray("updateFailed") << QString();
    // Refusals come before anything is sent: a unit that ignores firmware
    // commands would otherwise turn each of them into a failed transfer.
    const QStringList ignoresFirmware{"--silent-on", "WFD"};
    // PATH in a message stands for the real path, which is known only once the test has its
    // temporary folder.
    QTest::newRow("missing file") << ignoresFirmware << "missing.bin" << qint64(-1)
                                  << QByteArray("error") << "File doesn't exist";
    QTest::newRow("directory") << ignoresFirmware << "folder.bin" << qint64(-1)
                               << QByteArray("error") << "PATH is not a file";
    QTest::newRow("FIFO") << ignoresFirmware << "fifo.bin" << qint64(-1) << QByteArray("error")
                          << "PATH is not a file";
    QTest::newRow("bank file") << ignoresFirmware << "bank.bin" << qint64(-1) << QByteArray("error")
                               << "PATH is a KELTRA bank file, not a firmware image";
    QTest::newRow("empty file") << ignoresFirmware << "image.bin" << qint64(0)
                                << QByteArray("error") << "Firmware file is empty";
    // 983041 is one byte above the limit. The next size down, 983040, is the last that is accepted
    // and has a row of its own.
    QTest::newRow("one byte too large") << ignoresFirmware << "image.bin" << qint64(983041)
                                        << QByteArray("error") << "Firmware file is too large";
    // The silent unit makes the transfer fail, and that is the proof wanted here: updateFailed
    // instead of error means the size was accepted and sending had begun.
    QTest::newRow("largest file is sent") << ignoresFirmware << "image.bin" << qint64(983040)
                                          << QByteArray("updateFailed") << QString();
}

void TestDeviceController::firmware()
{
    QFETCH(QStringList, unitArgs);
    QFETCH(QString, file);
    QFETCH(qint64, size);
    QFETCH(QByteArray, outcome);
    QFETCH(QString, message);
    QTemporaryDir dir;
    // Rows with a size get a real file; for the others only the path is formed, and the steps
    // below put a folder, a FIFO or a bank file there, or leave it missing.
    const QString path =
        size >= 0 ? QString::fromUtf8(writeFile(dir, file, size)) : dir.filePath(file);
    if (file == "folder.bin")
        QVERIFY(QDir().mkpath(path));
    // Declared outside the condition so that the FIFO exists until the end of the test and not
    // just for the one statement.
    std::unique_ptr<GuardedFifo> fifo;
    if (file == "fifo.bin")
        fifo = std::make_unique<GuardedFifo>(path);
    QString saved;
    // A bank file has to be a valid one to be recognised, so it is saved through the same code
    // that writes such files, with bank 3 of the factory setup.
    if (file == "bank.bin")
        QVERIFY(SetupPiece::saveBank(path, SetupFile::factorySetup(), 3, saved));
    // The message shows the path with the platform's separators, so the expected text is converted
    // in the same way.
    message.replace("PATH", QDir::toNativeSeparators(path));
    QVERIFY(connect(unitArgs));
    // The factory state may already count installs, so the test compares with this number instead
    // of with zero.
    const int installsBefore =
        rig->unit().readState()["firmware"].toObject()["installCount"].toInt();

    // The false turns off the backup before the update, which has a test of its own.
    rig->post(
        [path](DeviceController *c) { c->updateFirmware(new QString(path), new bool(false)); });
    QVERIFY(rig->sync(silentUnitWaitMs));

    // The number of progress reports depends on the size of the file, so they are taken out before
    // the total is checked.
    QCOMPARE(rig->emissionCount() - rig->spy("updateProgress").count(), 2); // found, outcome
    QCOMPARE(rig->spy(outcome.constData()).count(), 1);
    if (!message.isEmpty())
        QCOMPARE(rig->onlyError(), message);
    const QJsonObject firmware = rig->unit().readState()["firmware"].toObject();
    if (outcome == "updateComplete") {
        // The unit's own record is the proof of success: one more install, and an installed size
        // equal to that of the file.
        QCOMPARE(firmware["installCount"].toInt(), installsBefore + 1);
        QCOMPARE(qint64(firmware["installedSize"].toDouble()), size);
        QSignalSpy &progress = rig->spy("updateProgress");
        QCOMPARE(progress.count(), 3);
        for (int i = 0; i < 3; ++i) {
            // Progress counts from 1 and is reported once per chunk: 1 of 3, 2 of 3, 3 of 3.
            QCOMPARE(*progress.at(i).at(0).value<int *>(), i + 1);
            QCOMPARE(*progress.at(i).at(1).value<int *>(), 3);
        }
    } else {
        // Covers the refused files and the broken transfers alike: whatever stopped the update,
        // the unit must not have installed anything.
        QCOMPARE(firmware["installCount"].toInt(), installsBefore);
    }
}

void TestDeviceController::firmwareBackupComesFirst_data()
{
    QTest::addColumn<QStringList>("unitArgs");
    QTest::addColumn<bool>("kept");

    QTest::newRow("kept, then sent") << QStringList() << true;
    // The backup reads the banks in full, so a preset in the middle that gets no answer interrupts
    // it after many records were already read.
    QTest::newRow("unit silent during the backup")
        << QStringList{"--silent-on", "RBP/A50/B3"} << false;
}

void TestDeviceController::firmwareBackupComesFirst()
{
    QFETCH(QStringList, unitArgs);
    QFETCH(bool, kept);
    QTemporaryDir dir;
    const QString path = QString::fromUtf8(writeFile(dir, "image.bin", 1300));
    // The rig is built here instead of in connect(), because the snapshot folder has to be set
    // between creating the rig and connecting it. Clearing the owner lets cleanup() drop the rig
    // afterwards.
    rigOwner.clear();
    rig = std::make_unique<ControllerRig>(unitArgs);
    rig->setSnapshotFolder(dir.filePath("snapshots"));
    QVERIFY(rig->connectToUnit());

    // The true asks for a backup of the unit before the first chunk of firmware is sent.
    rig->post(
        [path](DeviceController *c) { c->updateFirmware(new QString(path), new bool(true)); });
    QVERIFY(rig->sync(requestWaitMs));

    // The commands the unit received, in order; the position of the first firmware command
    // separates the backup from the transfer.
    const QStringList commands = rig->unit().journal();
    // The search by pattern wants the whole entry to match, hence the trailing wildcard. It gives
    // -1 if no firmware command was received.
    const int firstChunk = int(commands.indexOf(QRegularExpression("WFD .*")));
    if (!kept) {
        QCOMPARE(firstChunk, -1);
        QCOMPARE(rig->spy("firmwareBackupFailed").count(), 1);
        const QString why = *rig->spy("firmwareBackupFailed").at(0).at(0).value<QString *>();
        // The reason has to name the record that failed and the cause, and end by telling that the
        // unit still has its firmware.
        QVERIFY2(why.contains("BANK 50 PRESET 3") && why.contains("Receiving timeout") &&
                     why.endsWith("NO FIRMWARE WAS SENT: THE UNIT KEEPS ITS FIRMWARE."),
                 qPrintable(why));
        // The link is gone: the window searches again.
        QCOMPARE(rig->onlyError(), QString("Receiving timeout"));
        // The transfer never began, so neither of its two outcomes may be reported.
        QCOMPARE(rig->spy("updateComplete").count() + rig->spy("updateFailed").count(), 0);
        // An interrupted backup must not remain in the store, where it could later be taken for a
        // complete one.
        QVERIFY(SnapshotStore(dir.filePath("snapshots")).snapshots().isEmpty());
        return;
    }
    QCOMPARE(rig->spy("firmwareBackupKept").count(), 1);
    const QString snapshot = *rig->spy("firmwareBackupKept").at(0).at(0).value<QString *>();
    // Exactly one snapshot exists, and it is the one the signal named.
    QCOMPARE(SnapshotStore(dir.filePath("snapshots")).snapshots(), QStringList{snapshot});
    QCOMPARE(rig->spy("updateComplete").count(), 1);
    // Every record was read before the first chunk went out.
    QVERIFY(firstChunk >= UnitJob::readExchanges);
    // Read commands start with R. Any other command ahead of the first chunk would mean that the
    // backup had changed something on the unit.
    for (const QString &command : commands.mid(0, firstChunk))
        QVERIFY2(command.startsWith('R'), qPrintable(command));
    // The unit restarts to install it: nothing is asked of it until a search finds it again.
    rig->post([](DeviceController *c) { c->getBankName(new int(3)); });
    QVERIFY(rig->sync(requestWaitMs));
    // The request after the update is answered as if no unit were connected, although the test
    // unit is still running.
    QCOMPARE(rig->spy("deviceNotConnected").count(), 1);
}

// Nothing receives the results here, so whatever the controller allocated
// for them would be left over: the leak checker of the sanitizer build fails
// this test if so.
void TestDeviceController::signalsWithoutReceiverAllocateNothing()
{
    // No rig is used, because its spies are receivers and would hide what this test is about.
    SimulatorProcess unit;
    QVERIFY(unit.start());
    DeviceController controller; // on the test thread, called directly
    // The port must be known before the search, which has no other way here to find the simulated
    // unit.
    controller.addPortName(unit.portPath());
    controller.searchDevice();
    int *bank = new int(5);
    controller.getBankAndPresetData(bank);
    controller.changeBankName(new QString("QUIET"), new int(5));
    // Index 6 is out of range, so the error path runs without a receiver as well.
    controller.changeLoopType(new LoopType(LOOP_ON), new int(5), new int(2), new int(6));
    controller.getPresetName(new int(5), new int(1));
    controller.getFootswitchFunction(new int(5), new int(1));
    controller.getBankName(new int(5));
    // Reading the new name back shows that the calls did reach the unit; without a connection they
    // would return early and the leak check would prove little.
    QCOMPARE(unit.readState()["banks"].toArray()[5].toObject()["name"].toString(),
             QStringLiteral("QUIET"));
}

// No widget or font is used here, so a core application is enough and the tests run without a
// display.
QTEST_GUILESS_MAIN(TestDeviceController)
#include "TestDeviceController.moc"
