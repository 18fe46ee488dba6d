/*
 * Uploads firmware images through KELTRA to a simulated unit and checks the commands sent, the
 * frame numbers used, the progress reported and the state the unit ends in. The upload cuts an
 * image into 512-byte chunks, sends them as WFD commands numbered from 1, then sends flag C for
 * the end of the data and flag D for the restart. Each test starts its own Unit and compares the
 * state read before the upload with the state after it. A refusal, a cancel or an oversized image
 * has to end the upload with an error text.
 */
#include "SimulatorProcess.h"
#include "TrafficRecorder.h"
#include "device/KELTRA.h"
#include "protocol/Converter.h"
#include "protocol/Errors.h"
#include "protocol/Header.h"

#include <QtTest>

#include <boost/crc.hpp>

#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace {

constexpr int chunkSize = 512;
// 1920 chunks of 512 bytes, the most the unit takes.
constexpr int fullSize = 983040;

using Progress = std::vector<std::pair<int, int>>;

// Every byte value occurs, zero included, so the hexadecimal text and the
// unit's checksum of the image both see the whole range.
std::vector<unsigned char> imageOf(int size)
{
    std::vector<unsigned char> image(static_cast<std::size_t>(size));
    // Seeding with the size gives the same image for the same size on every run.
    std::mt19937 bytes(static_cast<unsigned int>(size));
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<unsigned char>(i < 256 ? i : bytes() & 0xFF);
    return image;
}

quint32 crc32Of(const std::vector<unsigned char> &image)
{
    boost::crc_32_type crc;
    crc.process_bytes(image.data(), image.size());
    return crc.checksum();
}

// Chunks count from 1. The end is clamped for a short last chunk: with 513 bytes, chunk 2 covers
// offset 512 alone.
QString hexOf(const std::vector<unsigned char> &image, int chunk)
{
    const auto begin = image.begin() + (chunk - 1) * chunkSize;
    const auto end = image.begin() + std::min<int>(chunk * chunkSize, int(image.size()));
    return QString::fromStdString(Converter::vectorToHexString({begin, end}));
}

// Returns the text of an error thrown by pointer, or an empty string if nothing is thrown, so
// comparing with the expected text also fails when the call succeeds.
QString failureOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (std::runtime_error *e) {
        return QString::fromStdString(keltra::takeOwnership(e)->what());
    }
    return QString();
}

struct Unit
{
    explicit Unit(QStringList options = {})
        : sim(std::move(options))
    {
    }

    bool start()
    {
        // The port path is read after the simulator has started. Until then proxy stays null, so
        // tests check the result first.
        if (!sim.start())
            return false;
        proxy = std::make_unique<KELTRA>(std::make_shared<Connection>(sim.portPath(), 1000));
        return true;
    }

    // The callback keeps a pointer to this Unit, which has to stay in place while an upload runs.
    KELTRA::FirmwareProgress recorder()
    {
        return [this](int sent, int total) { progress.emplace_back(sent, total); };
    }

    // Declared before proxy and so destroyed after it, which keeps the simulator alive while the
    // proxy is torn down.
    SimulatorProcess sim;
    std::unique_ptr<KELTRA> proxy;
    Progress progress;
};

} // namespace

class TestFirmware : public QObject
{
    Q_OBJECT

private slots:
    void transfer_data()
    {
        QTest::addColumn<int>("size");
        // Large uploads are checked by the unit's checksum and the frame IDs
        // used; the traffic log of 1922 commands would only slow the test.
        QTest::addColumn<bool>("recordTraffic");

        QTest::newRow("empty image") << 0 << true;
        QTest::newRow("one byte") << 1 << true;
        QTest::newRow("one full chunk") << chunkSize << true;
        QTest::newRow("one byte over a chunk") << chunkSize + 1 << true;
        QTest::newRow("three full chunks") << 3 * chunkSize << true;
        QTest::newRow("largest image") << fullSize << false;
    }

    void transfer()
    {
        QFETCH(int, size);
        QFETCH(bool, recordTraffic);
        Unit unit;
        QVERIFY(unit.start());
        const QJsonObject before = unit.sim.readState();
        const std::vector<unsigned char> image = imageOf(size);
        // Rounds up: 513 bytes give 2 chunks, 0 bytes give none.
        const int chunks = (size + chunkSize - 1) / chunkSize;
        // A command is built for the chunk after the last one before the end
        // of the image is noticed; it is dropped unsent unless the image
        // filled every chunk the unit takes.
        const int dropped = size % chunkSize == 0 && chunks < 1920 ? 1 : 0;

        std::unique_ptr<TrafficRecorder> traffic;
        if (recordTraffic)
            traffic = std::make_unique<TrafficRecorder>();
        // The counter runs on from test to test, so IDs are checked relative to this value.
        const unsigned long long firstID = Header::nextFrameNumber;
        unit.proxy->installFirmware(image, unit.recorder());

        // The 2 stands for the commands with C and D. Three full chunks use 3 + 1 + 2 = 6 IDs, the
        // largest image 1920 + 0 + 2 = 1922.
        QCOMPARE(Header::nextFrameNumber - firstID,
                 static_cast<unsigned long long>(chunks + dropped + 2));
        Progress expectedProgress;
        for (int k = 1; k <= chunks; ++k)
            expectedProgress.emplace_back(k, chunks);
        QVERIFY(unit.progress == expectedProgress);

        if (traffic) {
            const QList<TrafficRecorder::Command> sent = traffic->sent();
            // Returns on a mismatch, which keeps the indexes below in range.
            QCOMPARE(sent.size(), chunks + 2);
            for (int k = 1; k <= chunks; ++k) {
                QCOMPARE(sent[k - 1].frameID, firstID + k - 1);
                QCOMPARE(sent[k - 1].parts,
                         QStringList({"WFD", QString("A%1").arg(k), "B" + hexOf(image, k)}));
            }
            QCOMPARE(sent[chunks].parts, QStringList({"WFD", "C"}));
            // A dropped command leaves a gap: after one full chunk sent as firstID, C carries
            // firstID + 2.
            QCOMPARE(sent[chunks].frameID, firstID + chunks + dropped);
            QCOMPARE(sent[chunks + 1].parts, QStringList({"WFD", "D"}));
            QCOMPARE(sent[chunks + 1].frameID, firstID + chunks + dropped + 1);
        }

        const QJsonObject after = unit.sim.readState();
        const QJsonObject firmware = after["firmware"].toObject();
        QCOMPARE(firmware["installedSize"].toInt(), size);
        // A checksum can exceed the range of int, while a double holds any 32-bit value exactly.
        QCOMPARE(quint32(firmware["installedCrc32"].toDouble()), crc32Of(image));
        // The empty image counts as an install too.
        QCOMPARE(firmware["installCount"].toInt(), before["firmware"]["installCount"].toInt() + 1);
        QVERIFY(after["deviceInfo"] != before["deviceInfo"]);
    }

    // The first refusal ends the transfer: no later chunk, no end-of-data,
    // no restart, and the unit's text as the failure.
    void refusedChunkEndsTheTransfer()
    {
        Unit unit({"--error-on", "WFD/A3:12:CHUNK OUT OF ORDER"});
        QVERIFY(unit.start());
        const QJsonObject before = unit.sim.readState();
        TrafficRecorder traffic;

        // 2660 bytes make 6 chunks, the total in the progress pairs below.
        const std::vector<unsigned char> image = imageOf(5 * chunkSize + 100);
        QCOMPARE(failureOf([&] { unit.proxy->installFirmware(image, unit.recorder()); }),
                 QString("CHUNK OUT OF ORDER"));

        QStringList sent;
        for (const TrafficRecorder::Command &command : traffic.sent())
            sent << command.parts.mid(0, 2).join(' ');
        QCOMPARE(sent, QStringList({"WFD A1", "WFD A2", "WFD A3", "RET A12"}));
        // Progress is reported once a chunk has been accepted, so the refused chunk 3 is missing.
        QVERIFY(unit.progress == Progress({{1, 6}, {2, 6}}));
        QCOMPARE(unit.sim.readState()["firmware"], before["firmware"]);
    }

    // A cancel between chunks ends the upload there: the unit never gets the
    // end of the image nor the restart, so it keeps its firmware.
    void cancelStopsBetweenChunks()
    {
        Unit unit;
        QVERIFY(unit.start());
        const QJsonObject before = unit.sim.readState();
        TrafficRecorder traffic;
        std::atomic<bool> cancel{false};
        const std::vector<unsigned char> image = imageOf(5 * chunkSize);
        QCOMPARE(failureOf([&] {
                     // The callback sets the flag after chunk 2, so the upload has to look at it
                     // again before it sends chunk 3.
                     unit.proxy->installFirmware(
                         image, [&](int sent, int) { cancel = sent == 2; }, &cancel);
                 }),
                 QString("Firmware upload cancelled"));
        QStringList sent;
        for (const TrafficRecorder::Command &command : traffic.sent())
            sent << command.parts.mid(0, 2).join(' ');
        QCOMPARE(sent, QStringList({"WFD A1", "WFD A2"}));
        QCOMPARE(unit.sim.readState()["firmware"].toObject()["installCount"],
                 before["firmware"].toObject()["installCount"]);
    }

    void oversizedImageIsRefusedBeforeSending()
    {
        Unit unit;
        QVERIFY(unit.start());
        const QJsonObject before = unit.sim.readState();
        TrafficRecorder traffic;
        const unsigned long long firstID = Header::nextFrameNumber;

        // One byte over the limit is enough to be refused.
        QCOMPARE(
            failureOf([&] { unit.proxy->installFirmware(imageOf(fullSize + 1), unit.recorder()); }),
            QString("Firmware image is too large"));

        QVERIFY(traffic.sent().isEmpty());
        // An unchanged counter shows that no command was even built.
        QCOMPARE(Header::nextFrameNumber.load(), firstID);
        QVERIFY(unit.progress.empty());
        QCOMPARE(unit.sim.readState(), before);
    }
};

QTEST_GUILESS_MAIN(TestFirmware)
#include "TestFirmware.moc"
