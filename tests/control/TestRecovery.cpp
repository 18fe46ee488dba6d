// A write job cut short on the unit is offered for undoing the next time the editor connects to
// that unit, and undoing it returns the unit to its state before the job, leaf by leaf.

#include "ControllerRig.h"
#include "SimulatorState.h"
#include "UnitStateDiff.h"
#include "control/jobs/PendingJob.h"
#include "control/jobs/SnapshotStore.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

const int answerMs = 30000;

} // namespace

class TestRecovery : public QObject
{
    Q_OBJECT

private slots:
    void init() { QDir(SnapshotStore::defaultFolder()).removeRecursively(); }
    void moveCutShortByTheLinkIsUndoneAtTheNextConnection();
    void jobKeptAsItIsIsNotOfferedAgain();

private:
    // A unit whose link goes silent after `answered` commands, a move of bank 0 to 99 cut short
    // by it, and the same unit (its state, its port) answering again, found by the controller.
    struct CutMove
    {
        QTemporaryDir dir;
        QString state = dir.filePath("unit.json");
        QString link = dir.filePath("unit-port");
        std::unique_ptr<ControllerRig> rig;
        std::unique_ptr<SimulatorProcess> again;
        QMap<QString, QJsonValue> before;
        QString outcome;
    };
    static bool cutMove(CutMove &move);
};

bool TestRecovery::cutMove(CutMove &move)
{
    // The probe and the device information, the move's snapshot of 1,100 records and some 400
    // of its writes; then nothing.
    const int answered = 2 + 1100 + 400;
    {
        SimulatorProcess factory({"--state", move.state});
        if (!factory.start())
            return false;
        move.before = UnitStateDiff::leaves(pedalNoneAs255(factory.readState()));
    }
    move.rig = std::make_unique<ControllerRig>(QStringList{
        "--state", move.state, "--link", move.link, "--silent-after", QString::number(answered)});
    // Only the link names the unit: the number of a closed terminal may soon be another's.
    move.rig->setSystemPortsProbed(false);
    if (!move.rig->unit().start())
        return false;
    move.rig->addPortName(move.link);
    move.rig->startThread();
    if (!move.rig->spy("found").wait(answerMs))
        return false;
    move.rig->post([](DeviceController *c) { c->moveBank(new int(0), new int(99)); });
    if (!move.rig->spy("jobFinished").wait(answerMs))
        return false;
    move.outcome = *move.rig->spy("jobFinished").last().at(0).value<QString *>();
    move.rig->unit().stop();

    move.again =
        std::make_unique<SimulatorProcess>(QStringList{"--state", move.state, "--link", move.link});
    if (!move.again->start())
        return false;
    move.rig->post([](DeviceController *c) { c->searchDevice(); });
    return QTest::qWaitFor([&] { return move.rig->spy("found").count() == 2; }, answerMs);
}

void TestRecovery::moveCutShortByTheLinkIsUndoneAtTheNextConnection()
{
    CutMove move;
    QVERIFY(cutMove(move));
    QVERIFY2(move.outcome.startsWith("MOVE BANK 0 TO 99 FAILED AT WRITING BANK ") &&
                 move.outcome.contains("\nReceiving timeout\n") &&
                 move.outcome.contains("ONCE THE UNIT ANSWERS AGAIN, THE EDITOR OFFERS TO "
                                       "RETURN IT THERE."),
             qPrintable(move.outcome));
    // Part of the move reached the unit.
    const QMap<QString, QJsonValue> cut =
        UnitStateDiff::leaves(pedalNoneAs255(move.again->readState()));
    QVERIFY(!UnitStateDiff::changes(move.before, cut).isEmpty());

    ControllerRig &rig = *move.rig;
    QTRY_COMPARE_WITH_TIMEOUT(rig.spy("jobCutShort").count(), 1, answerMs);
    const QString offered = *rig.spy("jobCutShort").last().at(0).value<QString *>();
    QVERIFY2(offered.startsWith("MOVE BANK 0 TO 99, STARTED ") &&
                 offered.contains(QString(" BY %1 (PROCESS %2)")
                                      .arg(QCoreApplication::applicationName().toUpper())
                                      .arg(QCoreApplication::applicationPid())),
             qPrintable(offered));
    const int finished = rig.spy("jobFinished").count();
    rig.post([](DeviceController *c) { c->rollBackCutJob(); });
    QTRY_COMPARE_WITH_TIMEOUT(rig.spy("jobFinished").count(), finished + 1, answerMs);
    const QString outcome = *rig.spy("jobFinished").last().at(0).value<QString *>();
    QVERIFY2(outcome.startsWith("RETURN TO BEFORE MOVE BANK 0 TO 99 COMPLETE"),
             qPrintable(outcome));
    const QStringList left = UnitStateDiff::changes(
        move.before, UnitStateDiff::leaves(pedalNoneAs255(move.again->readState())));
    QVERIFY2(left.isEmpty(), qPrintable(outcome + "\n" + left.mid(0, 10).join('\n')));
    // Nothing is left to offer, to this program or another.
    QVERIFY(PendingJob::findAll(SnapshotStore()).empty());
}

void TestRecovery::jobKeptAsItIsIsNotOfferedAgain()
{
    CutMove move;
    QVERIFY(cutMove(move));
    ControllerRig &rig = *move.rig;
    QTRY_COMPARE_WITH_TIMEOUT(rig.spy("jobCutShort").count(), 1, answerMs);
    const QJsonObject cut = move.again->readState();
    rig.post([](DeviceController *c) { c->keepCutJob(); });
    QVERIFY(rig.sync(answerMs));
    QCOMPARE(move.again->readState(), cut);
    QVERIFY(PendingJob::findAll(SnapshotStore()).empty());
    // The state before the move stays kept, as a snapshot.
    QCOMPARE(SnapshotStore().snapshots().size(), 1);
}

QTEST_GUILESS_MAIN(TestRecovery)
#include "TestRecovery.moc"
