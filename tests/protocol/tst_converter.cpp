/*
 * Pins down the conversions between raw bytes, text, hexadecimal and log notation, and the removal
 * of a substring. Most tests are table-driven: Qt Test calls the _data slot first and then runs
 * the slot of the same name once for each row. The tests share no state, so their order does not
 * matter.
 */
#include "ProtocolText.h"
#include "protocol/Converter.h"

#include <QtTest>

class TestConverter : public QObject
{
    Q_OBJECT

private slots:
    void bytesAndTextKeepZeroBytes();
    void vectorToHexString_data();
    void vectorToHexString();
    void toLogString_data();
    void toLogString();
    void eraseAllSubStr_data();
    void eraseAllSubStr();
};

void TestConverter::bytesAndTextKeepZeroBytes()
{
    // The zero in the middle would cut the text short if it were handled as a C string, and 0xC3
    // checks that a byte above 0x7F survives the trip through char.
    const std::vector<unsigned char> bytes = {0x41, 0x00, 0x42, 0xC3};
    const std::string text = Converter::vectorToString(bytes);
    QCOMPARE(text.size(), std::size_t(4));
    QCOMPARE(text[1], '\0');
    QCOMPARE(text[3], '\xC3');
    QCOMPARE(Converter::stringToVector(text), bytes);
    QVERIFY(Converter::stringToVector(std::string()).empty());
}

void TestConverter::vectorToHexString_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("hex");

    QTest::newRow("firmware bytes") << QByteArray::fromHex("01ab00") << "01AB00";
    // The leading zero matters: two digits per byte keep the byte boundaries readable.
    QTest::newRow("single byte below 0x10") << QByteArray::fromHex("0f") << "0F";
    QTest::newRow("highest byte") << QByteArray::fromHex("ff") << "FF";
    QTest::newRow("nothing") << QByteArray() << "";
}

void TestConverter::vectorToHexString()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, hex);
    const std::vector<unsigned char> input(bytes.begin(), bytes.end());
    QCOMPARE(QString::fromStdString(Converter::vectorToHexString(input)), hex);
}

void TestConverter::toLogString_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("log");

    QTest::newRow("RDI command, frame 1")
        << QByteArray::fromHex("02311c5244493733323903") << "<STX>1<FS>RDI7329<ETX>";
    QTest::newRow("separators by name") << QByteArray::fromHex("1d1e1f") << "<GS><RS><US>";
    QTest::newRow("line feed by value") << QByteArray::fromHex("0a") << "<0x0A>";
    QTest::newRow("zero byte by value") << QByteArray::fromHex("00") << "<0x00>";
    QTest::newRow("byte above 0x7F by value") << QByteArray::fromHex("c3") << "<0xC3>";
    // DEL is a control character too, yet it passes through as it is, unlike the bytes below 0x20
    // in the rows above.
    QTest::newRow("space and DEL unchanged") << QByteArray::fromHex("207f") << " \x7F";
    QTest::newRow("empty") << QByteArray() << "";
}

void TestConverter::toLogString()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, log);
    QCOMPARE(QString::fromLatin1(Converter::toLogString(text.toStdString()).c_str()), log);
}

void TestConverter::eraseAllSubStr_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");

    QTest::newRow("every occurrence") << "a%sb%sc"
                                      << "abc";
    // Removing the inner %s joins the outer characters into a new %s, which must go as well; a
    // single pass from left to right would leave it behind.
    QTest::newRow("occurrence formed by a removal") << "%%ss"
                                                    << "";
    QTest::newRow("only the pattern, repeated") << "%s%s%s"
                                                << "";
    // The percent sign is followed by a space here, so the full pattern never occurs.
    QTest::newRow("parts of the pattern stay") << "100% sure"
                                               << "100% sure";
    QTest::newRow("nothing to remove") << "RDI"
                                       << "RDI";
}

void TestConverter::eraseAllSubStr()
{
    QFETCH(QString, text);
    QFETCH(QString, result);
    std::string value = text.toStdString();
    Converter::eraseAllSubStr(value, "%s");
    QCOMPARE(QString::fromStdString(value), result);
}

QTEST_APPLESS_MAIN(TestConverter)
#include "tst_converter.moc"
