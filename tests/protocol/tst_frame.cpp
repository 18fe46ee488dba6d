/*
 * Checks how command frames become bytes and how reply bytes become a header, a status and fields.
 * The command tests give a MasterFrame a descriptor and level-0 fields and compare its renderings;
 * the reply tests hand bytes to the SlaveFrame constructor, which yields a parsed frame or throws.
 * Raw frames in the tables are hex: STX, header, FS, data block, four checksum digits, ETX. Frame
 * IDs come from a counter shared by the whole process, so the test of the first IDs has to run
 * ahead of the others.
 */
#include "ProtocolText.h"
#include "protocol/Errors.h"
#include "protocol/MasterData.h"
#include "protocol/MasterFrame.h"
#include "protocol/SlaveData.h"
#include "protocol/SlaveFrame.h"

#include <QtTest>

#include <boost/lexical_cast.hpp>

#include <stdexcept>

Q_DECLARE_METATYPE(std::string)

namespace {

std::vector<unsigned char> hexBytes(const QByteArray &hex)
{
    return Converter::stringToVector(hexText(hex));
}

// Joins the trees of the level-0 fields with ';', so one string shows the order and the nesting of
// a parsed data block: "A=3;B=4" for two plain fields, "A[x=1,y=2]" for a container.
QString fieldTrees(const Frame &frame)
{
    QStringList trees;
    for (const Field &field : frame.data->fields)
        trees << fieldTree(field);
    return trees.join(';');
}

} // namespace

class TestFrame : public QObject
{
    Q_OBJECT

private slots:
    // Must run first: nothing else in this process may build a command before.
    void firstCommandTakesIdOne();
    void commandFrames_data();
    void commandFrames();
    void commandFieldForms();
    void dataBlockTakesLevel0Only();
    void copiesShareHeaderAndData();
    void replyFrames_data();
    void replyFrames();
    void rejectedReplies_data();
    void rejectedReplies();
};

// Qt Test calls the slots in the order of their declaration, which is what puts this one first.
// The frame in lastSendFrame exists already and carries ID 0, yet the first command built here
// still gets 1.
void TestFrame::firstCommandTakesIdOne()
{
    QVERIFY(Data::lastSendFrame);
    QCOMPARE(Data::lastSendFrame->getFrameID(), 0ULL);
    const MasterFrame first;
    const MasterFrame second;
    QCOMPARE(first.getFrameID(), 1ULL);
    QCOMPARE(second.getFrameID(), 2ULL);
}

void TestFrame::commandFrames_data()
{
    QTest::addColumn<qulonglong>("frameID");
    QTest::addColumn<QByteArray>("descriptor");
    QTest::addColumn<QByteArrayList>("fields"); // level-0 field texts, as hex
    QTest::addColumn<QByteArray>("frame");

    QTest::newRow("RDI, frame 1") << 1ULL << QByteArray("RDI") << QByteArrayList()
                                  << QByteArray("02311c5244493733323903");
    QTest::newRow("RBB with A=3, frame 2") << 2ULL << QByteArray("RBB") << QByteArrayList{"4133"}
                                           << QByteArray("02321c5242421d41333841444503");
    QTest::newRow("WBP with containers, frame 3")
        << 3ULL << QByteArray("WBP") << QByteArrayList{"4541311e4232", "46781f79"}
        << QByteArray("02331c5742501d4541311e42321d46781f794143344403");
}

void TestFrame::commandFrames()
{
    QFETCH(qulonglong, frameID);
    QFETCH(QByteArray, descriptor);
    QFETCH(QByteArrayList, fields);
    QFETCH(QByteArray, frame);

    MasterFrame command;
    // The constructor has already taken an ID from the shared counter. The row's ID replaces it
    // because the checksum covers the header, and the expected bytes would otherwise depend on how
    // many commands were built before.
    command.header->frameID = frameID;
    command.setCommandDescriptor(descriptor.toStdString());
    for (const QByteArray &field : fields)
        command.addField(Field(LEVEL_0, hexText(field)));

    const std::string expected = hexText(frame);
    QCOMPARE(command.toString(), expected);
    QCOMPARE(command.toByteArray(), Converter::stringToVector(expected));
    QCOMPARE(command.checksum(), expected.substr(expected.size() - 5, 4));
    // The offsets assume a one-digit frame ID: STX, digit and FS are 3 characters in front,
    // checksum and ETX 5 behind. The RDI frame has 11 characters, and 11 - 8 leaves the 3 of
    // "RDI".
    QCOMPARE(command.parseField(), expected.substr(3, expected.size() - 8));
    QCOMPARE(static_cast<MasterData &>(*command.data).getDescriptor(), descriptor.toStdString());
}

// Integer and string values must both come out as the letter followed by the value, with the minus
// sign kept. Looking up an absent letter gives a result that tests as false, so check it before
// dereferencing.
void TestFrame::commandFieldForms()
{
    MasterFrame command;
    command.setCommandDescriptor("WBN");
    command.addField('A', 7);
    command.addField('B', -5);
    command.addField('C', std::string("BANK 1"));
    QVERIFY(command.contains('B'));
    QVERIFY(!command.contains('D'));
    QCOMPARE(command.parseField(), gsText("WBN|A7|B-5|CBANK 1"));
    QCOMPARE(command['C']->value, std::string("BANK 1"));
    QVERIFY(!command['D']);
}

void TestFrame::dataBlockTakesLevel0Only()
{
    MasterFrame command;
    command.setCommandDescriptor("RBB");
    command.addField('A', 3);
    const std::string before = command.toString();

    for (FieldLevel level : {LEVEL_1, LEVEL_2}) {
        // QFAIL returns from the function, so an accepted subfield ends the test here. The
        // comparison after the loop shows that the two refused fields left the frame as it was.
        try {
            command.addField(Field('B', 1, level));
            QFAIL("a subfield was accepted into the data block");
        } catch (const std::invalid_argument &e) {
            QCOMPARE(QString(e.what()), QString("incorrect field level"));
        }
    }
    QCOMPARE(command.toString(), before);
}

// A copied frame refers to the same header and data objects, so a field added to the copy appears
// in the other frame too. Copying does not give an independent frame.
void TestFrame::copiesShareHeaderAndData()
{
    MasterFrame original;
    original.setCommandDescriptor("RBB");
    MasterFrame copy = original;
    copy.addField('A', 3);
    QCOMPARE(original.parseField(), gsText("RBB|A3"));
    QCOMPARE(original.toString(), copy.toString());

    // Changing a field in place through one copy shows in the other.
    Frame &base = original;
    base['A']->insertIntValue(4);
    QCOMPARE(copy.parseField(), gsText("RBB|A4"));
    QCOMPARE(copy.getFrameID(), original.getFrameID());

    SlaveFrame reply(hexBytes("02321c301d41333933334103"));
    SlaveFrame replyCopy = reply;
    QCOMPARE(replyCopy.data.get(), reply.data.get());
    QCOMPARE(replyCopy.header.get(), reply.header.get());
}

void TestFrame::replyFrames_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<qulonglong>("frameID");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QByteArray>("dataText"); // rendering of the data block, '|' for GS

    // A string literal streamed into a row becomes a QString, which suits the fields column; the
    // QByteArray columns need their type spelled out to match the declaration.
    QTest::newRow("reply with field A3")
        << QByteArray("02321c301d41333933334103") << 2ULL << 0 << "A=3" << QByteArray("|A3");
    QTest::newRow("reply with subfields") << QByteArray("02321c301d4178311e79323434393403") << 2ULL
                                          << 0 << "A[x=1,y=2]" << QByteArray("|Ax1\x1Ey2");
    QTest::newRow("error reply 5")
        << QByteArray("02371c353139373903") << 7ULL << 5 << "" << QByteArray("5");
    // FS is the whole content between STX and the checksum: the missing frame ID and the missing
    // status both read as 0.
    QTest::newRow("shortest reply")
        << QByteArray("021c4339303103") << 0ULL << 0 << "" << QByteArray();
    QTest::newRow("lowercase checksum digits")
        << QByteArray("0231321c301d41333530316103") << 12ULL << 0 << "A=3" << QByteArray("|A3");
    QTest::newRow("status 0 alone")
        << QByteArray("02341c303141343903") << 4ULL << 0 << "" << QByteArray();
    QTest::newRow("empty data block")
        << QByteArray("02341c3039313703") << 4ULL << 0 << "" << QByteArray();
    QTest::newRow("empty status piece")
        << QByteArray("02341c1d41333137353603") << 4ULL << 0 << "A=3" << QByteArray("|A3");
    QTest::newRow("error number without fields")
        << QByteArray("02341c31324233354203") << 4ULL << 12 << "" << QByteArray("12");
    QTest::newRow("empty pieces between GS skipped")
        << QByteArray("02341c301d1d41331d1d42341d3531343703") << 4ULL << 0 << "A=3;B=4"
        << QByteArray("|A3|B4");
    // The header ends at the first FS, and a later one is plain data. The expected literal is
    // split after \x1C because the b behind it would be read as one more hex digit of the escape.
    QTest::newRow("FS inside a field value")
        << QByteArray("02341c301d411c624341453803") << 4ULL << 0 << "A=<FS>b"
        << QByteArray("|A\x1C"
                      "b");
    QTest::newRow("full header, negative status")
        << QByteArray("02391d416c6c1d321d331d4e45541d494e1d4b1c2d331d426162633631454403") << 9ULL
        << -3 << "B=abc" << QByteArray("-3|Babc");
}

void TestFrame::replyFrames()
{
    QFETCH(QByteArray, frame);
    QFETCH(qulonglong, frameID);
    QFETCH(int, status);
    QFETCH(QString, fields);
    QFETCH(QByteArray, dataText);

    const std::vector<unsigned char> bytes = hexBytes(frame);
    SlaveFrame reply(bytes);
    QVERIFY(reply.isCheckSumFromParsedFrameCorrect(bytes));
    QCOMPARE(reply.getFrameID(), frameID);
    QCOMPARE(std::dynamic_pointer_cast<SlaveData>(reply.data)->descriptor, status);
    QCOMPARE(fieldTrees(reply), fields);
    QCOMPARE(reply.parseField(), gsText(dataText.constData()));
}

void TestFrame::rejectedReplies_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("failure"); // message of a thrown runtime_error, or "number"

    const QString checksum = "Incorrect Checksum";
    const QString noHeaderEnd = "Incorrect frame";
    const QString number = "number";

    QTest::newRow("nothing") << QByteArray() << checksum;
    QTest::newRow("five bytes") << QByteArray("021c303003") << checksum;
    QTest::newRow("one checksum digit wrong") << QByteArray("02321c301d41333933334203") << checksum;
    QTest::newRow("content changed under the checksum")
        << QByteArray("02331c301d41333933334103") << checksum;
    QTest::newRow("checksum digits not hexadecimal") << QByteArray("021c7839303103") << checksum;
    // 0000 is the right checksum for empty content, so this frame passes that check and fails at
    // the next step, the search for FS.
    QTest::newRow("six bytes, no room for a header end")
        << QByteArray("023030303003") << noHeaderEnd;
    QTest::newRow("no header end") << QByteArray("02311d303842353803") << noHeaderEnd;
    // In this row and the next the checksum over "10" is right and FS stands where STX or ETX
    // belongs. The search for the header end has to leave out both places.
    QTest::newRow("header end only in the STX slot")
        << QByteArray("1c31303834313503") << noHeaderEnd;
    QTest::newRow("header end only in the ETX slot")
        << QByteArray("023130383431351c") << noHeaderEnd;
    QTest::newRow("word as status") << QByteArray("02341c4f4b1d41334636443503") << number;
    // 2147483648 is one more than the largest 32-bit int, so the conversion must fail and not
    // wrap.
    QTest::newRow("status above 32 bits")
        << QByteArray("02341c323134373438333634383736334203") << number;
    QTest::newRow("space before status") << QByteArray("02341c20303232443603") << number;
    QTest::newRow("letter in frame ID") << QByteArray("0241311c303237344403") << number;
    QTest::newRow("fraction as frame number")
        << QByteArray("02311d416c6c1d312e351c303030393203") << number;
}

void TestFrame::rejectedReplies()
{
    QFETCH(QByteArray, frame);
    QFETCH(QString, failure);

    // Failures arrive in two ways. Checksum and layout errors are thrown as a pointer to
    // runtime_error, which a handler taking a reference would miss and which leaves the catcher to
    // dispose of the object; a bad number arrives as a bad_lexical_cast object. Both handlers
    // compare with the row, so the wrong kind of failure is noticed.
    try {
        SlaveFrame reply(hexBytes(frame));
        QFAIL("the reply was accepted");
    } catch (std::runtime_error *e) {
        const auto owned = keltra::takeOwnership(e);
        QCOMPARE(QString(owned->what()), failure);
    } catch (const boost::bad_lexical_cast &) {
        QCOMPARE(QString("number"), failure);
    }
}

QTEST_APPLESS_MAIN(TestFrame)
#include "tst_frame.moc"
