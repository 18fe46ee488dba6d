/*
 * Loads and renames ten banks in three rounds while a second thread copies banks and presets,
 * counting a bank name as torn when it is not among the names the bank could have held.
 */
#include "ControllerRig.h"

#include <QtTest>

#include <atomic>
#include <set>
#include <string>
#include <thread>

// A reader on another thread copies records out of the model while the
// controller replaces and updates them. Under ThreadSanitizer any access
// outside the model's lock is reported and ends the test.
class TestModelThreads : public QObject
{
    Q_OBJECT

private slots:
    void readerCopiesWholeRecordsWhileBanksLoad();
};

void TestModelThreads::readerCopiesWholeRecordsWhileBanksLoad()
{
    ControllerRig rig;
    QVERIFY(rig.connectToUnit());
    const DataFromDevice *model = rig.model();

    const int banks = 10;
    const int rounds = 3;
    // Forty characters are too long for the usual in-place storage of std::string, so the text is
    // on the heap, and a mixture of A and B would be in neither name.
    const std::string longName(40, 'A');
    const std::string otherName(40, 'B');
    std::set<std::string> bankNames{longName, otherName};
    // Filled before the reader starts and only read afterwards, so the set needs no lock.
    for (int b = 0; b < banks; ++b)
        bankNames.insert(rig.unit()
                             .readState()["banks"]
                             .toArray()[b]
                             .toObject()["name"]
                             .toString()
                             .toStdString());

    std::atomic<bool> stop{false};
    std::atomic<int> copies{0};
    std::atomic<int> tornNames{0};
    std::thread reader([&] {
        while (!stop) {
            for (int b = 0; b < banks; ++b) {
                if (const std::optional<BankData> bank = model->bankCopy(b)) {
                    ++copies;
                    if (!bankNames.count(bank->name))
                        ++tornNames;
                }
                if (const std::optional<PresetData> preset = model->presetCopy(b, b))
                    copies += preset->name.empty() ? 0 : 1;
            }
        }
    });

    for (int round = 0; round < rounds; ++round) {
        for (int b = 0; b < banks; ++b) {
            rig.post([b](DeviceController *c) { c->getBankAndPresetData(new int(b)); });
            // Rounds 0 and 2 write the A name and round 1 the B name, so each round replaces a
            // different text.
            const std::string &name = round % 2 ? otherName : longName;
            rig.post([b, name](DeviceController *c) {
                c->changeBankName(new QString(QString::fromStdString(name)), new int(b));
            });
        }
    }
    const bool loaded = rig.sync(20000);
    // The reader is joined before the checks, because a failing QVERIFY returns at once and
    // destroying a joinable std::thread terminates the program.
    stop = true;
    reader.join();

    QVERIFY(loaded);
    QCOMPARE(rig.spy("error").count(), 0);
    QCOMPARE(rig.spy("gotBankAndPresetData").count(), 2 * banks * rounds);
    QVERIFY(copies > 0);
    QCOMPARE(tornNames.load(), 0);
}

QTEST_GUILESS_MAIN(TestModelThreads)
#include "TestModelThreads.moc"
