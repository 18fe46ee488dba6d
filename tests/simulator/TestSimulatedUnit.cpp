// The simulated unit driven directly: command frame in, reply frame out.

#include "FrameChecksum.h"
#include "SimulatedUnit.h"
#include "StateFile.h"
#include "StateSaver.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Data blocks in the rows are written with '|' for the level-0 separator GS,
// '^' for RS and '~' for US, which none of the texts here contain.
std::string wire(const QByteArray &notation)
{
    // Works on a copy one byte at a time, so UTF-8 names pass through untouched: bytes of a
    // multi-byte character are 0x80 or above and cannot match the three ASCII signs.
    std::string text = notation.toStdString();
    for (char &c : text) {
        // The chain tests one sign after another and falls through to the byte itself, so "RBB|A5"
        // becomes RBB, GS, A5 while letters and digits stay as they are.
        c = c == '|' ? '\x1D' : c == '^' ? '\x1E' : c == '~' ? '\x1F' : c;
    }
    return text;
}

// The inverse of wire(), applied to replies so that expected values can be written, and failures
// printed, with visible separators.
QByteArray notation(const std::string &text)
{
    QByteArray out = QByteArray::fromStdString(text);
    out.replace('\x1D', '|').replace('\x1E', '^').replace('\x1F', '~');
    return out;
}

// Builds STX, decimal frame ID, FS, data, checksum and ETX. The data must already hold the real
// separators, which is why exchange() runs wire() first.
std::string commandFrame(const std::string &data, unsigned long long id = 1)
{
    // The checksum covers the ID, the FS and the data but neither STX nor ETX. For ID 1 and "RDI"
    // that is "1", FS, "RDI", with the checksum digits 7329 seen in wholeFrame().
    std::string covered = std::to_string(id) + '\x1C' + data;
    return '\x02' + covered + FrameChecksum::hex(covered) + '\x03';
}

// What the tests look at in a reply. A frame that fails the checks in parseReply() leaves the
// defaults in place.
struct Reply
{
    unsigned long long frameID = 0;
    // Stays -1 when the frame is malformed, a value that no row expects, so a broken reply fails
    // the status comparison instead of passing for an answer.
    int status = -1;
    std::string fields; // the data block after the status
};

// Checks the frame layout and checksum of a reply and splits it.
Reply parseReply(const std::string &frame)
{
    Reply reply;
    const std::size_t fs = frame.find('\x1C');
    // Seven bytes are STX, FS, four checksum digits and ETX. The size test has to come first,
    // because front() and back() need a non-empty string and the substr() calls below subtract up
    // to six from the size.
    if (frame.size() < 7 || frame.front() != '\x02' || frame.back() != '\x03' ||
        fs == std::string::npos) {
        return reply;
    }
    // Leaves out STX in front and the five bytes of checksum and ETX behind. A nine-byte reply of
    // STX, "7", FS, "2", "DB38", ETX gives three covered bytes: "7", FS, "2".
    const std::string covered = frame.substr(1, frame.size() - 6);
    // The comparison is case-sensitive, so a reply has to carry its digits in the same case as
    // FrameChecksum::hex() writes them.
    if (frame.substr(frame.size() - 5, 4) != FrameChecksum::hex(covered)) {
        return reply;
    }
    reply.frameID = std::stoull(frame.substr(1, fs - 1));
    // The data runs from behind FS to the checksum. With nine bytes and FS at index 2 the length
    // is 9 - 6 - 2 = 1, the lone status digit of an error reply.
    std::string data = frame.substr(fs + 1, frame.size() - 6 - fs);
    // With no GS in the data, find() gives npos, substr(0, npos) takes the whole text as the
    // status, and the fields stay empty.
    std::size_t gs = data.find('\x1D');
    reply.status = std::stoi(data.substr(0, gs));
    // The text keeps its leading GS, which is why the expected fields in the rows begin with '|'.
    reply.fields = gs == std::string::npos ? std::string() : data.substr(gs);
    return reply;
}

// One round trip in row notation under the default frame ID 1. The returned ID is not checked
// here; wholeFrame() and frameProblems() cover the echo.
Reply exchange(SimulatedUnit &unit, const QByteArray &data)
{
    return parseReply(unit.handleFrame(commandFrame(wire(data))));
}

// Sets the member at a path such as "banks/5/presets/2/loops/0".
void setPath(QJsonValueRef target, QStringList path, const QJsonValue &value)
{
    if (path.isEmpty()) {
        target = value;
        return;
    }
    const QString head = path.takeFirst();
    if (target.isArray()) {
        // toArray() returns a value, not a view into the target, so the changed copy must be
        // assigned back below. Without that step on each level the new value would be lost on the
        // way up.
        QJsonArray array = target.toArray();
        setPath(array[head.toInt()], path, value);
        target = array;
    } else {
        QJsonObject object = target.toObject();
        // An unknown key is inserted by operator[], so a misspelled path in a row adds a member to
        // the expected state and makes the comparison fail rather than being skipped.
        setPath(object[head], path, value);
        target = object;
    }
}

// Gives the state expected after a write: the factory state with the listed members replaced and
// everything else equal.
QJsonObject withChanges(QJsonObject state, const QJsonObject &changes)
{
    // setPath() needs a QJsonValueRef, which refers to a member of a container, so the state is
    // wrapped as the one member of a helper object and unwrapped at the end.
    QJsonObject root{{"root", state}};
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        setPath(root["root"], it.key().split('/'), it.value());
    }
    return root["root"].toObject();
}

// The lines of the state file that changes marks: "banks/5", "midiDevices/9"
// (device 10) or "others".
QStringList markedLines(const StateChanges &changes)
{
    // The order is fixed: banks by number, then MIDI devices by index, then "others". writes()
    // compares the list with linesOf() as it stands, so the order counts.
    QStringList lines;
    for (std::size_t b = 0; b < changes.banks.size(); ++b) {
        if (changes.banks[b]) {
            lines << "banks/" + QString::number(b);
        }
    }
    for (std::size_t i = 0; i < changes.midiDevices.size(); ++i) {
        if (changes.midiDevices[i]) {
            lines << "midiDevices/" + QString::number(i);
        }
    }
    if (changes.others) {
        lines << "others";
    }
    return lines;
}

// The same lines for the paths of the members a write changed.
QStringList linesOf(const QJsonObject &changes)
{
    QStringList lines;
    // The keys come sorted as text, which agrees with markedLines() as long as a row touches one
    // record. A row changing banks 5 and 10 would list "banks/10" first here but "banks/5" first
    // there.
    for (const QString &path : changes.keys()) {
        const QStringList parts = path.split('/');
        // A bank or a MIDI device has a line of its own, named by the first two path parts:
        // "banks/5/presets/2/loops" gives "banks/5". A path such as "midiIn/channel" falls under
        // "others".
        const bool ownLine = parts[0] == "banks" || parts[0] == "midiDevices";
        const QString line = ownLine ? parts[0] + "/" + parts[1] : "others";
        // Several members of one record share a line, so four wah pad paths of bank 99 still give
        // the single entry "banks/99".
        if (!lines.contains(line)) {
            lines << line;
        }
    }
    return lines;
}

// A file that cannot be opened reads as empty. The callers compare with non-empty text, so a
// missing file shows up as a difference.
QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A plain bit-by-bit CRC-32 (reflected polynomial, all-ones start, inverted result), kept apart
// from the unit's own calculation so that the two can check each other. No bytes at all give 0.
std::uint32_t referenceCrc32(const std::vector<unsigned char> &bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int i = 0; i < 8; ++i) {
            // The lowest bit decides whether the polynomial is mixed in after the shift, since the
            // reflected form handles the least significant bit first.
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        }
    }
    return ~crc;
}

// Builds the upload command for one chunk, with numbers counted from 1. The number must lie within
// the image: a start beyond its end would make the unsigned difference wrap around.
QByteArray chunkCommand(int number, const std::vector<unsigned char> &image)
{
    const std::size_t begin = std::size_t(number - 1) * 512;
    // Cuts the last chunk short. For an image of 1124 bytes, chunk 3 begins at 1024 and ends at
    // 1124 instead of 1536, so it carries 100 bytes as 200 digits.
    const std::size_t end = std::min(image.size(), begin + 512);
    QByteArray bytes(reinterpret_cast<const char *>(image.data() + begin), int(end - begin));
    return "WFD|A" + QByteArray::number(number) + "|B" + bytes.toHex().toUpper();
}

} // namespace

// Qt Test runs the private slots on one object and feeds a slot with the rows of its "_data"
// partner. The tests build their own SimulatedUnit, so no state passes from one row to the next;
// the factory state in the two members is shared and not written after initTestCase().
class TestSimulatedUnit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void wholeFrame();
    void frameProblems_data();
    void frameProblems();
    void reads_data();
    void reads();
    void singleSubfieldRepliesParseAsContainers_data();
    void singleSubfieldRepliesParseAsContainers();
    void writes_data();
    void writes();
    void rejections_data();
    void rejections();
    void combinedWrites_data();
    void combinedWrites();
    void oneGroupPerWrite_data();
    void oneGroupPerWrite();
    void stateFileSavedLineByLine();
    void stateSaverWritesTheLastText();
    void injectedError();
    void firmwareInstalledOnRestart();
    void firmwareChunkRejections_data();
    void firmwareChunkRejections();
    void firmwareLimits();

private:
    // The factory state, parsed once: JSON parsing is slow under sanitizers.
    QJsonObject factoryJson;
    // The same state as text, which lets the refusal tests check that nothing changed with one
    // string comparison.
    std::string factoryText;
};

// Qt Test calls this before the other slots, so they can rely on both members being filled.
void TestSimulatedUnit::initTestCase()
{
    factoryJson = UnitState::initial().toJson();
    factoryText = UnitState::initial().toJsonText();
}

void TestSimulatedUnit::wholeFrame()
{
    // RDI as the editor's first command, answered under the same frame ID.
    SimulatedUnit unit;
    // Adjacent literals are joined before fromHex() sees them: STX, "1", FS, "RDI", "7329", ETX.
    // commandFrame() and parseReply() both take their checksums from FrameChecksum, so the fixed
    // bytes here are what pins its values.
    std::string command = QByteArray::fromHex("02311c524449373332390"
                                              "3")
                              .toStdString();
    QCOMPARE(QByteArray::fromStdString(unit.handleFrame(command)).toHex(),
             QByteArray("02311c301d414b454c5452411d42534e20343731312d303034321d43321d4431331d45"
                        "331d4634323143333803"));
    // An error reply carries the number alone.
    command = QByteArray::fromHex("02371c5242421d413130304333374403").toStdString();
    QCOMPARE(QByteArray::fromStdString(unit.handleFrame(command)).toHex(),
             QByteArray("02371c324442333803"));
}

void TestSimulatedUnit::frameProblems_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("status");
    QTest::addColumn<qulonglong>("frameID");

    // The ID is written in decimal, so 0xBEEF travels as "48879"; only the checksum is
    // hexadecimal.
    std::string lower = commandFrame("RSO", 0xBEEF);
    // Covers the four checksum digits and stops before ETX, the last byte. The data keeps its
    // capitals, since a lower-case descriptor would be refused for another reason.
    for (std::size_t i = lower.size() - 5; i < lower.size() - 1; ++i) {
        lower[i] = char(std::tolower(static_cast<unsigned char>(lower[i])));
    }
    QTest::newRow("lower-case hex digits")
        << QByteArray::fromStdString(lower) << 0 << qulonglong(0xBEEF);
    QTest::newRow("large frame ID echoed")
        << QByteArray::fromStdString(commandFrame("RSO", 18446744073709551615ULL)) << 0
        << qulonglong(18446744073709551615ULL);
    // Index 5 is the "O" of "RSO", behind STX, "4", FS, "R" and "S". The checksum still belongs to
    // the old text, so the unit answers 14, yet it can read and echo the ID.
    QTest::newRow("wrong checksum")
        << QByteArray::fromStdString(commandFrame("RSO", 4)).replace(5, 1, "X") << 14
        << qulonglong(4);
    // Without FS, or with an ID that is no number, there is no ID to echo, so the error comes back
    // under frame ID 0. The checksums of both rows are right, which keeps status 14 out of the
    // picture.
    QTest::newRow("no end of header")
        << QByteArray::fromStdString('\x02' + std::string("RSO") + FrameChecksum::hex("RSO") +
                                     '\x03')
        << 15 << qulonglong(0);
    QTest::newRow("frame ID not a number")
        << QByteArray::fromStdString('\x02' + std::string("x\x1CRSO") +
                                     FrameChecksum::hex("x\x1CRSO") + '\x03')
        << 15 << qulonglong(0);
}

// Hands over the raw frame instead of using exchange(), which could only build well-formed ones.
void TestSimulatedUnit::frameProblems()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, status);
    QFETCH(qulonglong, frameID);

    SimulatedUnit unit;
    Reply reply = parseReply(unit.handleFrame(frame.toStdString()));
    // Checked before the ID, because a reply that cannot be parsed also has ID 0; its status of -1
    // is what tells it from a real error reply.
    QCOMPARE(reply.status, status);
    QCOMPARE(qulonglong(reply.frameID), frameID);
}

void TestSimulatedUnit::reads_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("fields");

    QTest::newRow("device information")
        << QByteArray("RDI") << QByteArray("|AKELTRA|BSN 4711-0042|C2|D13|E3|F42");
    // "Z7" and "a1" are no fields of this read, and the answer equals that of the plain "RMI" row
    // below.
    QTest::newRow("unknown field letters ignored")
        << QByteArray("RMI|Z7|a1") << QByteArray("|A255|B2|C1");
    QTest::newRow("bank echoes its number")
        << QByteArray("RBB|A5") << QByteArray("|A5|BMETAL 1|C3|D5|E1|F6");
    QTest::newRow("bank with a multi-byte name")
        << QByteArray("RBB|A98") << QByteArray("|A98|BCAF\xC3\x89|C3|D8|E1|F5");
    QTest::newRow("bank with an empty name")
        << QByteArray("RBB|A99") << QByteArray("|A99|B|C1|D9|E2|F8");
    // A preset with no control changes, program changes or pedal has no 'G' field at all, rather
    // than an empty one.
    QTest::newRow("preset without MIDI block")
        << QByteArray("RBP|A0|B0")
        << QByteArray("|A0|B0|CRHYTHM 0|D0|EA1^B1^C2^D1^E2^F1^G2|FA2^B1^C2^D1^E2^F1");
    // A lone subfield is written as G, RS, c10. The RS in front marks 'G' as a container even
    // though there is nothing to separate.
    QTest::newRow("single program change starts with its separator")
        << QByteArray("RBP|A0|B4")
        << QByteArray("|A0|B4|CINTRO 0|D0|EA1^B1^C2^D1^E2^F1^G2|FA2^B1^C2^D1^E2^F1|G^c10");
    QTest::newRow("pedal alone starts with its separator")
        << QByteArray("RBP|A0|B3")
        << QByteArray(
               "|A0|B3|CCHORUS 0|D3|EA2^B2^C1^D2^E1^F2^G1|FA1^B2^C1^D2^E1^F2|G^nA2~B4~C3~D10~E120");
    // Within 'G' the capitals number the control changes, the lower-case letters up to the pedal
    // name program change slots (e is the fifth, h the eighth), and n holds the pedal. A control
    // change value of 254 is among those a unit may hold.
    QTest::newRow("loop modifier with toggles, control changes, two programs, pedal")
        << QByteArray("RBP|A1|B4")
        << QByteArray("|A1|B4|COUTRO 1|D2|EA3^B3^C4^D1^E2^F3^G4|FA2^B1^C2^D1^E2^F1"
                      "|GAA5~B3~C98^BA6~B4~C111^CA7~B5~C254^DA8~B6~C9^e71^h7"
                      "^nA5~B15~C3~D14~E113");
    // The twenty letters F to Y are the controllers. An unused one is still sent, with an empty
    // name and the number 255.
    QTest::newRow("MIDI device without controllers")
        << QByteArray("RMD|A7")
        << QByteArray("|A7|BPITCH|C7|D0|E2|FA^B255|GA^B255|HA^B255|IA^B255|JA^B255|KA^B255"
                      "|LA^B255|MA^B255|NA^B255|OA^B255|PA^B255|QA^B255|RA^B255|SA^B255"
                      "|TA^B255|UA^B255|VA^B255|WA^B255|XA^B255|YA^B255|a1|b77|c43|d2");
    QTest::newRow("MIDI in") << QByteArray("RMI") << QByteArray("|A255|B2|C1");
    QTest::newRow("expression pedal")
        << QByteArray("REP") << QByteArray("|C2|D3|E0|F127|G112|H3987|I0|J2|K3");
    QTest::newRow("switch outputs") << QByteArray("RSO") << QByteArray("|A1|B2|C3|D1|E2|F3");
    QTest::newRow("other settings")
        << QByteArray("ROS") << QByteArray("|A1|B0|C1|D3|E7|F2|G0|J1|K2|L0");
    QTest::newRow("error text") << QByteArray("RET|A3")
                                << QByteArray("|A3|BPRESET NUMBER OUT OF RANGE (0-9)");
    QTest::newRow("error text of an unknown number")
        << QByteArray("RET|A99") << QByteArray("|A99|BUNKNOWN ERROR NUMBER");
}

void TestSimulatedUnit::reads()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, fields);

    SimulatedUnit unit;
    Reply reply = exchange(unit, command);
    QCOMPARE(reply.status, 0);
    // The whole text is compared, so the order of the fields is part of what the rows fix, not
    // just their values.
    QCOMPARE(notation(reply.fields), fields);
}

void TestSimulatedUnit::singleSubfieldRepliesParseAsContainers_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<char>("only");

    // Both rows read bank 0, whose factory presets 4 and 3 hold one program change and one pedal
    // assignment respectively, as the rows of reads_data() show.
    QTest::newRow("program change") << 4 << 'c';
    QTest::newRow("expression pedal") << 3 << 'n';
}

void TestSimulatedUnit::singleSubfieldRepliesParseAsContainers()
{
    // The editor parses replies with the field parser; without the leading
    // separator 'G' would come back as a plain value.
    QFETCH(int, preset);
    QFETCH(char, only);

    SimulatedUnit unit;
    Reply reply = exchange(unit, "RBP|A0|B" + QByteArray::number(preset));
    // Takes what follows the last GS, which is the MIDI block because 'G' closes the preset's
    // reply. The text then starts with the descriptor itself, as in G, RS, c10.
    std::string text = reply.fields.substr(reply.fields.rfind('\x1D') + 1);
    Field midi(LEVEL_0, text);
    QCOMPARE(midi.descriptor, 'G');
    QCOMPARE(int(midi.subfields.size()), 1);
    QCOMPARE(midi.subfields[0].descriptor, only);
}

// Each row names the members that may differ from the factory state afterwards. writes() compares
// the complete state, so a side effect on an unlisted member fails the row.
void TestSimulatedUnit::writes_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QJsonObject>("changes");

    const QString p52 = "banks/5/presets/2/";
    QTest::newRow("bank name") << QByteArray("WBB|A5|BRock")
                               << QJsonObject{{"banks/5/name", "Rock"}};
    QTest::newRow("bank name in UTF-8")
        << QByteArray("WBB|A0|BG\xC5\x81\xC3\x93WNY")
        << QJsonObject{{"banks/0/name", QString::fromUtf8("G\xC5\x81\xC3\x93WNY")}};
    QTest::newRow("wah pads of a bank") << QByteArray("WBB|A99|C3|D7|E2|F0")
                                        << QJsonObject{{"banks/99/wahPad1Action", 3},
                                                       {"banks/99/wahPad1PresetNumber", 7},
                                                       {"banks/99/wahPad2Action", 2},
                                                       {"banks/99/wahPad2PresetNumber", 0}};
    QTest::newRow("unknown letters ignored")
        << QByteArray("WBB|A5|Z1|BX|a3") << QJsonObject{{"banks/5/name", "X"}};
    QTest::newRow("preset name and footswitch")
        << QByteArray("WBP|A9|B9|CSOLO|D3")
        << QJsonObject{{"banks/9/presets/9/name", "SOLO"}, {"banks/9/presets/9/footswitchType", 3}};
    // Subfield A sets the buffer loop and B to G the six loops in order, so "A1^B1^C2^D2^E2^F2^G3"
    // gives bufferLoop 1 and loops 1, 2, 2, 2, 2, 3.
    QTest::newRow("loops, then the footswitch type")
        << QByteArray("WBP|A5|B2|EA1^B1^C2^D2^E2^F2^G3|D2")
        << QJsonObject{{p52 + "bufferLoop", 1},
                       {p52 + "loops", QJsonArray{1, 2, 2, 2, 2, 3}},
                       {p52 + "footswitchType", 2}};
    QTest::newRow("switches") << QByteArray("WBP|A5|B2|FA4^B3^C2^D1^E1^F1|D1")
                              << QJsonObject{{p52 + "switches", QJsonArray{4, 3, 2, 1, 1, 1}},
                                             {p52 + "footswitchType", 1}};
    // Commands may send a lone subfield without the leading separator that replies carry, so the
    // unit must accept "Gc10" as well. Slot c is index 2. The D0 equals the factory's type and is
    // therefore not listed as a change.
    QTest::newRow("single program change arrives as a plain value")
        << QByteArray("WBP|A4|B0|Gc10|D0")
        << QJsonObject{{"banks/4/presets/0/programChangeNumbers/2", 10}};
    // 255 stands for "no program change" and is stored as such, although it lies outside the range
    // that real program numbers are held to.
    QTest::newRow("program change removed with 255")
        << QByteArray("WBP|A0|B4|Gc255|D0")
        << QJsonObject{{"banks/0/presets/4/programChangeNumbers/2", 255}};
    QTest::newRow("pedal alone arrives as a plain value")
        << QByteArray("WBP|A5|B2|GnA10~B20~C1~D0~E127|D2")
        << QJsonObject{{p52 + "expressionPedal", QJsonObject{{"midiDeviceNumber", 10},
                                                             {"controllerNumber", 20},
                                                             {"characteristic", 1},
                                                             {"toeUp", 0},
                                                             {"toeDown", 127}}},
                       {p52 + "footswitchType", 2}};
    QTest::newRow("pedal without device or controller")
        << QByteArray("WBP|A0|B1|GnA255~B255~C2~D0~E0|D1")
        << QJsonObject{{"banks/0/presets/1/expressionPedal", QJsonObject{{"midiDeviceNumber", 255},
                                                                         {"controllerNumber", 255},
                                                                         {"characteristic", 2},
                                                                         {"toeUp", 0},
                                                                         {"toeDown", 0}}}};
    // As the MIDI editor sends them: entries set to none first, then the
    // others, then fillers up to twenty; entries with value 255 are not kept.
    QByteArray list = "WBP|A0|B1|GAA3~B2~C255^BA1~B3~C64^CA2~B1~C254";
    // Continues the list behind the entries A, B and C: k = 4 gives letter D with controller 4, k
    // = 20 gives T with controller 20. The two entries with values 64 and 254 are all that
    // remains, in the order sent.
    for (int k = 4; k <= 20; ++k) {
        list += "^" + QByteArray(1, char('A' + k - 1)) + "A1~B" + QByteArray::number(k) + "~C255";
    }
    QTest::newRow("control changes without none and fillers")
        << list + "|D3"
        << QJsonObject{
               {"banks/0/presets/1/controlChanges",
                QJsonArray{
                    QJsonObject{{"midiDeviceNumber", 1}, {"controllerNumber", 3}, {"value", 64}},
                    QJsonObject{{"midiDeviceNumber", 2}, {"controllerNumber", 1}, {"value", 254}}}},
               {"banks/0/presets/1/footswitchType", 3}};
    // Device 20 does not exist, but an entry with value 255 is dropped instead of checked. The
    // rejections show the contrast: device 11 with value 5 is refused.
    QTest::newRow("fillers of preset 0 name device 20")
        << QByteArray("WBP|A0|B7|GAA20~B1~C255^BA20~B2~C255|D3")
        << QJsonObject{{"banks/0/presets/7/controlChanges", QJsonArray()}};
    QTest::newRow("single control change arrives as a plain value")
        << QByteArray("WBP|A0|B7|GAA4~B9~C0|D3")
        << QJsonObject{{"banks/0/presets/7/controlChanges",
                        QJsonArray{QJsonObject{
                            {"midiDeviceNumber", 4}, {"controllerNumber", 9}, {"value", 0}}}}};
    // A bare 'G' clears the control changes, whereas leaving 'G' out keeps them, as the name and
    // footswitch rows show.
    QTest::newRow("empty MIDI block is the empty list")
        << QByteArray("WBP|A0|B7|G|D3")
        << QJsonObject{{"banks/0/presets/7/controlChanges", QJsonArray()}};
    QTest::newRow("MIDI device fields")
        << QByteArray("WMD|A10|BFX RACK|C16|D1|E3|a20|b254|c0|d3")
        << QJsonObject{
               {"midiDevices/9/name", "FX RACK"},   {"midiDevices/9/channel", 16},
               {"midiDevices/9/sendFirstCC", true}, {"midiDevices/9/tapTempo", 3},
               {"midiDevices/9/tapController", 20}, {"midiDevices/9/tapControllerValue", 254},
               {"midiDevices/9/noteNumber", 0},     {"midiDevices/9/noteType", 3}};
    QTest::newRow("MIDI device channel inactive")
        << QByteArray("WMD|A1|C255") << QJsonObject{{"midiDevices/0/channel", 255}};
    // Controller fields start at F, so F is index 0 and Y index 19. In "FAWAH" the first letter is
    // the field, the second the subfield, and the name is "WAH".
    QTest::newRow("controllers") << QByteArray("WMD|A7|FAWAH^B11|YA^B255")
                                 << QJsonObject{{"midiDevices/6/controllers/0",
                                                 QJsonObject{{"name", "WAH"}, {"number", 11}}},
                                                {"midiDevices/6/controllers/19",
                                                 QJsonObject{{"name", ""}, {"number", 255}}}};
    QTest::newRow("MIDI in") << QByteArray("WMI|A16|B3|C2")
                             << QJsonObject{{"midiIn/channel", 16},
                                            {"midiIn/pcFunction", 3},
                                            {"midiIn/ccFunction", 2}};
    QTest::newRow("expression pedal") << QByteArray("WEP|C1|D5|E10|F100|J255|K20")
                                      << QJsonObject{{"expressionPedal/characteristic", 1},
                                                     {"expressionPedal/period", 5},
                                                     {"expressionPedal/toeUp", 10},
                                                     {"expressionPedal/toeDown", 100},
                                                     {"expressionPedal/midiDeviceNumber", 255},
                                                     {"expressionPedal/controllerNumber", 20}};
    // The command succeeds but changes nothing, so the expected list of marked lines is empty as
    // well.
    QTest::newRow("calibration is read-only") << QByteArray("WEP|G5|H6|I1") << QJsonObject();
    QTest::newRow("switch output") << QByteArray("WSO|D2") << QJsonObject{{"switchOut/3", 2}};
    QTest::newRow("switch output without a value field") << QByteArray("WSO") << QJsonObject();
    QTest::newRow("other settings") << QByteArray("WOS|A2|B1|C0|D7|E1|F3|G1|J2|K1|L1")
                                    << QJsonObject{{"settings/bankPresetChangeMode", 2},
                                                   {"settings/recallUsersBankOnly", true},
                                                   {"settings/oneTimeModeMidiSend", false},
                                                   {"settings/wahPad1", 7},
                                                   {"settings/wahPad2", 1},
                                                   {"settings/clickProtection", 3},
                                                   {"settings/loopsSplit", true},
                                                   {"settings/keyboardType", 2},
                                                   {"settings/presetChangeName", 1},
                                                   {"settings/onTheFlyMode", true}};
}

// A successful write answers with status 0 and no fields. The marks are compared as well as the
// state, since a change without its mark would not reach the state file.
void TestSimulatedUnit::writes()
{
    QFETCH(QByteArray, command);
    QFETCH(QJsonObject, changes);

    SimulatedUnit unit;
    Reply reply = exchange(unit, command);
    QCOMPARE(reply.status, 0);
    QCOMPARE(notation(reply.fields), QByteArray());
    // Only a write that changes the state asks for it to be saved, and only
    // for the lines of the state file that hold what it changed.
    QCOMPARE(markedLines(unit.takeChanges()), linesOf(changes));
    QCOMPARE(unit.state().toJson(), withChanges(factoryJson, changes));
}

void TestSimulatedUnit::rejections_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");

    const QString bank = "BANK NUMBER OUT OF RANGE (0-99)";
    const QString preset = "PRESET NUMBER OUT OF RANGE (0-9)";
    const QString device = "MIDI DEVICE NUMBER OUT OF RANGE (1-10)";
    const QString range = "VALUE OUT OF RANGE";
    const QString setting = "UNKNOWN SETTING VALUE";
    QTest::newRow("unknown command") << QByteArray("XYZ|A1") << 1 << "UNKNOWN COMMAND";
    QTest::newRow("lower-case descriptor") << QByteArray("rdi") << 1 << "UNKNOWN COMMAND";
    QTest::newRow("bank 100") << QByteArray("RBB|A100") << 2 << bank;
    // "-1" is a number, so it fails the range check with 2. Text that does not parse, such as
    // "five" or a value with a blank, gets 6 instead.
    QTest::newRow("bank -1") << QByteArray("WBB|A-1|BX") << 2 << bank;
    QTest::newRow("preset 10") << QByteArray("RBP|A0|B10") << 3 << preset;
    QTest::newRow("MIDI device 0") << QByteArray("RMD|A0") << 4 << device;
    QTest::newRow("MIDI device 11") << QByteArray("WMD|A11|BX") << 4 << device;
    QTest::newRow("no bank") << QByteArray("RBB") << 5 << "MISSING ADDRESS FIELD";
    QTest::newRow("no preset") << QByteArray("WBP|A1|CX") << 5 << "MISSING ADDRESS FIELD";
    QTest::newRow("bank not a number") << QByteArray("RBB|Afive") << 6 << "VALUE IS NOT A NUMBER";
    QTest::newRow("value with a blank") << QByteArray("WMI|A 5") << 6 << "VALUE IS NOT A NUMBER";
    QTest::newRow("wah pad action 4") << QByteArray("WBB|A5|C4") << 8 << setting;
    QTest::newRow("wah pad preset 10") << QByteArray("WBB|A5|D10") << 7 << range;
    // The name comes first and is valid, but the bad wah pad action behind it must keep it from
    // being stored. Fields therefore have to be checked before the state is touched.
    QTest::newRow("whole command refused, name included")
        << QByteArray("WBB|A5|BNEW|C0") << 8 << setting;
    QTest::newRow("footswitch type 4") << QByteArray("WBP|A0|B0|D4") << 8 << setting;
    QTest::newRow("loop state 5") << QByteArray("WBP|A0|B0|EA1^B1^C1^D1^E1^F1^G5|D2") << 8
                                  << setting;
    // The container needs the buffer loop and six loops. With G missing it is malformed as a
    // whole, and the six given states are not applied.
    QTest::newRow("loops container short of a loop")
        << QByteArray("WBP|A0|B0|EA1^B1^C1^D1^E1^F1|D2") << 10 << "MALFORMED FIELD";
    QTest::newRow("switch state 0") << QByteArray("WBP|A0|B0|FA0^B1^C1^D1^E1^F1") << 8 << setting;
    QTest::newRow("control change for device 11")
        << QByteArray("WBP|A0|B1|GAA11~B1~C5^BA1~B1~C5") << 4 << device;
    QTest::newRow("control change slot 21")
        << QByteArray("WBP|A0|B1|GAA1~B21~C5^BA1~B1~C5") << 7 << range;
    // 128 is refused while 254 and 255 are accepted in the rows of writes_data(), so the allowed
    // values are not one continuous range.
    QTest::newRow("control change value 128")
        << QByteArray("WBP|A0|B1|GAA1~B1~C128^BA1~B1~C5") << 7 << range;
    QTest::newRow("control change without value")
        << QByteArray("WBP|A0|B1|GAA1~B1^BA1~B1~C5") << 10 << "MALFORMED FIELD";
    QTest::newRow("program change 0") << QByteArray("WBP|A0|B1|Ga0") << 7 << range;
    QTest::newRow("program change 129") << QByteArray("WBP|A0|B1|Gj129") << 7 << range;
    QTest::newRow("pedal for device 0") << QByteArray("WBP|A0|B1|GnA0~B1~C1~D0~E0") << 4 << device;
    QTest::newRow("pedal characteristic 4")
        << QByteArray("WBP|A0|B1|GnA1~B1~C4~D0~E0") << 8 << setting;
    QTest::newRow("preset name with a control byte")
        << QByteArray("WBP|A0|B1|CAB\x01") << 9 << "INVALID NAME";
    // 0xC3 begins a two-byte UTF-8 sequence, and here the name ends before the second byte.
    QTest::newRow("name that is not UTF-8") << QByteArray("WBB|A0|B\xC3") << 9 << "INVALID NAME";
    QTest::newRow("channel 17") << QByteArray("WMD|A1|C17") << 7 << range;
    QTest::newRow("channel 0") << QByteArray("WMI|A0") << 7 << range;
    QTest::newRow("send CC first 2") << QByteArray("WMD|A1|D2") << 7 << range;
    QTest::newRow("tap controller 21") << QByteArray("WMD|A1|a21") << 7 << range;
    // The neighbour 254 is accepted in the "MIDI device fields" row, so this marks the lower edge
    // of the special values.
    QTest::newRow("tap controller value 253") << QByteArray("WMD|A1|b253") << 7 << range;
    QTest::newRow("note number 128") << QByteArray("WMD|A1|c128") << 7 << range;
    QTest::newRow("controller number 128") << QByteArray("WMD|A1|FAX^B128") << 7 << range;
    QTest::newRow("controller without number")
        << QByteArray("WMD|A1|FAX") << 10 << "MALFORMED FIELD";
    QTest::newRow("MIDI in PC function 4") << QByteArray("WMI|B4") << 8 << setting;
    QTest::newRow("period 6") << QByteArray("WEP|D6") << 8 << setting;
    QTest::newRow("pedal device 11") << QByteArray("WEP|J11") << 4 << device;
    QTest::newRow("pedal controller 0") << QByteArray("WEP|K0") << 7 << range;
    QTest::newRow("switch output setting 4") << QByteArray("WSO|A4") << 8 << setting;
    QTest::newRow("wah pad setting 0") << QByteArray("WOS|D0") << 8 << setting;
    QTest::newRow("wah pad setting 8") << QByteArray("WOS|E8") << 8 << setting;
    QTest::newRow("keyboard type 3") << QByteArray("WOS|J3") << 8 << setting;
}

void TestSimulatedUnit::rejections()
{
    QFETCH(QByteArray, command);
    QFETCH(int, number);
    QFETCH(QString, text);

    SimulatedUnit unit;
    Reply reply = exchange(unit, command);
    QCOMPARE(reply.status, number);
    QCOMPARE(notation(reply.fields), QByteArray());
    // A refused command must leave neither a mark for saving nor a trace in the state.
    QVERIFY(!unit.takeChanges().any());
    QVERIFY(unit.state().toJsonText() == factoryText);

    // The same unit goes on answering after the refusal, and its error text for that number can be
    // fetched with RET.
    Reply description = exchange(unit, "RET|A" + QByteArray::number(number));
    QCOMPARE(description.status, 0);
    // The literals are split behind \x1D because a hex escape takes in as many hex digits as
    // follow; "A" and "B" are hex digits and would become part of the escape.
    QCOMPARE(QString::fromStdString(description.fields), "\x1D"
                                                         "A" +
                                                             QString::number(number) +
                                                             "\x1D"
                                                             "B" +
                                                             text);
}

void TestSimulatedUnit::combinedWrites_data()
{
    // The command's descriptor and addressing fields, the read that shows
    // the record, a value differing from the factory's for each group, what
    // every write of the record carries besides, and whether the preset's
    // MIDI groups share one 'G' or each has its own, as the editor's
    // encoders of single changes add them.
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QByteArray>("read");
    QTest::addColumn<QList<QByteArray>>("groups");
    QTest::addColumn<QByteArray>("rider");
    QTest::addColumn<bool>("oneMidiBlock");

    QTest::newRow("bank") << QByteArray("WBB|A5") << QByteArray("RBB|A5")
                          << QList<QByteArray>{"BROCK", "C1", "D7", "E3", "F0"} << QByteArray()
                          << false;
    // Each program change slot counts as a group of its own, while the control changes form one
    // group together, as does the pedal.
    const QList<QByteArray> preset = {
        "CNEW NAME", "EA1^B2^C1^D2^E1^F2^G1", "FA1^B1^C1^D1^E1^F1", "Gc10",
        "Gj20",      "GAA1~B2~C3^BA4~B5~C6",  "GnA3~B4~C1~D5~E100"};
    QTest::newRow("preset, a 'G' per MIDI group")
        << QByteArray("WBP|A5|B2") << QByteArray("RBP|A5|B2") << preset << QByteArray("|D0")
        << false;
    QTest::newRow("preset, one MIDI block") << QByteArray("WBP|A5|B2") << QByteArray("RBP|A5|B2")
                                            << preset << QByteArray("|D0") << true;
    // Here a bare 'G', which empties the list, stands beside other 'G' fields in one command. It
    // must clear the control changes alone and leave the program change and the pedal to their own
    // fields.
    QTest::newRow("preset, control changes emptied")
        << QByteArray("WBP|A5|B2") << QByteArray("RBP|A5|B2")
        << QList<QByteArray>{"CNEW NAME", "G", "Gc10", "GnA3~B4~C1~D5~E100"} << QByteArray("|D0")
        << false;
    // Joins the twenty controllers into one entry of the list, from "FAC1^B100" to "YAC20^B119",
    // because the strict unit counts them as a single group.
    QByteArray controllers;
    for (int k = 0; k < 20; ++k) {
        controllers += (k ? "|" : "") + QByteArray(1, char('F' + k)) + "AC" +
                       QByteArray::number(k + 1) + "^B" + QByteArray::number(100 + k);
    }
    QTest::newRow("MIDI device") << QByteArray("WMD|A3") << QByteArray("RMD|A3")
                                 << QList<QByteArray>{"BFX", "C9",   "D1",  "E3", controllers,
                                                      "a2",  "b100", "c60", "d3"}
                                 << QByteArray() << false;
    QTest::newRow("MIDI in") << QByteArray("WMI") << QByteArray("RMI")
                             << QList<QByteArray>{"A5", "B3", "C2"} << QByteArray() << false;
    QTest::newRow("expression pedal")
        << QByteArray("WEP") << QByteArray("REP")
        << QList<QByteArray>{"C1", "D5", "E10", "F100", "J4", "K7"} << QByteArray() << false;
    QTest::newRow("switch outputs")
        << QByteArray("WSO") << QByteArray("RSO")
        << QList<QByteArray>{"A3", "B1", "C2", "D3", "E1", "F2"} << QByteArray() << false;
    QTest::newRow("other settings")
        << QByteArray("WOS") << QByteArray("ROS")
        << QList<QByteArray>{"A2", "B1", "C0", "D1", "E2", "F3", "G1", "J2", "K1", "L1"}
        << QByteArray() << false;
}

// Every combination of a record's groups in one command: the default unit
// takes it and reads back what the same groups written one by one give; the
// unit that takes one group per write refuses each of two or more and keeps
// what it held, and takes a single group like the default unit.
void TestSimulatedUnit::combinedWrites()
{
    QFETCH(QByteArray, address);
    QFETCH(QByteArray, read);
    QFETCH(QList<QByteArray>, groups);
    QFETCH(QByteArray, rider);
    QFETCH(bool, oneMidiBlock);

    const UnitState factory = UnitState::initial();
    SimulatedUnit unit(factory);
    SimulatedUnit strict(factory);
    strict.refuseSeveralGroups(true);
    const std::string before = exchange(unit, read).fields;

    // The bits of mask select the groups. For the bank, mask 5 takes the groups 0 and 2 and builds
    // "WBB|A5|BROCK|D7". Seven preset groups make 127 combinations, and the ten settings 1023.
    for (int mask = 1; mask < (1 << groups.size()); ++mask) {
        QByteArray command = address;
        QByteArray midi;
        int count = 0;
        // state() gives access to the unit's own state, so the assignment returns it to the
        // factory values without building a new unit for each combination.
        unit.state() = factory;
        for (int i = 0; i < groups.size(); ++i) {
            if (!(mask & (1 << i))) {
                continue;
            }
            ++count;
            const QByteArray &group = groups[i];
            // Writes the group alone while the loop is still collecting the joint command, so
            // after the loop the unit holds the result of the separate writes.
            QCOMPARE(exchange(unit, address + "|" + group + rider).status, 0);
            // The first group opens the block with 'G' and later ones lose theirs: "Gc10" and
            // "Gj20" become "|Gc10^j20".
            if (oneMidiBlock && group.startsWith('G')) {
                midi += (midi.isEmpty() ? "|G" : "^") + group.mid(1);
            } else {
                command += "|" + group;
            }
        }
        // The shared MIDI block follows the other groups and the rider closes the command. With
        // separate 'G' fields midi is empty and adds nothing.
        command += midi + rider;
        const std::string separately = exchange(unit, read).fields;
        // Guards the test data: a single write that left the reply as it was would make the
        // comparisons below prove nothing.
        if (count == 1) {
            QVERIFY2(separately != before, command.constData());
        }

        // Without this reset the joint command would run on top of the separate writes, and a
        // group it failed to apply would go unnoticed.
        unit.state() = factory;
        QVERIFY2(exchange(unit, command).status == 0, command.constData());
        QVERIFY2(exchange(unit, read).fields == separately, command.constData());

        strict.state() = factory;
        const int status = exchange(strict, command).status;
        QVERIFY2(status == (count == 1 ? 0 : int(UnitError::SeveralGroups)), command.constData());
        // A refusal has to show the values from before, not those of the first group taken.
        QVERIFY2(exchange(strict, read).fields == (count == 1 ? separately : before),
                 command.constData());
    }
}

void TestSimulatedUnit::oneGroupPerWrite_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("footswitch type alone") << QByteArray("WBP|A5|B2|D3") << true;
    // Two slots are two groups even inside one 'G', so the count follows what is written and not
    // how many fields carry it. The next two rows show the reverse: two fields for the same slot,
    // or for the control changes, count once.
    QTest::newRow("two program changes in one block")
        << QByteArray("WBP|A5|B2|Gc10^d11|D0") << false;
    QTest::newRow("the same program change twice") << QByteArray("WBP|A5|B2|Gc10|Gc11|D0") << true;
    QTest::newRow("control changes in two blocks")
        << QByteArray("WBP|A5|B2|GAA1~B2~C3|GBA4~B5~C6|D0") << true;
    QTest::newRow("letters the command does not take") << QByteArray("WBB|A5|BX|Z1|a3") << true;
    QTest::newRow("read-only calibration") << QByteArray("WEP|G5|H6|I1|C1") << true;
    QTest::newRow("addresses only") << QByteArray("WMD|A3") << true;
    // Chunk number and data belong together as one group; the end of data and the restart are
    // further groups, hence the two refusals below.
    QTest::newRow("firmware chunk") << QByteArray("WFD|A1|B00") << true;
    QTest::newRow("firmware chunk and end of data") << QByteArray("WFD|A1|B00|C") << false;
    QTest::newRow("end of data and restart") << QByteArray("WFD|C|D") << false;
    // The extra fields would be two groups in a write, but the limit does not apply to a read.
    QTest::newRow("reads are not writes") << QByteArray("RBP|A5|B2|CX|EA1") << true;
}

void TestSimulatedUnit::oneGroupPerWrite()
{
    QFETCH(QByteArray, command);
    QFETCH(bool, accepted);

    SimulatedUnit unit;
    unit.refuseSeveralGroups(true);
    QCOMPARE(exchange(unit, command).status, accepted ? 0 : int(UnitError::SeveralGroups));
    // For accepted commands the status is enough here, since combinedWrites() looks at what they
    // store.
    if (!accepted) {
        QVERIFY(!unit.takeChanges().any());
        QVERIFY(unit.state().toJsonText() == factoryText);
    }
}

// The state file written line by line after each command is the text of the
// whole state written from scratch: every line a command changes is marked.
void TestSimulatedUnit::stateFileSavedLineByLine()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("state.json");
    SimulatedUnit unit;
    StateFile file(path, unit.state());
    // The list reaches the first and last bank and device, the shared line and the firmware steps.
    // Repeated commands are in it on purpose: the second "BSAME" and the second "WFD|D" find
    // nothing left to do, and the file must still match.
    const QList<QByteArray> commands = {
        "WBB|A0|BFIRST|C3",
        "WBB|A99|BLAST",
        "WBP|A5|B2|EA1^B1^C2^D2^E2^F2^G3|D2",
        "WBP|A0|B7|GAA4~B9~C0|c10|nA10~B20~C1~D0~E127|D3",
        "WBP|A99|B9|CEND",
        "WMD|A1|BFIRST DEVICE",
        "WMD|A10|FAWAH^B11|YA^B255|a20",
        "WMI|A16|B3",
        "WEP|C1|D5",
        "WSO|D2",
        "WOS|A2|L1",
        "WBB|A5|BSAME",
        "WBB|A5|BSAME",
        "WBB|A5|C9",
        "WFD|A1|B0102",
        "WFD|C",
        "WFD|D",
        "WFD|D",
        "WBP|A5|B2|CAFTER|D1",
        "WMD|A5|C16",
    };
    for (const QByteArray &command : commands) {
        exchange(unit, command);
        QString error;
        QVERIFY2(file.update(unit.state(), unit.takeChanges(), error), qPrintable(error));
        // Compared after each command, so a line that was changed but not marked is reported with
        // the command that caused it, before a later update of the same line could hide it.
        QVERIFY2(fileContent(path) == QByteArray::fromStdString(unit.state().toJsonText()),
                 command.constData());
        // The temporary file beside the target must be gone once the update has returned.
        QVERIFY(!QFile::exists(path + ".tmp"));
    }
    // One installation although "WFD|D" was sent twice, since the second restart finds no finished
    // image.
    QCOMPARE(unit.state().firmware.installCount, 1);
    QCOMPARE(unit.state().banks[99].name, std::string("LAST"));
}

// Texts handed to the saving thread faster than it writes them end with the
// last one in the file; one still waiting is written before the saver ends.
void TestSimulatedUnit::stateSaverWritesTheLastText()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("state.json");
    {
        // Lives in an inner block so that its destructor has run before the last check on the
        // file.
        StateSaver saver(path);
        for (int i = 0; i < 200; ++i) {
            saver.save(std::to_string(i));
        }
        // Waits at most ten seconds for the thread to catch up. Which of the earlier texts reached
        // the file is left open; "199" must be what stays.
        QVERIFY(saver.waitWritten(std::chrono::seconds(10)));
        QCOMPARE(fileContent(path), QByteArray("199"));
        // Nothing waits for this text, so it is up to the destructor to have it written.
        saver.save("LAST");
    }
    QCOMPARE(fileContent(path), QByteArray("LAST"));
    QVERIFY(!QFile::exists(path + ".tmp"));
}

void TestSimulatedUnit::injectedError()
{
    SimulatedUnit unit;
    // The matcher names the command and one field value, so bank 5 is hit while the same command
    // for bank 6 goes through. The bank keeps its factory name, and RET returns the injected text
    // for the injected number.
    unit.injectError(*CommandMatcher::parse("WBB/A5"), 42, "BANK 5 IS LOCKED");
    QCOMPARE(exchange(unit, "WBB|A5|BX").status, 42);
    QCOMPARE(unit.state().banks[5].name, std::string("METAL 1"));
    QCOMPARE(exchange(unit, "WBB|A6|BX").status, 0);
    QCOMPARE(notation(exchange(unit, "RET|A42").fields), QByteArray("|A42|BBANK 5 IS LOCKED"));
}

void TestSimulatedUnit::firmwareInstalledOnRestart()
{
    // Two full chunks and one of 100 bytes, so the upload covers both a full and a short chunk.
    std::vector<unsigned char> image(512 * 2 + 100);
    for (std::size_t i = 0; i < image.size(); ++i) {
        // The cast keeps the low eight bits: index 36 gives 255 and index 37 gives 262 - 256 = 6.
        // Factor 7 is odd, so the pattern runs through all 256 byte values.
        image[i] = static_cast<unsigned char>(i * 7 + 3);
    }
    SimulatedUnit unit;
    for (int k = 1; k <= 3; ++k) {
        QCOMPARE(exchange(unit, chunkCommand(k, image)).status, 0);
        // Chunks under way are not part of the saved state, so none of them asks for saving.
        QVERIFY(!unit.takeChanges().any());
    }
    QCOMPARE(unit.state().firmware.installCount, 0);

    QCOMPARE(exchange(unit, "WFD|C").status, 0);
    QVERIFY(unit.takeChanges().any());
    // The end of data stages the image and the restart installs it. Until then the version stays
    // at 13, and both steps mark the state for saving.
    QVERIFY(unit.state().firmware.staged);
    QCOMPARE(unit.state().deviceInfo.firmwareVersionMinor, 13);

    QCOMPARE(exchange(unit, "WFD|D").status, 0);
    QVERIFY(unit.takeChanges().any());
    // A reference into the unit's state, so it shows the values after the restart above and would
    // follow later commands too.
    const UnitState::Firmware &f = unit.state().firmware;
    QCOMPARE(f.installedSize, 1124LL);
    QCOMPARE(f.installedCrc32, referenceCrc32(image));
    QCOMPARE(f.installCount, 1);
    QVERIFY(!f.staged);
    QVERIFY(unit.installedImage() == image);
    QCOMPARE(notation(exchange(unit, "RDI").fields),
             QByteArray("|AKELTRA|BSN 4711-0042|C2|D14|E3|F42"));

    // The empty image the editor sends as 'C' and 'D' alone is installed too;
    // a restart without a finished image installs nothing.
    QCOMPARE(exchange(unit, "WFD|C").status, 0);
    QCOMPARE(exchange(unit, "WFD|D").status, 0);
    QCOMPARE(unit.state().firmware.installedSize, 0LL);
    QCOMPARE(unit.state().firmware.installCount, 2);
    QCOMPARE(exchange(unit, "WFD|D").status, 0);
    QCOMPARE(unit.state().firmware.installCount, 2);
    // Two installations raise the minor version from 13 to 15; the restart with nothing staged
    // leaves it alone.
    QCOMPARE(unit.state().deviceInfo.firmwareVersionMinor, 15);
}

void TestSimulatedUnit::firmwareChunkRejections_data()
{
    QTest::addColumn<QList<QByteArray>>("commands");
    QTest::addColumn<int>("number");

    // 1024 digits are 512 bytes, the most a chunk may hold; two more digits in the "more than 512
    // bytes" row go over it.
    const QByteArray full = "|B" + QByteArray(1024, 'A');
    // Status 11 stands for chunks out of sequence and 12 for unusable data. A number that cannot
    // be read gets the general 6.
    QTest::newRow("chunk 2 first") << QList<QByteArray>{"WFD|A2" + full} << 11;
    QTest::newRow("chunk skipped") << QList<QByteArray>{"WFD|A1" + full, "WFD|A3" + full} << 11;
    QTest::newRow("chunk repeated")
        << QList<QByteArray>{"WFD|A1" + full, "WFD|A2" + full, "WFD|A2" + full} << 11;
    // A chunk of fewer than 512 bytes can only be the last of an image, so not even the next
    // number in sequence is accepted after it.
    QTest::newRow("chunk after a short one")
        << QList<QByteArray>{"WFD|A1|B00", "WFD|A2" + full} << 11;
    QTest::newRow("odd number of digits") << QList<QByteArray>{"WFD|A1|B123"} << 12;
    QTest::newRow("not hexadecimal") << QList<QByteArray>{"WFD|A1|B12G4"} << 12;
    QTest::newRow("more than 512 bytes") << QList<QByteArray>{"WFD|A1" + full + "00"} << 12;
    QTest::newRow("number without data") << QList<QByteArray>{"WFD|A1"} << 12;
    QTest::newRow("chunk number not a number") << QList<QByteArray>{"WFD|Aone|B00"} << 6;
}

void TestSimulatedUnit::firmwareChunkRejections()
{
    QFETCH(QList<QByteArray>, commands);
    QFETCH(int, number);

    SimulatedUnit unit;
    // Stops before the last command. The earlier ones have to succeed, so that the refusal is
    // caused by the last one and not by its preparation.
    for (int i = 0; i + 1 < commands.size(); ++i) {
        QCOMPARE(exchange(unit, commands[i]).status, 0);
    }
    QCOMPARE(exchange(unit, commands.last()).status, number);

    // A rejected upload can start again from chunk 1 and be installed.
    QCOMPARE(exchange(unit, "WFD|A1|B0102").status, 0);
    QCOMPARE(exchange(unit, "WFD|C").status, 0);
    QCOMPARE(exchange(unit, "WFD|D").status, 0);
    // Two bytes show that chunk 1 began a new image and that nothing of the rejected upload was
    // carried over.
    QCOMPARE(unit.state().firmware.installedSize, 2LL);
}

void TestSimulatedUnit::firmwareLimits()
{
    // The largest image, 1920 full chunks, fits; a chunk 1921 does not.
    SimulatedUnit unit;
    const QByteArray data = "|B" + QByteArray(1024, 'F');
    for (int k = 1; k <= 1920; ++k) {
        // A plain test instead of QCOMPARE, so that a failure can name the chunk among the 1920.
        if (exchange(unit, "WFD|A" + QByteArray::number(k) + data).status != 0) {
            QFAIL(qPrintable(QString("chunk %1 refused").arg(k)));
        }
    }
    // The number is next in sequence, so the refusal comes from the size limit with status 13 and
    // not from the order check with 11.
    QCOMPARE(exchange(unit, "WFD|A1921" + data).status, 13);
    QCOMPARE(exchange(unit, "WFD|C").status, 0);
    QCOMPARE(exchange(unit, "WFD|D").status, 0);
    // 1920 chunks of 512 bytes are 983040. The refused chunk has neither added to the image nor
    // discarded it, so it can still be finished and installed.
    QCOMPARE(unit.state().firmware.installedSize, 983040LL);
    QCOMPARE(unit.state().firmware.installedCrc32,
             referenceCrc32(std::vector<unsigned char>(983040, 0xFF)));
}

// Provides main() with a core application and no GUI. The moc include after it is needed because
// the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSimulatedUnit)
#include "TestSimulatedUnit.moc"
