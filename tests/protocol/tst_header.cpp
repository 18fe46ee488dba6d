/*
 * Checks the frame header as text: up to seven elements joined by GS, from the frame ID to the
 * sender. Parsing fills a Header from such text and leaves the defaults in the elements after the
 * ID that the text does not reach; rendering writes the elements up to the last one that differs
 * from its default. The tables exercise both directions, and bad numbers must make parsing throw.
 * Headers built without text take their ID from a counter shared by the process, so the test that
 * depends on it sets it first.
 */
#include "ProtocolText.h"
#include "protocol/Header.h"

#include <QtTest>

#include <boost/lexical_cast.hpp>

// In the texts of these tables '|' stands for the GS separator.
class TestHeader : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void commandHeadersTakeConsecutiveIds();
    void parse_data();
    void parse();
    void render_data();
    void render();
    void rejected_data();
    void rejected();
    void failedParseKeepsEarlierElements();
};

// The constants are compared with literals because rendering drops trailing elements that equal
// them: with other defaults a short header such as "12" would mean something else. A fresh header
// has nothing to write after the ID, hence element 0.
void TestHeader::defaults()
{
    QCOMPARE(Header::separator, '\x1D');
    QCOMPARE(Header::defaultRecriverStatus, std::string("All"));
    QCOMPARE(Header::defaultFrameNumber, 1ULL);
    QCOMPARE(Header::defaultMaxFrameNumber, 1ULL);
    QCOMPARE(Header::defaultDataTransformation, std::string("NET"));
    QCOMPARE(Header::defaultDirection, std::string());
    QCOMPARE(Header::defaultSender, std::string());

    const Header header;
    QCOMPARE(header.receiverStatus, Header::defaultRecriverStatus);
    QCOMPARE(header.frameNumber, Header::defaultFrameNumber);
    QCOMPARE(header.maxFrameNumber, Header::defaultMaxFrameNumber);
    QCOMPARE(header.dataTransformation, Header::defaultDataTransformation);
    QCOMPARE(header.direction, Header::defaultDirection);
    QCOMPARE(header.sender, Header::defaultSender);
    QCOMPARE(header.lastNonDefaultElement(), 0);
}

void TestHeader::commandHeadersTakeConsecutiveIds()
{
    // Setting the counter makes the result independent of headers built earlier. The two default
    // headers move it from 12 to 14, and parsing "99" leaves it there.
    Header::nextFrameNumber = 12;
    const Header first;
    const Header second;
    QCOMPARE(first.frameID, 12ULL);
    QCOMPARE(second.frameID, 13ULL);
    QCOMPARE(first.toString(), std::string("12"));

    const Header parsed(std::string("99"));
    QCOMPARE(parsed.frameID, 99ULL);
    QCOMPARE(Header::nextFrameNumber.load(), 14ULL); // parsing does not count
}

void TestHeader::parse_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qulonglong>("frameID");
    QTest::addColumn<QByteArray>("receiverStatus");
    QTest::addColumn<qulonglong>("frameNumber");
    QTest::addColumn<qulonglong>("maxFrameNumber");
    QTest::addColumn<QByteArray>("dataTransformation");
    QTest::addColumn<QByteArray>("direction");
    QTest::addColumn<QByteArray>("sender");
    QTest::addColumn<QByteArray>("rendered");

    QTest::newRow("frame ID alone")
        << QByteArray("12") << 12ULL << QByteArray("All") << 1ULL << 1ULL << QByteArray("NET")
        << QByteArray() << QByteArray() << QByteArray("12");
    QTest::newRow("defaults written out")
        << QByteArray("7|All|1|1|NET") << 7ULL << QByteArray("All") << 1ULL << 1ULL
        << QByteArray("NET") << QByteArray() << QByteArray() << QByteArray("7");
    QTest::newRow("empty text") << QByteArray() << 0ULL << QByteArray("All") << 1ULL << 1ULL
                                << QByteArray("NET") << QByteArray() << QByteArray()
                                << QByteArray("0");
    // An empty piece is a value of its own for a text element and does not bring back "All". It
    // differs from the default, so it is written out again.
    QTest::newRow("empty receiver status")
        << QByteArray("5||2") << 5ULL << QByteArray() << 2ULL << 1ULL << QByteArray("NET")
        << QByteArray() << QByteArray() << QByteArray("5||2");
    QTest::newRow("every element")
        << QByteArray("9|Dev|2|3|RAW|IN|KELTRA") << 9ULL << QByteArray("Dev") << 2ULL << 3ULL
        << QByteArray("RAW") << QByteArray("IN") << QByteArray("KELTRA")
        << QByteArray("9|Dev|2|3|RAW|IN|KELTRA");
    // Reading stops after the sender, so the "1.5" further on does not throw as it would in the
    // place of a number.
    QTest::newRow("pieces after the seventh ignored")
        << QByteArray("9|All|1|1|NET||X|extra|1.5") << 9ULL << QByteArray("All") << 1ULL << 1ULL
        << QByteArray("NET") << QByteArray() << QByteArray("X") << QByteArray("9|All|1|1|NET||X");
    QTest::newRow("plus sign") << QByteArray("+3") << 3ULL << QByteArray("All") << 1ULL << 1ULL
                               << QByteArray("NET") << QByteArray() << QByteArray()
                               << QByteArray("3");
    // A number that is present but empty gives 0, whereas a missing one keeps its default of 1.
    // The zeros differ from the defaults and are therefore rendered.
    QTest::newRow("empty numbers read as 0")
        << QByteArray("|All||") << 0ULL << QByteArray("All") << 0ULL << 0ULL << QByteArray("NET")
        << QByteArray() << QByteArray() << QByteArray("0|All|0|0");
    // The conversion to an unsigned type accepts the sign and wraps, so -1 becomes 2^64 - 1.
    QTest::newRow("minus wraps around")
        << QByteArray("-1") << 18446744073709551615ULL << QByteArray("All") << 1ULL << 1ULL
        << QByteArray("NET") << QByteArray() << QByteArray() << QByteArray("18446744073709551615");
    QTest::newRow("largest frame ID")
        << QByteArray("18446744073709551615") << 18446744073709551615ULL << QByteArray("All")
        << 1ULL << 1ULL << QByteArray("NET") << QByteArray() << QByteArray()
        << QByteArray("18446744073709551615");
}

void TestHeader::parse()
{
    QFETCH(QByteArray, text);
    QFETCH(qulonglong, frameID);
    QFETCH(QByteArray, receiverStatus);
    QFETCH(qulonglong, frameNumber);
    QFETCH(qulonglong, maxFrameNumber);
    QFETCH(QByteArray, dataTransformation);
    QFETCH(QByteArray, direction);
    QFETCH(QByteArray, sender);
    QFETCH(QByteArray, rendered);

    const Header header(gsText(text.constData()));
    QCOMPARE(header.frameID, frameID);
    QCOMPARE(header.receiverStatus, receiverStatus.toStdString());
    QCOMPARE(header.frameNumber, frameNumber);
    QCOMPARE(header.maxFrameNumber, maxFrameNumber);
    QCOMPARE(header.dataTransformation, dataTransformation.toStdString());
    QCOMPARE(header.direction, direction.toStdString());
    QCOMPARE(header.sender, sender.toStdString());
    QCOMPARE(header.toString(), gsText(rendered.constData()));
}

// The element column is both the member to change and the expected lastNonDefaultElement().
// Elements in front of it are written even at their defaults, since the position tells them apart:
// a sender alone gives "3|All|1|1|NET||X", with an empty piece for the direction.
void TestHeader::render_data()
{
    QTest::addColumn<int>("element");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("rendered");

    QTest::newRow("all defaults") << 0 << QByteArray() << QByteArray("3");
    QTest::newRow("receiver status") << 1 << QByteArray("Dev") << QByteArray("3|Dev");
    QTest::newRow("frame number") << 2 << QByteArray("2") << QByteArray("3|All|2");
    QTest::newRow("max frame number") << 3 << QByteArray("4") << QByteArray("3|All|1|4");
    QTest::newRow("data transformation") << 4 << QByteArray("RAW") << QByteArray("3|All|1|1|RAW");
    QTest::newRow("direction") << 5 << QByteArray("IN") << QByteArray("3|All|1|1|NET|IN");
    QTest::newRow("sender only") << 6 << QByteArray("X") << QByteArray("3|All|1|1|NET||X");
}

void TestHeader::render()
{
    QFETCH(int, element);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, rendered);

    // Parsing "3" fixes the ID without touching the counter. Element 0 matches no case and leaves
    // the header at its defaults.
    Header header(std::string("3"));
    const std::string text = value.toStdString();
    switch (element) {
    case 1:
        header.receiverStatus = text;
        break;
    case 2:
        header.frameNumber = std::stoull(text);
        break;
    case 3:
        header.maxFrameNumber = std::stoull(text);
        break;
    case 4:
        header.dataTransformation = text;
        break;
    case 5:
        header.direction = text;
        break;
    case 6:
        header.sender = text;
        break;
    }
    QCOMPARE(header.lastNonDefaultElement(), element);
    QCOMPARE(header.toString(), gsText(rendered.constData()));
    // Reading the shortened text back must render the same text, so leaving off the defaults loses
    // nothing.
    QCOMPARE(Header(header.toString()).toString(), header.toString());
}

void TestHeader::rejected_data()
{
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("letter in frame ID") << QByteArray("A1");
    QTest::newRow("space in frame ID") << QByteArray("1 ");
    QTest::newRow("lone sign as frame ID") << QByteArray("-");
    // One more than the largest frame ID that the parse table accepts.
    QTest::newRow("frame ID above 64 bits") << QByteArray("18446744073709551616");
    QTest::newRow("fraction as frame number") << QByteArray("1|All|1.5");
    QTest::newRow("word as max frame number") << QByteArray("1|All|1|max");
}

void TestHeader::rejected()
{
    QFETCH(QByteArray, text);
    QVERIFY_EXCEPTION_THROWN(Header(gsText(text.constData())), boost::bad_lexical_cast);
}

void TestHeader::failedParseKeepsEarlierElements()
{
    Header header(std::string("1"));
    // Elements are stored one by one as they are read, so a throw leaves a mixture: 5 and "Dev"
    // are in, "x" stops the parse, and 9 is not reached, which leaves the maximum at 1. Code that
    // catches the exception must not take the header for unchanged.
    QVERIFY_EXCEPTION_THROWN(header.deparseHeader(gsText("5|Dev|x|9")), boost::bad_lexical_cast);
    QCOMPARE(header.frameID, 5ULL);
    QCOMPARE(header.receiverStatus, std::string("Dev"));
    QCOMPARE(header.maxFrameNumber, 1ULL);
}

// The Q_OBJECT class is defined in a .cpp file, so the moc output has to be included here, after
// the class.
QTEST_APPLESS_MAIN(TestHeader)
#include "tst_header.moc"
