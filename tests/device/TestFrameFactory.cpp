/*
 * Checks the command frames built by FrameFactory and its judgement of replies, working on bytes
 * in memory with no port or unit. Data-driven rows pair a factory call with the data block it must
 * give, two further tests cover the whole frame and the frame ID sequence, and the last one feeds
 * hand-made replies to isError().
 */
#include "ReplyFrame.h"
#include "device/FrameFactory.h"

#include <QtTest>

#include <functional>

namespace {

// Converts the block to QByteArray because QCOMPARE then shows a mismatch as bytes, control
// characters included.
QByteArray block(const MasterFrame &frame)
{
    return QByteArray::fromStdString(frame.parseField());
}

// Level-0 pieces joined by GS, the way a data block is written.
QByteArray joined(std::initializer_list<const char *> pieces)
{
    QByteArray result;
    for (const char *piece : pieces) {
        // The separator goes in front of a piece once something precedes it, so {"WBP", "A0",
        // "B0"} gets two separators and {"RMI"} gets none. An empty first piece would get no
        // separator after it.
        if (!result.isEmpty())
            result += '\x1D';
        result += piece;
    }
    return result;
}

} // namespace

class TestFrameFactory : public QObject
{
    Q_OBJECT

private slots:
    void commandDataBlocks_data()
    {
        QTest::addColumn<QByteArray>("actual");
        QTest::addColumn<QByteArray>("expected");
        // One factory serves the whole table. Its frame IDs move on from row to row, which does no
        // harm because the expected values hold no ID.
        FrameFactory f;
        // The hex rows give the expected bytes literally, so they check the separator without
        // relying on joined().
        QTest::newRow("RDI") << block(f.readDeviceInfo()) << QByteArray::fromHex("524449");
        QTest::newRow("RBP bank 12 preset 3")
            << block(f.readPresetSettings(12, 3)) << QByteArray::fromHex("5242501d4131321d4233");
        QTest::newRow("RMD device 10")
            << block(f.readMidiDeviceSettings(10)) << QByteArray::fromHex("524d441d413130");
        QTest::newRow("RET error 5")
            << block(f.readErrorDescription(5)) << QByteArray::fromHex("5245541d4135");

        QTest::newRow("RBB bank 0") << block(f.readBankSettings(0)) << joined({"RBB", "A0"});
        QTest::newRow("RMI") << block(f.readMidiInSettings()) << joined({"RMI"});
        QTest::newRow("REP") << block(f.readExpressionPedalSettings()) << joined({"REP"});
        QTest::newRow("RSO") << block(f.readSwitchOutSettings()) << joined({"RSO"});
        QTest::newRow("ROS") << block(f.readOtherSettings()) << joined({"ROS"});
        // Banks 0 and 99 show that numbers go out in plain decimal without padding: A0 and A99.
        QTest::newRow("WBB bank 99") << block(f.writeBankSettings(99)) << joined({"WBB", "A99"});
        QTest::newRow("WBP bank 0 preset 0")
            << block(f.writePresetSettings(0, 0)) << joined({"WBP", "A0", "B0"});
        QTest::newRow("WMD device 1")
            << block(f.writeMidiDeviceSettings(1)) << joined({"WMD", "A1"});
        QTest::newRow("WMI") << block(f.writeMidiInSettings()) << joined({"WMI"});
        QTest::newRow("WEP") << block(f.writeExpressionPedalSettings()) << joined({"WEP"});
        QTest::newRow("WSO") << block(f.writeSwitchOutSettings()) << joined({"WSO"});
        QTest::newRow("WOS") << block(f.writeOtherSettings()) << joined({"WOS"});
        QTest::newRow("WFD") << block(f.writeFirmware()) << joined({"WFD"});
    }

    void commandDataBlocks()
    {
        QFETCH(QByteArray, actual);
        QFETCH(QByteArray, expected);
        QCOMPARE(actual, expected);
    }

    // A command without fields ends with its name; the checksum follows at once.
    void commandWithoutFieldsIsNameThenChecksum()
    {
        MasterFrame frame = FrameFactory().readDeviceInfo();
        const std::string id = std::to_string(frame.getFrameID());
        // The layout is STX, the ID in decimal, FS, the name, the checksum and ETX. In "\x1CRDI"
        // the escape stops after 1C because R is not a hexadecimal digit.
        QCOMPARE(QByteArray::fromStdString(frame.toString()),
                 QByteArray('\x02' + QByteArray::fromStdString(id) + "\x1CRDI" +
                            QByteArray::fromStdString(frame.checksum()) + '\x03'));
    }

    void eachCommandTakesTheNextFrameId()
    {
        FrameFactory factory;
        const MasterFrame first = factory.readOtherSettings();
        // This frame is built and dropped, yet it uses up an ID: if the first is n, this one is n
        // + 1 and the next n + 2.
        const MasterFrame unsentWrite = factory.writeBankSettings(1);
        const MasterFrame third = factory.readBankSettings(1);
        QCOMPARE(unsentWrite.getFrameID(), first.getFrameID() + 1);
        QCOMPARE(third.getFrameID(), first.getFrameID() + 2);
    }

    void isError_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("error");
        auto bytes = [](const std::string &block) {
            const std::vector<unsigned char> raw = replyBytes(block);
            return QByteArray(reinterpret_cast<const char *>(raw.data()), int(raw.size()));
        };
        QTest::newRow("status 0 with a field")
            << QByteArray::fromHex("02321c301d41333933334103") << false;
        // A missing or empty status counts as success, just as 0 does.
        QTest::newRow("empty data block") << bytes("") << false;
        // The literal is split because B is a hexadecimal digit and would otherwise be read as
        // part of the escape.
        QTest::newRow("empty status before fields") << bytes("\x1D"
                                                             "B1")
                                                    << false;
        QTest::newRow("error 5 without fields")
            << QByteArray::fromHex("02371c353139373903") << true;
        QTest::newRow("bare number 12") << bytes("12") << true;
        // A status below zero is an error too, and the field after it does not change that.
        QTest::newRow("negative status with a field") << bytes("-3\x1D"
                                                               "Bx")
                                                      << true;
    }

    void isError()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, error);
        const SlaveFrame frame(std::vector<unsigned char>(bytes.begin(), bytes.end()));
        // A fresh factory is enough here: the verdict comes from the frame passed in, not from
        // commands built earlier.
        QCOMPARE(FrameFactory().isError(frame), error);
    }
};

QTEST_APPLESS_MAIN(TestFrameFactory)
#include "TestFrameFactory.moc"
