#include "SimulatorProcess.h"
#include "TrafficRecorder.h"
#include "UnitJson.h"
#include "device/KELTRA.h"
#include "device/UnitSession.h"
#include "protocol/Crc16.h"
#include "protocol/Errors.h"

#include <QtTest>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Long enough for a sanitizer build, short enough that the fault cases that
// wait it out stay quick.
constexpr unsigned int normalTimeout = 1000;
// Used where the time-out is meant to run out, and in the slow-byte case, where it has to be
// longer than the delay between two bytes but shorter than the whole reply.
constexpr unsigned int faultTimeout = 300;

// The bytes are read as UTF-8, so the two bytes C3 9C in a name become the single character that
// the JSON text holds.
QString qs(const std::string &text)
{
    return QString::fromStdString(text);
}

// The message of the std::runtime_error* the call throws, or a null string
// when it returns normally. Any other exception fails the test.
QString failureOf(const std::function<void()> &call)
{
    // The proxy throws a pointer here, so the handler must name the pointer type; a handler for a
    // reference would not match.
    try {
        call();
    } catch (std::runtime_error *e) {
        // The caught pointer has to be taken over or the exception would leak. Its text is copied
        // into the QString before the owner goes away at the end of the statement.
        return qs(keltra::takeOwnership(e)->what());
    }
    return QString();
}

// The first place where two saved states differ, empty when they are equal.
QString firstDifference(const QJsonValue &a, const QJsonValue &b, const QString &path = "state")
{
    // Equal branches end here without being walked, so the search goes down only where something
    // differs.
    if (a == b)
        return QString();
    // Both sides have the same type from here on, so the conversions below are valid for `b` as
    // well as for `a`.
    if (a.type() != b.type())
        return path + ": type differs";
    if (a.isObject()) {
        const QJsonObject x = a.toObject(), y = b.toObject();
        // QJsonObject returns its keys sorted, so the order of members in the file plays no part.
        // With equal key lists, value() finds each key on both sides.
        if (x.keys() != y.keys())
            return path + ": members differ";
        for (const QString &key : x.keys()) {
            const QString difference =
                firstDifference(x.value(key), y.value(key), path + "/" + key);
            if (!difference.isEmpty())
                return difference;
        }
        return QString();
    }
    if (a.isArray()) {
        const QJsonArray x = a.toArray(), y = b.toArray();
        // The sizes must match before the loop, which uses the indexes of the first array for
        // both.
        if (x.size() != y.size())
            return path + QString(": %1 elements against %2").arg(x.size()).arg(y.size());
        for (int i = 0; i < x.size(); ++i) {
            const QString difference =
                firstDifference(x.at(i), y.at(i), path + "/" + QString::number(i));
            if (!difference.isEmpty())
                return difference;
        }
        return QString();
    }
    // A plain value that differs, told with its path. Two different bank names would read like
    // "state/banks/5/name: ROCK against JAZZ".
    return path + ": " + a.toVariant().toString() + " against " + b.toVariant().toString();
}

// The next value of a field in its range, so a change always changes something.
int next(int current, int first, int last)
{
    // Steps up by one and wraps from the last value to the first: in 1 to 3, 2 gives 3 and 3 gives
    // 1. A value outside the range, such as 255 for "none", also gives the first. The range must
    // hold at least two values.
    return current < first || current >= last ? first : current + 1;
}

// A failed QCOMPARE returns from this helper only, not from the test that called it. Callers
// therefore ask QTest::currentTestFailed() afterwards. The same holds for the two helpers below.
void compareBank(const BankData &bank, const UnitJson &unit, const QString &at)
{
    QCOMPARE(qs(bank.name), unit.at(at + "/name").toString());
    QCOMPARE(int(bank.wahPad1Action), unit.integer(at + "/wahPad1Action"));
    QCOMPARE(int(bank.wahPad1PresetNumber), unit.integer(at + "/wahPad1PresetNumber"));
    QCOMPARE(int(bank.wahPad2Action), unit.integer(at + "/wahPad2Action"));
    QCOMPARE(int(bank.wahPad2PresetNumber), unit.integer(at + "/wahPad2PresetNumber"));
}

// `at` is the preset's path in the saved state, without a slash at the end; the names of the
// fields are appended to it.
void comparePreset(const PresetData &preset, const UnitJson &unit, const QString &at)
{
    QCOMPARE(qs(preset.name), unit.at(at + "/name").toString());
    QCOMPARE(int(preset.footswitchType), unit.integer(at + "/footswitchType"));
    QCOMPARE(int(preset.bufferLoop), unit.integer(at + "/bufferLoop"));
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(int(preset.loops[i]), unit.integer(at + QString("/loops/%1").arg(i)));
        QCOMPARE(int(preset.switches[i]), unit.integer(at + QString("/switches/%1").arg(i)));
    }
    const QJsonArray changes = unit.at(at + "/controlChanges").toArray();
    // This check also protects the loop below: it returns when the lengths differ, so no index
    // goes past the end of the preset's list.
    QCOMPARE(int(preset.controlChanges.size()), changes.size());
    for (int i = 0; i < changes.size(); ++i) {
        const QString c = at + QString("/controlChanges/%1").arg(i);
        QCOMPARE(int(preset.controlChanges[i].midiDeviceNumber),
                 unit.integer(c + "/midiDeviceNumber"));
        QCOMPARE(int(preset.controlChanges[i].controllerNumber),
                 unit.integer(c + "/controllerNumber"));
        QCOMPARE(int(preset.controlChanges[i].value), unit.integer(c + "/value"));
    }
    for (int i = 0; i < 10; ++i)
        QCOMPARE(int(preset.programChangeNumbers[i]),
                 unit.integer(at + QString("/programChangeNumbers/%1").arg(i)));
    const QString pedal = at + "/expressionPedal";
    QCOMPARE(int(preset.expressionPedal.midiDeviceNumber),
             unit.integer(pedal + "/midiDeviceNumber"));
    QCOMPARE(int(preset.expressionPedal.controllerNumber),
             unit.integer(pedal + "/controllerNumber"));
    QCOMPARE(int(preset.expressionPedal.characteristic), unit.integer(pedal + "/characteristic"));
    QCOMPARE(int(preset.expressionPedal.toeUp), unit.integer(pedal + "/toeUp"));
    QCOMPARE(int(preset.expressionPedal.toeDown), unit.integer(pedal + "/toeDown"));
}

// `at` names the device by its zero-based place in the saved state, while the proxy counts devices
// from 1. The caller makes that shift.
void compareMidiDevice(const MidiDevice &device, const UnitJson &unit, const QString &at)
{
    QCOMPARE(qs(device.name), unit.at(at + "/name").toString());
    QCOMPARE(int(device.channel), unit.integer(at + "/channel"));
    QCOMPARE(device.sendFirstCC, unit.boolean(at + "/sendFirstCC"));
    QCOMPARE(int(device.tapTempo), unit.integer(at + "/tapTempo"));
    for (int k = 0; k < 20; ++k) {
        const QString c = at + QString("/controllers/%1").arg(k);
        QCOMPARE(qs(device.controllers[k].name), unit.at(c + "/name").toString());
        QCOMPARE(int(device.controllers[k].number), unit.integer(c + "/number"));
    }
    QCOMPARE(int(device.tapController), unit.integer(at + "/tapController"));
    QCOMPARE(int(device.tapControllerValue), unit.integer(at + "/tapControllerValue"));
    QCOMPARE(int(device.noteNumber), unit.integer(at + "/noteNumber"));
    QCOMPARE(int(device.noteType), unit.integer(at + "/noteType"));
}

// The simulated unit with a proxy on its port.
class ProxyOnUnit
{
public:
    // Only stores the arguments. `options` go to the simulator's command line, and nothing runs
    // before start().
    explicit ProxyOnUnit(QStringList options = {}, unsigned int timeout = normalTimeout)
        : sim(std::move(options))
        , timeout(timeout)
    {
    }

    // The simulator has to run first, because the connection is opened on the port path it gives.
    // When this returns false the proxy is still null, so tests verify the result before using it.
    bool start()
    {
        if (!sim.start())
            return false;
        connection = std::make_shared<Connection>(sim.portPath(), timeout);
        proxy = std::make_unique<KELTRA>(connection);
        return true;
    }

    // Members are destroyed in reverse order, so the proxy and the connection go before the
    // simulator whose port they use. Keep it first.
    SimulatorProcess sim;
    unsigned int timeout;
    // Shared with the proxy, so that a test can write a frame directly and then let the proxy
    // fetch the reply.
    std::shared_ptr<Connection> connection;
    std::unique_ptr<KELTRA> proxy;
};

// A stand-in unit on its own pseudo-terminal whose answers the test writes:
// for each command frame, `answer` gives the frames to send back, which go
// out `pause` apart (none yet, or several at once, as a unit that fell behind).
class ScriptedUnit
{
public:
    using Answer = std::function<std::vector<std::string>(const std::string &command)>;

    // `answer` is called on the worker thread, one command at a time, so whatever it captures must
    // stay valid until this object is destroyed.
    explicit ScriptedUnit(Answer answer, std::chrono::milliseconds pause = {})
        : answer(std::move(answer))
        , pause(pause)
    {
    }

    ~ScriptedUnit()
    {
        // The worker blocks in poll without a limit, and a byte in the pipe is what wakes it. If
        // start() failed early there is no thread to join.
        if (worker.joinable()) {
            (void)::write(stopPipe[1], "x", 1);
            worker.join();
        }
        // Closed only after the join, since the worker uses these descriptors. Those never opened
        // are still -1 and are skipped, which also cleans up after a start() that stopped halfway.
        for (int fd : {master, slave, stopPipe[0], stopPipe[1]})
            if (fd >= 0)
                ::close(fd);
    }

    bool start()
    {
        // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test
        // process. The other side can be opened only after grantpt and unlockpt.
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::pipe(stopPipe))
            return false;
        // ptsname may return a buffer that a later call overwrites, so the name is copied at once.
        path = QString::fromLocal8Bit(::ptsname(master));
        // Kept open so that the master never sees a hang-up between exchanges.
        slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
        // Raw mode is needed for the frames to pass unchanged. By default a terminal echoes input,
        // waits for the end of a line and takes 0x03, the byte that ends a frame, for the
        // interrupt character.
        termios settings{};
        if (slave < 0 || ::tcgetattr(slave, &settings) != 0)
            return false;
        ::cfmakeraw(&settings);
        ::tcsetattr(slave, TCSANOW, &settings);
        // Started last, when the descriptors and the path are set, so the worker sees them
        // complete without a lock.
        worker = std::thread([this] { serve(); });
        return true;
    }

    // The command's descriptor ("RDI") and frame ID as text.
    static std::string descriptorOf(const std::string &command)
    {
        // The descriptor is the three characters after the first FS. In STX, "12", FS, "RDI" the
        // FS is at index 3, so the text is taken from index 4. A command without an FS gives an
        // empty string.
        const std::size_t fs = command.find('\x1c');
        return fs == std::string::npos ? "" : command.substr(fs + 1, 3);
    }
    static std::string frameIDOf(const std::string &command)
    {
        // Skips the STX at index 0 and stops before the FS: with the FS at index 3, two characters
        // are taken from index 1. The command must contain an FS.
        return command.substr(1, command.find('\x1c') - 1);
    }

    // A reply frame; `data` is the status and the fields.
    static std::string reply(const std::string &frameID, const std::string &data)
    {
        // The checksum covers the frame ID, the FS and the data, but neither the STX nor the ETX
        // that enclose them.
        const std::string covered = frameID + '\x1c' + data;
        // Room for four hexadecimal digits and the terminating zero. The format pads with zeros,
        // so a small checksum also fills four places.
        char digits[5];
        std::snprintf(digits, sizeof digits, "%04X",
                      unsigned(Crc16::calculate({covered.begin(), covered.end()})));
        return '\x02' + covered + digits + '\x03';
    }

    // The status and fields of an accepted command: the device information for
    // "RDI", nothing else for the others. The literals are split because a
    // hexadecimal escape would swallow the field letters that follow it.
    static std::string acceptedData(const std::string &command, const std::string &text1)
    {
        // A bare status 0 is a full answer to a write. It does not decode as device information,
        // which is what lets the late-reply test tell the two apart.
        if (descriptorOf(command) != "RDI")
            return "0";
        // Fields are parted by 0x1d and begin with their letter. `text1` goes into field A, so a
        // test can recognise the reply; C7 is the major firmware version 7 that the late-reply
        // test checks.
        return "0\x1d"
               "A" +
               text1 +
               "\x1d"
               "BID\x1d"
               "C7\x1d"
               "D1\x1d"
               "E0\x1d"
               "F0";
    }

    // Set by start(); the test opens its connection on it.
    QString path;

private:
    // The worker's loop: wait for bytes, collect them until a frame is complete, then send what
    // `answer` returns for it. It ends when the stop pipe has something to read or poll fails.
    void serve()
    {
        // Kept across reads, because one read may bring part of a frame or several frames at once.
        std::string pending;
        for (;;) {
            // Waits on the terminal and the stop pipe together, without a time limit, so the
            // thread uses no processor time while idle and still ends promptly.
            pollfd fds[2] = {{master, POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
            // The stop pipe is looked at before the terminal, so a command arriving together with
            // the stop is left unanswered.
            if (::poll(fds, 2, -1) < 0 || fds[1].revents != 0)
                return;
            char buffer[4096];
            const ssize_t got = ::read(master, buffer, sizeof buffer);
            if (got <= 0)
                continue;
            pending.append(buffer, static_cast<std::size_t>(got));
            // One pass for each complete frame. Bytes after the last ETX stay in `pending` until
            // the rest of their frame arrives.
            for (std::size_t etx; (etx = pending.find('\x03')) != std::string::npos;) {
                // The copy includes the ETX, hence the + 1, and is made before the frame is erased
                // from the buffer.
                const std::vector<std::string> frames = answer(pending.substr(0, etx + 1));
                pending.erase(0, etx + 1);
                for (std::size_t i = 0; i < frames.size(); ++i) {
                    // The pause lies between frames only: a single reply, or the first of several,
                    // goes out at once.
                    if (i > 0)
                        std::this_thread::sleep_for(pause);
                    (void)::write(master, frames[i].data(), frames[i].size());
                }
            }
        }
    }

    Answer answer;
    std::chrono::milliseconds pause;
    int master = -1;
    int slave = -1;
    // The worker reads from the first end and the destructor writes to the second. -1 marks an end
    // that is not open.
    int stopPipe[2] = {-1, -1};
    std::thread worker;
};

// Answers every command under one frame ID, never the command's: the
// simulated unit always echoes the ID, so it cannot show whether the proxy
// takes a reply whatever its ID.
ScriptedUnit::Answer foreignIDs()
{
    return [](const std::string &command) {
        return std::vector<std::string>{
            ScriptedUnit::reply("4000000000", ScriptedUnit::acceptedData(command, "FOREIGN"))};
    };
}

// Echoes frame IDs but answers the first command only when the second comes,
// with both replies: a unit that was busy past the proxy's time-out.
ScriptedUnit::Answer firstAnswerLate()
{
    // std::function copies the lambda, and its captures are constant inside it. Shared pointers
    // let the copies work on the same held reply and the same count.
    auto held = std::make_shared<std::string>();
    auto commands = std::make_shared<int>(0);
    return [held, commands](const std::string &command) {
        const std::string own = ScriptedUnit::reply(ScriptedUnit::frameIDOf(command),
                                                    ScriptedUnit::acceptedData(command, "ECHOING"));
        // The first command's reply is put aside and nothing is sent, so the proxy runs into its
        // time-out.
        if (++*commands == 1) {
            *held = own;
            return std::vector<std::string>{};
        }
        // The second command gets the late reply first and its own after it. From the third on
        // nothing is held, the empty entry is dropped and only the command's own reply is sent.
        std::vector<std::string> frames{*held, own};
        held->clear();
        if (frames.front().empty())
            frames.erase(frames.begin());
        return frames;
    };
}

} // namespace

// A change applied through the proxy, and the same change applied to the
// unit's state as it was before: the expected state afterwards.
using Change = std::function<void(KELTRA &, UnitJson &)>;
// Lets a function be a column of the data table, which stores its values as variants.
Q_DECLARE_METATYPE(Change)

class TestKELTRA : public QObject
{
    Q_OBJECT

private slots:
    // One simulator serves the tests that use `unit`, as starting one for each would cost time. If
    // this check fails, Qt Test does not run the test functions.
    void initTestCase() { QVERIFY(unit.start()); }

    void readsReturnWhatTheUnitHolds()
    {
        KELTRA &proxy = *unit.proxy;
        // One reading of the saved state is enough as reference, because this test sends no
        // writes.
        const UnitJson state(unit.sim.readState());

        const DeviceInfo info = proxy.getDeviceInfo();
        QCOMPARE(qs(info.text1), state.at("deviceInfo/text1").toString());
        QCOMPARE(qs(info.text2), state.at("deviceInfo/text2").toString());
        QCOMPARE(info.firmwareVersionMajor, state.integer("deviceInfo/firmwareVersionMajor"));
        QCOMPARE(info.firmwareVersionMinor, state.integer("deviceInfo/firmwareVersionMinor"));
        QCOMPARE(info.value1, state.integer("deviceInfo/value1"));
        QCOMPARE(info.value2, state.integer("deviceInfo/value2"));

        for (int bank = 0; bank < 100; ++bank) {
            const QString at = QString("banks/%1").arg(bank);
            QCOMPARE(qs(proxy.getBankName(bank)), state.at(at + "/name").toString());
            // The proxy's getters for whole records return a plain pointer that the caller must
            // delete, so it is wrapped at once.
            std::unique_ptr<BankData> data(proxy.getBankData(bank));
            compareBank(*data, state, at);
            if (QTest::currentTestFailed())
                return;
        }

        // Bank 0 holds every shape of a preset's MIDI block; the checks below
        // make sure the read covered them.
        std::set<int> footswitchTypes;
        bool sawControlChanges = false, sawProgramChange = false, sawPedal = false;
        // The first two banks and the last one stand in for all hundred, so 30 presets are read
        // instead of 1,000.
        for (int bank : {0, 1, 99}) {
            for (int preset = 0; preset < 10; ++preset) {
                const QString at = QString("banks/%1/presets/%2").arg(bank).arg(preset);
                QCOMPARE(qs(proxy.getPresetName(bank, preset)), state.at(at + "/name").toString());
                QCOMPARE(int(proxy.getFootswitchFunction(bank, preset)),
                         state.integer(at + "/footswitchType"));
                std::unique_ptr<PresetData> data(proxy.getPresetData(bank, preset));
                comparePreset(*data, state, at);
                if (QTest::currentTestFailed())
                    return;
                footswitchTypes.insert(int(data->footswitchType));
                // A list of 20 entries is looked for, so the read is known to have covered a long
                // MIDI block and not just short ones.
                sawControlChanges = sawControlChanges || data->controlChanges.size() == 20;
                // 255 stands for "no program change"; any other number shows that a real one was
                // decoded.
                for (unsigned char program : data->programChangeNumbers)
                    sawProgramChange = sawProgramChange || program != 255;
                sawPedal = sawPedal || data->expressionPedal.midiDeviceNumber != 255;
            }
        }
        // The set holds distinct values, so a size of 4 means that the presets read showed all
        // four footswitch functions, 0 to 3.
        QCOMPARE(int(footswitchTypes.size()), 4);
        QVERIFY(sawControlChanges && sawProgramChange && sawPedal);

        bool sawInactiveChannel = false, sawUndefinedController = false;
        // The proxy counts MIDI devices from 1 and the saved state from 0, so device 10 is
        // compared with midiDevices/9.
        for (int device = 1; device <= 10; ++device) {
            std::unique_ptr<MidiDevice> data(proxy.getMidiDevice(device));
            compareMidiDevice(*data, state, QString("midiDevices/%1").arg(device - 1));
            if (QTest::currentTestFailed())
                return;
            sawInactiveChannel = sawInactiveChannel || data->channel == 255;
            for (const Controller &controller : data->controllers)
                sawUndefinedController = sawUndefinedController || controller.number == 255;
        }
        // 255 marks an inactive channel and an undefined controller. Without one of each in the
        // unit's data, the reading of these special values would go untested.
        QVERIFY(sawInactiveChannel && sawUndefinedController);

        std::unique_ptr<Settings> settings(proxy.getSettings());
        QCOMPARE(int(settings->bankPresetChangeMode),
                 state.integer("settings/bankPresetChangeMode"));
        QCOMPARE(settings->recallUsersBankOnly, state.boolean("settings/recallUsersBankOnly"));
        QCOMPARE(settings->oneTimeModeMidiSend, state.boolean("settings/oneTimeModeMidiSend"));
        QCOMPARE(int(settings->wahPad1), state.integer("settings/wahPad1"));
        QCOMPARE(int(settings->wahPad2), state.integer("settings/wahPad2"));
        QCOMPARE(int(settings->clickProtection), state.integer("settings/clickProtection"));
        QCOMPARE(settings->loopsSplit, state.boolean("settings/loopsSplit"));
        QCOMPARE(int(settings->keyboardType), state.integer("settings/keyboardType"));
        QCOMPARE(int(settings->presetChangeName), state.integer("settings/presetChangeName"));

        std::unique_ptr<SwitchOutData> switchOut(proxy.getSwitchOutData());
        for (int i = 0; i < 6; ++i)
            QCOMPARE(int(switchOut->outputs[i]), state.integer(QString("switchOut/%1").arg(i)));

        std::unique_ptr<MidiInData> midiIn(proxy.getMidiInData());
        QCOMPARE(int(midiIn->channel), state.integer("midiIn/channel"));
        QCOMPARE(int(midiIn->pcFunction), state.integer("midiIn/pcFunction"));
        QCOMPARE(int(midiIn->ccFunction), state.integer("midiIn/ccFunction"));

        std::unique_ptr<ExpressionPedalData> pedal(proxy.getExpressionPedalData());
        QCOMPARE(int(pedal->characteristic), state.integer("expressionPedal/characteristic"));
        QCOMPARE(int(pedal->period), state.integer("expressionPedal/period"));
        QCOMPARE(int(pedal->toeUp), state.integer("expressionPedal/toeUp"));
        QCOMPARE(int(pedal->toeDown), state.integer("expressionPedal/toeDown"));
        QCOMPARE(int(pedal->calibrationUp), state.integer("expressionPedal/calibrationUp"));
        QCOMPARE(int(pedal->calibrationDown), state.integer("expressionPedal/calibrationDown"));
        QCOMPARE(pedal->calibrationInversion,
                 state.boolean("expressionPedal/calibrationInversion"));
        QCOMPARE(int(pedal->midiDeviceNumber), state.integer("expressionPedal/midiDeviceNumber"));
        QCOMPARE(int(pedal->controllerNumber), state.integer("expressionPedal/controllerNumber"));
    }

    // A row holds a function, not a value. It runs later, in the test itself, and works out its
    // new value from the state at that moment, so rows can follow one another on the same unit.
    void changeWritesExactlyItsField_data()
    {
        QTest::addColumn<Change>("change");

        // A plain field stepped to the next value of its range.
        auto stepped = [](const char *row, QString path, int first, int last,
                          std::function<void(KELTRA &, int)> call) {
            // Captured by copy, because the row's function runs after this method and its local
            // variables are gone.
            QTest::newRow(row) << Change([=](KELTRA &proxy, UnitJson &unit) {
                // The same value goes to the proxy and into the expected state. The unit's current
                // value decides it, so the row changes something whatever earlier rows left.
                const int value = next(unit.integer(path), first, last);
                call(proxy, value);
                unit.set(path, value);
            });
        };
        auto flipped = [](const char *row, QString path, std::function<void(KELTRA &, bool)> call) {
            QTest::newRow(row) << Change([=](KELTRA &proxy, UnitJson &unit) {
                const bool value = !unit.boolean(path);
                call(proxy, value);
                unit.set(path, value);
            });
        };
        auto renamed = [](const char *row, QString path,
                          std::function<void(KELTRA &, std::string)> call) {
            QTest::newRow(row) << Change([=](KELTRA &proxy, UnitJson &unit) {
                // Two names take turns, so the row still changes something when the first is
                // already set. The first contains a two-byte UTF-8 character to cover text beyond
                // ASCII.
                const std::string name =
                    unit.text(path) == "ROCK \xC3\x9C" ? "JAZZ" : "ROCK \xC3\x9C";
                call(proxy, name);
                unit.set(path, qs(name));
            });
        };

        const QString bank = "banks/5";
        renamed("bank name", bank + "/name",
                [](KELTRA &p, std::string v) { p.changeBankName(v, 5); });
        stepped("wah pad 1 action", bank + "/wahPad1Action", 1, 3,
                [](KELTRA &p, int v) { p.changePresetWahPad1(5, WahPadAction(v)); });
        stepped("wah pad 2 action", bank + "/wahPad2Action", 1, 3,
                [](KELTRA &p, int v) { p.changePresetWahPad2(5, WahPadAction(v)); });
        stepped("wah pad 1 preset", bank + "/wahPad1PresetNumber", 0, 9,
                [](KELTRA &p, int v) { p.changePresetNumberWahPad1(5, v); });
        stepped("wah pad 2 preset", bank + "/wahPad2PresetNumber", 0, 9,
                [](KELTRA &p, int v) { p.changePresetNumberWahPad2(5, v); });

        // Bank 7, preset 3; the group changes carry the preset's own
        // footswitch type, so only the group itself may change.
        const QString preset = "banks/7/presets/3";
        // Looked up when a row runs, not when the table is built, because the "footswitch
        // function" row changes this value before the group rows use it.
        auto type = [preset](UnitJson &unit) {
            return FootswitchType(unit.integer(preset + "/footswitchType"));
        };
        renamed("preset name", preset + "/name",
                [](KELTRA &p, std::string v) { p.changePresetName(v, 7, 3); });
        stepped("footswitch function", preset + "/footswitchType", 0, 3,
                [](KELTRA &p, int v) { p.changeFootswitchFunction(FootswitchType(v), 7, 3); });
        QTest::newRow("loops") << Change([=](KELTRA &proxy, UnitJson &unit) {
            const LoopType buffer = LoopType(next(unit.integer(preset + "/bufferLoop"), 1, 4));
            std::array<LoopType, 6> loops;
            for (int i = 0; i < 6; ++i) {
                const QString at = preset + QString("/loops/%1").arg(i);
                // Adding the index spreads the values: six loops at 1 become 2, 3, 4, 1, 1, 1. A
                // loop further on may thus keep its value, but the first one and the buffer loop
                // always change.
                loops[i] = LoopType(next(unit.integer(at) + i, 1, 4));
                unit.set(at, int(loops[i]));
            }
            proxy.changeLoopType(buffer, loops, 7, 3, type(unit));
            unit.set(preset + "/bufferLoop", int(buffer));
        });
        QTest::newRow("switches") << Change([=](KELTRA &proxy, UnitJson &unit) {
            std::array<SwitchType, 6> switches;
            for (int i = 0; i < 6; ++i) {
                const QString at = preset + QString("/switches/%1").arg(i);
                // Spread by the index as for the loops; the first switch is sure to change.
                switches[i] = SwitchType(next(unit.integer(at) + i, 1, 4));
                unit.set(at, int(switches[i]));
            }
            proxy.changeSwitchType(switches, 7, 3, type(unit));
        });
        // A MIDI container with one program change is the format's ambiguous
        // shape: it travels looking like a plain value.
        QTest::newRow("program change") << Change([=](KELTRA &proxy, UnitJson &unit) {
            const QString at = preset + "/programChangeNumbers/2";
            // Programs count from 1 to 128 here; a slot at 255, meaning none, steps to 1.
            const int value = next(unit.integer(at), 1, 128);
            proxy.changeProgramValue(7, 3, 2, value, type(unit));
            unit.set(at, value);
        });
        QTest::newRow("program change none") << Change([=](KELTRA &proxy, UnitJson &unit) {
            const QString at = preset + "/programChangeNumbers/9";
            // Switches between "none" and the highest program, so the row changes the slot from
            // either side, and covers the last of the ten slots.
            const int value = unit.integer(at) == 255 ? 128 : 255;
            proxy.changeProgramValue(7, 3, 9, value, type(unit));
            unit.set(at, value);
        });
        QTest::newRow("preset expression pedal") << Change([=](KELTRA &proxy, UnitJson &unit) {
            const QString at = preset + "/expressionPedal";
            // The device number and the characteristic are stepped, so the record differs from the
            // old one even if the fixed values 17, 5 and 121 are there already.
            const PresetExpressionPedal pedal(
                static_cast<unsigned char>(next(unit.integer(at + "/midiDeviceNumber"), 1, 10)), 17,
                ExpressionPedalCharacteristic(next(unit.integer(at + "/characteristic"), 1, 3)), 5,
                121);
            proxy.changePresetExpressionPedal(7, 3, pedal, type(unit));
            // The whole object is replaced, so the unit must end up with just these five members.
            unit.set(at, QJsonObject{{"midiDeviceNumber", pedal.midiDeviceNumber},
                                     {"controllerNumber", 17},
                                     {"characteristic", int(pedal.characteristic)},
                                     {"toeUp", 5},
                                     {"toeDown", 121}});
        });
        // These rows write fixed lists instead of stepping a value. The second and third change
        // something because the row before leaves a list of another length: three entries, then
        // one, then none.
        auto controlChanges = [=](const char *row, std::vector<ControlChangeData> changes) {
            QTest::newRow(row) << Change([=](KELTRA &proxy, UnitJson &unit) {
                proxy.changeControlChangeData(7, 3, changes, type(unit));
                QJsonArray list;
                for (const ControlChangeData &c : changes)
                    list.append(QJsonObject{{"midiDeviceNumber", c.midiDeviceNumber},
                                            {"controllerNumber", c.controllerNumber},
                                            {"value", c.value}});
                unit.set(preset + "/controlChanges", list);
            });
        };
        controlChanges("three control changes", {{1, 3, 64}, {2, 1, 254}, {10, 20, 0}});
        controlChanges("one control change", {{4, 7, 99}});
        controlChanges("no control changes", {});

        // Index 3 in the saved state is device 4 for the proxy, which counts from 1; hence the 4
        // in the calls below.
        const QString device = "midiDevices/3";
        renamed("MIDI device name", device + "/name",
                [](KELTRA &p, std::string v) { p.changeMidiDeviceName(v, 4); });
        stepped("MIDI device channel", device + "/channel", 1, 16,
                [](KELTRA &p, int v) { p.changeMidiDeviceChannel(v, 4); });
        flipped("send CC first", device + "/sendFirstCC",
                [](KELTRA &p, bool v) { p.changeSendCCFirst(v, 4); });
        stepped("tap tempo", device + "/tapTempo", 1, 3,
                [](KELTRA &p, int v) { p.changeTapTempo(MidiDeviceTapTempo(v), 4); });
        stepped("tap controller", device + "/tapController", 1, 20,
                [](KELTRA &p, int v) { p.changeTapController(v, 4); });
        stepped("tap controller value", device + "/tapControllerValue", 0, 127,
                [](KELTRA &p, int v) { p.changeTapControllerValue(v, 4); });
        stepped("note number", device + "/noteNumber", 0, 127,
                [](KELTRA &p, int v) { p.changeNoteNumber(v, 4); });
        stepped("note type", device + "/noteType", 1, 3,
                [](KELTRA &p, int v) { p.changeNoteType(TapTempoNote(v), 4); });
        QTest::newRow("controller list") << Change([=](KELTRA &proxy, UnitJson &unit) {
            std::vector<std::string> names;
            std::vector<int> numbers;
            QJsonArray list;
            // All twenty slots go out in one call. Slots 4, 9, 14 and 19 get 255, the others 100
            // to 118, so defined and undefined ones are mixed.
            for (int k = 0; k < 20; ++k) {
                names.push_back("CTRL " + std::to_string(k + 1));
                // Every fifth slot left undefined.
                numbers.push_back(k % 5 == 4 ? 255 : 100 + k);
                list.append(QJsonObject{{"name", qs(names.back())}, {"number", numbers.back()}});
            }
            proxy.changeControllersNamesAndNumbers(names, numbers, 4);
            unit.set(device + "/controllers", list);
        });

        // Several groups of one record in one command: only the flagged ones change.
        QTest::newRow("bank: name and two wah pad values in one command")
            << Change([=](KELTRA &proxy, UnitJson &unit) {
                   BankData values;
                   values.name =
                       unit.text(bank + "/name") == "TWO AT ONCE" ? "AGAIN" : "TWO AT ONCE";
                   values.wahPad1Action =
                       WahPadAction(next(unit.integer(bank + "/wahPad1Action"), 1, 3));
                   values.wahPad2PresetNumber = static_cast<unsigned char>(
                       next(unit.integer(bank + "/wahPad2PresetNumber"), 0, 9));
                   // Not flagged: must not reach the unit.
                   values.wahPad2Action =
                       WahPadAction(next(unit.integer(bank + "/wahPad2Action"), 1, 3));
                   // wahPad2Action has a new value but no flag, and the expected state below
                   // leaves it out. If it reached the unit, the comparison of the whole state
                   // would find it.
                   BankGroups groups;
                   groups.name = groups.wahPad1Action = groups.wahPad2PresetNumber = true;
                   proxy.changeBankSettings(5, values, groups);
                   unit.set(bank + "/name", qs(values.name));
                   unit.set(bank + "/wahPad1Action", int(values.wahPad1Action));
                   unit.set(bank + "/wahPad2PresetNumber", int(values.wahPad2PresetNumber));
               });
        auto ccList = [](const std::vector<ControlChangeData> &changes) {
            QJsonArray list;
            for (const ControlChangeData &c : changes)
                list.append(QJsonObject{{"midiDeviceNumber", c.midiDeviceNumber},
                                        {"controllerNumber", c.controllerNumber},
                                        {"value", c.value}});
            return list;
        };
        // Uses a preset that no other row touches, so its start values do not depend on the rows
        // above.
        QTest::newRow("preset: every group in one command") << Change([=](KELTRA &proxy,
                                                                          UnitJson &unit) {
            const QString at = "banks/8/presets/4";
            PresetData values;
            values.name = unit.text(at + "/name") == "ALL AT ONCE" ? "AGAIN" : "ALL AT ONCE";
            // No group flag is set for the footswitch type below, yet its new value is expected on
            // the unit: it travels along with the flagged groups.
            values.footswitchType =
                FootswitchType(next(unit.integer(at + "/footswitchType"), 0, 3));
            values.bufferLoop = LoopType(next(unit.integer(at + "/bufferLoop"), 1, 4));
            for (int i = 0; i < 6; ++i) {
                values.loops[i] =
                    LoopType(next(unit.integer(at + QString("/loops/%1").arg(i)) + i, 1, 4));
                values.switches[i] =
                    SwitchType(next(unit.integer(at + QString("/switches/%1").arg(i)) + i, 1, 4));
                unit.set(at + QString("/loops/%1").arg(i), int(values.loops[i]));
                unit.set(at + QString("/switches/%1").arg(i), int(values.switches[i]));
            }
            values.controlChanges = {{2, 5, 17}, {9, 20, 254}};
            QJsonArray programs;
            // Every third slot from the first, 0, 3, 6 and 9, is set to none. The others get 11 *
            // i + 1: 12, 23, 45, 56, 78 and 89, all different, so a swapped slot would show.
            for (int i = 0; i < 10; ++i) {
                values.programChangeNumbers[i] =
                    static_cast<unsigned char>(i % 3 ? 11 * i + 1 : 255);
                programs.append(values.programChangeNumbers[i]);
            }
            values.expressionPedal = PresetExpressionPedal(6, 12, CHARACTERISTIC_LINEAR, 3, 120);
            PresetGroups groups;
            groups.name = groups.loops = groups.switches = true;
            groups.controlChanges = groups.programChanges = groups.pedal = true;
            proxy.changePresetSettings(8, 4, values, groups);
            unit.set(at + "/name", qs(values.name));
            unit.set(at + "/footswitchType", int(values.footswitchType));
            unit.set(at + "/bufferLoop", int(values.bufferLoop));
            unit.set(at + "/controlChanges", ccList(values.controlChanges));
            unit.set(at + "/programChangeNumbers", programs);
            unit.set(at + "/expressionPedal",
                     QJsonObject{{"midiDeviceNumber", 6},
                                 {"controllerNumber", 12},
                                 {"characteristic", int(CHARACTERISTIC_LINEAR)},
                                 {"toeUp", 3},
                                 {"toeDown", 120}});
        });
        // A MIDI block that holds program changes says nothing of the control
        // changes: the emptied list needs a block of its own.
        QTest::newRow("preset: control changes emptied beside program changes")
            << Change([=](KELTRA &proxy, UnitJson &unit) {
                   const QString at = "banks/0/presets/7";
                   // With an empty list to begin with, clearing it would change nothing and the
                   // row would prove nothing.
                   QVERIFY(!unit.at(at + "/controlChanges").toArray().isEmpty());
                   PresetData values;
                   // Passed on as it is, because the footswitch type goes along with the write and
                   // must not change here.
                   values.footswitchType = FootswitchType(unit.integer(at + "/footswitchType"));
                   QJsonArray programs;
                   for (int i = 0; i < 10; ++i) {
                       values.programChangeNumbers[i] = static_cast<unsigned char>(next(
                           unit.integer(at + QString("/programChangeNumbers/%1").arg(i)), 1, 128));
                       programs.append(values.programChangeNumbers[i]);
                   }
                   PresetGroups groups;
                   // `values.controlChanges` was never filled. Flagging its group is what makes
                   // the empty list an order to clear and not a value left out.
                   groups.controlChanges = groups.programChanges = true;
                   proxy.changePresetSettings(0, 7, values, groups);
                   unit.set(at + "/controlChanges", QJsonArray());
                   unit.set(at + "/programChangeNumbers", programs);
               });
        QTest::newRow("MIDI device: every group in one command") << Change([=](KELTRA &proxy,
                                                                               UnitJson &unit) {
            // Index 6 in the saved state, device 7 in the call below.
            const QString at = "midiDevices/6";
            MidiDevice values;
            values.name = unit.text(at + "/name") == "ALL AT ONCE" ? "AGAIN" : "ALL AT ONCE";
            values.channel = static_cast<unsigned char>(next(unit.integer(at + "/channel"), 1, 16));
            values.sendFirstCC = !unit.boolean(at + "/sendFirstCC");
            values.tapTempo = MidiDeviceTapTempo(next(unit.integer(at + "/tapTempo"), 1, 3));
            QJsonArray list;
            for (int k = 0; k < 20; ++k) {
                // Slots 0, 4, 8, 12 and 16 stay undefined with 255; the others get numbers from 81
                // to 99.
                values.controllers[k] =
                    Controller("SLOT " + std::to_string(k + 1), k % 4 ? 80 + k : 255);
                list.append(QJsonObject{{"name", qs(values.controllers[k].name)},
                                        {"number", values.controllers[k].number}});
            }
            values.tapController =
                static_cast<unsigned char>(next(unit.integer(at + "/tapController"), 1, 20));
            values.tapControllerValue =
                static_cast<unsigned char>(next(unit.integer(at + "/tapControllerValue"), 0, 127));
            values.noteNumber =
                static_cast<unsigned char>(next(unit.integer(at + "/noteNumber"), 0, 127));
            values.noteType = TapTempoNote(next(unit.integer(at + "/noteType"), 1, 3));
            // One flag for each of the nine values written to the expected state below. They are
            // given by position, so a further group would need its own flag here to be covered.
            MidiDeviceGroups groups{true, true, true, true, true, true, true, true, true};
            proxy.changeMidiDeviceSettings(7, values, groups);
            unit.set(at + "/name", qs(values.name));
            unit.set(at + "/channel", int(values.channel));
            unit.set(at + "/sendFirstCC", values.sendFirstCC);
            unit.set(at + "/tapTempo", int(values.tapTempo));
            unit.set(at + "/controllers", list);
            unit.set(at + "/tapController", int(values.tapController));
            unit.set(at + "/tapControllerValue", int(values.tapControllerValue));
            unit.set(at + "/noteNumber", int(values.noteNumber));
            unit.set(at + "/noteType", int(values.noteType));
        });

        stepped("MIDI in channel", "midiIn/channel", 1, 16,
                [](KELTRA &p, int v) { p.changeChannel(v); });
        // 255 lies outside the range 1 to 16 that the row above steps through, so switching the
        // channel off and on again needs a row of its own.
        QTest::newRow("MIDI in channel inactive") << Change([](KELTRA &proxy, UnitJson &unit) {
            const int value = unit.integer("midiIn/channel") == 255 ? 16 : 255;
            proxy.changeChannel(value);
            unit.set("midiIn/channel", value);
        });
        stepped("MIDI in PC function", "midiIn/pcFunction", 1, 3,
                [](KELTRA &p, int v) { p.changePCFunction(MidiInPCFunction(v)); });
        stepped("MIDI in CC function", "midiIn/ccFunction", 1, 2,
                [](KELTRA &p, int v) { p.changeCCFunction(MidiInCCFunction(v)); });

        stepped("pedal characteristic", "expressionPedal/characteristic", 1, 3,
                [](KELTRA &p, int v) { p.changeCharacteristic(ExpressionPedalCharacteristic(v)); });
        stepped("pedal period", "expressionPedal/period", 1, 5,
                [](KELTRA &p, int v) { p.changePeriod(ExpressionPedalPeriod(v)); });
        stepped("pedal toe up", "expressionPedal/toeUp", 0, 127,
                [](KELTRA &p, int v) { p.changeToeUp(v); });
        stepped("pedal toe down", "expressionPedal/toeDown", 0, 127,
                [](KELTRA &p, int v) { p.changeToeDown(v); });
        stepped("pedal MIDI device", "expressionPedal/midiDeviceNumber", 1, 10,
                [](KELTRA &p, int v) { p.changeMidiDeviceNumber(v); });
        stepped("pedal controller", "expressionPedal/controllerNumber", 1, 20,
                [](KELTRA &p, int v) { p.changeControllerNumber(v); });

        // The call counts outputs from 1 and the saved state from 0. The first and the last output
        // are tested to cover both ends of that shift.
        stepped("switch output 1", "switchOut/0", 1, 3,
                [](KELTRA &p, int v) { p.changeSwitchOut(SwitchOutSetting(v), 1); });
        stepped("switch output 6", "switchOut/5", 1, 3,
                [](KELTRA &p, int v) { p.changeSwitchOut(SwitchOutSetting(v), 6); });

        stepped("bank/preset change mode", "settings/bankPresetChangeMode", 1, 2,
                [](KELTRA &p, int v) { p.changeBankPresetChangeMode(BankPresetChangeMode(v)); });
        flipped("recall user banks only", "settings/recallUsersBankOnly",
                [](KELTRA &p, bool v) { p.changeRecallUserBanksOnly(v); });
        flipped("one time MIDI send", "settings/oneTimeModeMidiSend",
                [](KELTRA &p, bool v) { p.changeOneTimeMidiModeSend(v); });
        stepped("wah pad 1 loop", "settings/wahPad1", 1, 7,
                [](KELTRA &p, int v) { p.changeWahPad1(WahPadSetting(v)); });
        stepped("wah pad 2 loop", "settings/wahPad2", 1, 7,
                [](KELTRA &p, int v) { p.changeWahPad2(WahPadSetting(v)); });
        stepped("click protection", "settings/clickProtection", 1, 3,
                [](KELTRA &p, int v) { p.changeClickProtection(ClickProtection(v)); });
        flipped("loops split", "settings/loopsSplit",
                [](KELTRA &p, bool v) { p.changeLoopsSplit(v); });
        stepped("keyboard type", "settings/keyboardType", 1, 2,
                [](KELTRA &p, int v) { p.changeKeyboardType(KeyboardType(v)); });
        stepped("preset change name", "settings/presetChangeName", 1, 2,
                [](KELTRA &p, int v) { p.changePresetChangeName(PresetChangeName(v)); });
    }

    // Runs one row: the function changes the unit through the proxy and the expected state in
    // memory, and the unit's saved state must then equal the expected one in every value.
    void changeWritesExactlyItsField()
    {
        QFETCH(Change, change);
        // The state after one row is the state before the next: the unit's
        // state file is large, and reading it once per row is enough.
        if (knownState.isEmpty())
            knownState = unit.sim.readState();
        const QJsonObject before = knownState;
        // Emptied before the checks. A failed check leaves the method early, and the next row then
        // reads the real state again instead of building on an outdated one.
        knownState = QJsonObject();
        UnitJson expected(before);
        // Recording starts after the state was read and right before the change, so it holds the
        // traffic of this row alone.
        TrafficRecorder traffic;
        change(*unit.proxy, expected);

        // A single command even for the rows that change several groups of a record at once.
        QCOMPARE(traffic.sent().size(), 1);
        // Guards the table itself: a row whose new value equals the old one would pass without
        // testing anything.
        QVERIFY2(!firstDifference(before, expected.object()).isEmpty(), "the row changes nothing");
        const QJsonObject after = unit.sim.readState();
        // The whole state is compared, not just the changed field, so a write that also altered
        // another record is found and named by its path.
        const QString difference = firstDifference(after, expected.object());
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        // Reached only when the checks have passed; the state just read then serves the next row
        // as its start.
        knownState = after;
    }

    // The unit refuses: the write, then "RET" with the error number, and the
    // unit's own words as the failure.
    void rejectedWriteThrowsTheUnitsText()
    {
        // The text contains a colon, which also parts the fields of the simulator's option, so it
        // has to come through whole.
        const QString text = "BANK 5 IS LOCKED: TRY AGAIN";
        // The option names the command to refuse, here WBB with the field A5, then the error
        // number 7 and the text. Other commands are answered as usual.
        ProxyOnUnit refusing({"--error-on", "WBB/A5:7:" + text});
        QVERIFY(refusing.start());
        const QJsonObject before = refusing.sim.readState();
        TrafficRecorder traffic;

        QCOMPARE(failureOf([&] { refusing.proxy->changeBankName("NEW", 5); }), text);

        const QList<TrafficRecorder::Command> sent = traffic.sent();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[0].parts, QStringList({"WBB", "A5", "BNEW"}));
        QCOMPARE(sent[1].parts, QStringList({"RET", "A7"}));
        // Both the refused write and the request for the description got a reply.
        QCOMPARE(traffic.receivedCount(), 2);
        // A refused write must leave the unit as it was.
        QVERIFY(firstDifference(before, refusing.sim.readState()).isEmpty());

        // The refusal leaves the link in step: the next exchange is normal.
        traffic.clear();
        QCOMPARE(qs(refusing.proxy->getBankName(4)),
                 UnitJson(before).at("banks/4/name").toString());
        QCOMPARE(traffic.sentNames(), QStringList({"RBB"}));
    }

    // When the description request fails too, its own failure is what the
    // caller sees, not a made-up text.
    void failedDescriptionRequestLeavesItsOwnFailure()
    {
        // The write is refused with error 3 and the RET that asks for its text gets no answer. The
        // time-out therefore runs out in full, which is why the short one is used.
        ProxyOnUnit refusing({"--error-on", "WOS:3:REFUSED", "--silent-on", "RET"}, faultTimeout);
        QVERIFY(refusing.start());
        TrafficRecorder traffic;
        QCOMPARE(failureOf([&] { refusing.proxy->changeLoopsSplit(true); }),
                 QString("Receiving timeout"));
        QCOMPARE(traffic.sentNames(), QStringList({"WOS", "RET"}));
    }

    // An output number outside 1 to 6 sends the bare command, which the unit accepts.
    void switchOutputSevenSendsNoValue()
    {
        const QJsonObject before = unit.sim.readState();
        TrafficRecorder traffic;
        unit.proxy->changeSwitchOut(SwitchOutSetting(2), 7);
        const QList<TrafficRecorder::Command> sent = traffic.sent();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].parts, QStringList({"WSO"}));
        QVERIFY(firstDifference(before, unit.sim.readState()).isEmpty());
    }

    void getFrameComparesTheFrameID()
    {
        // Written straight to the connection, so no proxy method waits for the reply and it is
        // still there for getFrame to fetch.
        MasterFrame command = FrameFactory().readOtherSettings();
        *unit.connection << command;
        QCOMPARE(unit.proxy->getFrame(command.getFrameID()).getFrameID(), command.getFrameID());

        MasterFrame another = FrameFactory().readOtherSettings();
        *unit.connection << another;
        try {
            // The reply carries the ID of the command just sent, but the next number is asked for,
            // so the two cannot match.
            unit.proxy->getFrame(another.getFrameID() + 1);
            QFAIL("a reply to another frame was accepted");
        } catch (const std::runtime_error &e) {
            // getFrame throws an object, not a pointer like the commands, so it is caught by
            // reference here and not through failureOf. The text must match to the letter.
            QCOMPARE(QString(e.what()), QString("Nieprawidlowy numer ramki"));
        }
    }

    // Replies are taken whatever frame ID they carry; only getFrame insists on
    // the command's.
    void repliesAreNotPairedByFrameID()
    {
        ScriptedUnit fake(foreignIDs());
        QVERIFY(fake.start());
        auto connection = std::make_shared<Connection>(fake.path, normalTimeout);
        KELTRA proxy(connection);

        QCOMPARE(qs(proxy.getDeviceInfo().text1), QString("FOREIGN"));
        // A write accepts the foreign ID just as the read above does; an exception here would fail
        // the test.
        proxy.changeBankName("ANY", 3);

        // The same unit answers with the same foreign ID, and this time the ID is compared and the
        // reply refused.
        MasterFrame command = FrameFactory().readDeviceInfo();
        *connection << command;
        QVERIFY_EXCEPTION_THROWN(proxy.getFrame(command.getFrameID()), std::runtime_error);
    }

    // The reply to a command the proxy gave up on comes before the next
    // command's own: it is passed over, not decoded as the device information
    // it is not. Outside a job's session the port must stay open for the
    // reply that follows it.
    void lateReplyIsNotTakenForTheNext_data()
    {
        // The time between the late reply and the command's own. Both values are well below the
        // 300 ms time-out, so the second reply still arrives in time.
        QTest::addColumn<int>("pauseMs");
        QTest::addColumn<bool>("inSession");

        QTest::newRow("both replies at once") << 0 << false;
        QTest::newRow("own reply a moment later") << 50 << false;
        QTest::newRow("within a job's session") << 50 << true;
    }

    void lateReplyIsNotTakenForTheNext()
    {
        QFETCH(int, pauseMs);
        QFETCH(bool, inSession);
        ScriptedUnit fake(firstAnswerLate(), std::chrono::milliseconds(pauseMs));
        QVERIFY(fake.start());
        KELTRA proxy(std::make_shared<Connection>(fake.path, faultTimeout));
        // Filled only for the row that asks for a session. Declared after the proxy, so the
        // session ends before the proxy it was given is destroyed.
        std::optional<UnitSession> session;
        if (inSession)
            session.emplace(proxy);

        // The unit holds back this reply, so the call gives up after its time-out. The reply comes
        // out only with the next command.
        QCOMPARE(failureOf([&] { proxy.changeBankName("GIVEN UP", 3); }),
                 QString("Receiving timeout"));
        DeviceInfo info;
        // The reply to the rename arrives first, with a bare status 0. The call has to pass over
        // it and return the fields of the second reply.
        QCOMPARE(failureOf([&] { info = proxy.getDeviceInfo(); }), QString());
        QCOMPARE(qs(info.text1), QString("ECHOING"));
        QCOMPARE(info.firmwareVersionMajor, 7);
    }

    // A fault of the unit or the link gives its message; tolerated quirks
    // give the normal result. Either way the next exchange works.
    void unitFaults_data()
    {
        // A null `failure` means that the quirk is tolerated and the normal result is expected.
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<unsigned int>("timeout");
        QTest::addColumn<QString>("failure");

        // Only RDI goes unanswered, so the read of the MIDI in data that ends the test can show
        // that the link still works.
        QTest::newRow("silence") << QStringList{"--silent-on", "RDI"} << faultTimeout
                                 << "Receiving timeout";
        QTest::newRow("corrupted checksum")
            << QStringList{"--corrupt-checksum-on", "RDI"} << normalTimeout << "Incorrect Checksum";
        QTest::newRow("noise around the frame")
            << QStringList{"--noise"} << normalTimeout << QString();
        QTest::newRow("lower-case checksum")
            << QStringList{"--lowercase-checksum"} << normalTimeout << QString();
        // The time-out bounds each byte, not the whole reply, which takes
        // longer than one time-out here.
        QTest::newRow("slow bytes within the time-out")
            << QStringList{"--byte-delay-ms", "20"} << faultTimeout << QString();
    }

    // Each row has a simulator of its own, because the faults are set by its start options and
    // would otherwise disturb the other tests.
    void unitFaults()
    {
        QFETCH(QStringList, options);
        QFETCH(unsigned int, timeout);
        QFETCH(QString, failure);
        ProxyOnUnit faulty(options, timeout);
        QVERIFY(faulty.start());
        const UnitJson state(faulty.sim.readState());

        DeviceInfo info;
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(failureOf([&] { info = faulty.proxy->getDeviceInfo(); }), failure);
        // `info` is compared only when the call returned normally; after an exception it was never
        // filled.
        if (failure.isNull()) {
            QCOMPARE(info.firmwareVersionMajor, state.integer("deviceInfo/firmwareVersionMajor"));
            QCOMPARE(qs(info.text2), state.at("deviceInfo/text2").toString());
            // Proves that the row tests what it claims. At 20 ms a byte, more than 15 bytes take
            // longer than the 300 ms time-out, and the call must still succeed.
            if (options.contains("--byte-delay-ms"))
                QVERIFY(clock.elapsed() > timeout);
        }
        // A second exchange after the fault or quirk: bytes left over from the first would spoil
        // this reply.
        std::unique_ptr<MidiInData> midiIn(faulty.proxy->getMidiInData());
        QCOMPARE(int(midiIn->pcFunction), state.integer("midiIn/pcFunction"));
    }

private:
    // Started once and kept for the whole run. Changes made by one test stay for the next, so
    // tests take their reference from the unit's present state and not from fixed values.
    ProxyOnUnit unit;
    // The state after the last row that passed, or empty when it has to be read from the unit
    // again.
    QJsonObject knownState;
};

// Creates a QCoreApplication, so the test has an event loop but needs no display.
QTEST_GUILESS_MAIN(TestKELTRA)
#include "TestKELTRA.moc"
