/*
 * Checks the checksum against known values, including empty input and bytes above 0x7F, where a
 * signed char could spoil the result.
 */
#include "protocol/Crc16.h"

#include <QtTest>

class TestCrc16 : public QObject
{
    Q_OBJECT

private slots:
    void calculate_data();
    void calculate();
};

void TestCrc16::calculate_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("crc");

    QTest::newRow("check string 123456789") << QByteArray("123456789") << 0xBB3D;
    QTest::newRow("abc") << QByteArray("abc") << 0x9738;
    QTest::newRow("nothing") << QByteArray() << 0x0000;
    QTest::newRow("header end alone") << QByteArray("\x1C") << 0xC901;
    // The input is what lies between STX and the checksum: frame ID 1, FS and RDI. The result
    // appears in the frame as the text 7329.
    QTest::newRow("RDI command, frame 1") << QByteArray::fromHex("311c524449") << 0x7329;
    QTest::newRow("bytes above 0x7F") << QByteArray::fromHex("ff80") << 0x5040;
}

void TestCrc16::calculate()
{
    QFETCH(QByteArray, input);
    QFETCH(int, crc);

    QCOMPARE(Crc16::POLYNOMIAL, std::uint16_t(0x8005));
    QCOMPARE(int(Crc16::calculate(std::vector<unsigned char>(input.begin(), input.end()))), crc);
}

QTEST_APPLESS_MAIN(TestCrc16)
#include "tst_crc16.moc"
