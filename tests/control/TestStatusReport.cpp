// The status line's one line for every way a job can end.

#include "control/StatusReport.h"
#include "control/jobs/JobOutcome.h"

#include <QtTest>

#include <functional>

using Shape = std::function<void(JobOutcome &)>;
// Qt Test keeps the values of a data row as variants, and addColumn and QFETCH accept a type of
// our own only once it is declared like this.
Q_DECLARE_METATYPE(Shape)
Q_DECLARE_METATYPE(StatusReport::Kind)
Q_DECLARE_METATYPE(StatusReport)

class TestStatusReport : public QObject
{
    Q_OBJECT

private slots:
    void everyEndHasItsLine_data();
    void everyEndHasItsLine();
};

// `job`, `done` and the outcome made by `shape` go into the report; `kind` and `text` are what
// must come out.
void TestStatusReport::everyEndHasItsLine_data()
{
    QTest::addColumn<QString>("job");
    QTest::addColumn<Shape>("shape");
    QTest::addColumn<StatusReport>("done");
    QTest::addColumn<StatusReport::Kind>("kind");
    QTest::addColumn<QString>("text");
    using K = StatusReport;
    // The job's own name and the line for its success are worded differently, so a row shows which
    // of the two its text is built from.
    const QString paste = "PASTE PRESET TO BANK 0 PRESET 5";
    const StatusReport pasted{K::Done, "PASTED PRESET 1 TO BANK 0 PRESET 5"};
    // An outcome of a job that writes to the unit. Its message has two lines, because the status
    // line has room for one: the break must come out as "; ".
    const auto writing = [](JobOutcome::Status status, JobOutcome::Rollback rollback) {
        return Shape([=](JobOutcome &o) {
            o.status = status;
            o.rollback = rollback;
            o.writesToUnit = true;
            o.message = "PRESET LOCKED\nFOOTSWITCH HELD";
        });
    };

    // An empty shape leaves the outcome as it is constructed, which counts as success, and `done`
    // passes through unchanged.
    QTest::newRow("done") << paste << Shape([](JobOutcome &) {}) << pasted << K::Done
                          << pasted.text;
    // On success the kind is taken from `done` too, so it is Undone here and not plain Done.
    QTest::newRow("undone") << "UNDO MOVE BANK 3 TO 10" << Shape([](JobOutcome &) {})
                            << StatusReport{K::Undone, "UNDONE: MOVE BANK 3 TO 10"} << K::Undone
                            << "UNDONE: MOVE BANK 3 TO 10";
    QTest::newRow("redone") << "REDO MOVE BANK 3 TO 10" << Shape([](JobOutcome &) {})
                            << StatusReport{K::Redone, "REDONE: MOVE BANK 3 TO 10"} << K::Redone
                            << "REDONE: MOVE BANK 3 TO 10";
    // One difference turns a success into a warning, built from the job's name instead of `done`,
    // with the singular wording for a count of 1.
    QTest::newRow("done, one value still differs")
        << "RESTORE" << Shape([](JobOutcome &o) { o.differences = QStringList{"a"}; })
        << StatusReport{K::Done, "RESTORE COMPLETE"} << K::Warned
        << "RESTORE FINISHED, BUT 1 VALUE STILL DIFFERS";
    // Warnings keep the text of `done` and add their count to it, 2 in this row.
    QTest::newRow("saved, with values a restore refuses")
        << "BACKUP" << Shape([](JobOutcome &o) {
               o.warnings = QStringList{"a", "b"};
           })
        << StatusReport{K::Done, "SAVED THE WHOLE UNIT TO /tmp/u.json"} << K::Warned
        << "SAVED THE WHOLE UNIT TO /tmp/u.json, BUT THE UNIT REPORTED 2 VALUES A RESTORE WILL "
           "REFUSE";
    QTest::newRow("written, not read back") << paste << Shape([](JobOutcome &o) {
        o.status = JobOutcome::Unverified;
        o.message = "Receiving timeout";
    }) << pasted << K::Warned << paste + ": WRITTEN, BUT READING IT BACK FAILED: Receiving timeout";
    QTest::newRow("cancelled before a write")
        << "MOVE BANK 3 TO 10" << writing(JobOutcome::Cancelled, JobOutcome::NothingToRollBack)
        << pasted << K::Cancelled << "MOVE BANK 3 TO 10 CANCELLED; NOTHING WAS WRITTEN";
    // The shape does not set writesToUnit, and the line then says nothing about writes, unlike the
    // row above.
    QTest::newRow("cancelled, a read only")
        << "BACKUP" << Shape([](JobOutcome &o) { o.status = JobOutcome::Cancelled; }) << pasted
        << K::Cancelled << "BACKUP CANCELLED";
    QTest::newRow("failed and written back")
        << paste << writing(JobOutcome::Failed, JobOutcome::RolledBack) << pasted << K::Failed
        << paste + " FAILED: PRESET LOCKED; FOOTSWITCH HELD; THE UNIT WAS RETURNED TO ITS STATE "
                   "BEFORE";
    QTest::newRow("failed, not written back")
        << paste << writing(JobOutcome::Failed, JobOutcome::RollbackFailed) << pasted << K::Failed
        << paste + " FAILED: PRESET LOCKED; FOOTSWITCH HELD; THE UNIT COULD NOT BE RETURNED TO "
                   "ITS STATE BEFORE";
    // refused() builds a complete outcome, so it replaces the one passed in instead of filling in
    // fields.
    QTest::newRow("refused") << "MOVE BANK 5 TO 5" << Shape([](JobOutcome &o) {
        o = JobOutcome::refused("THE BANK IS THERE ALREADY");
    }) << pasted << K::Refused
                             << "MOVE BANK 5 TO 5 REFUSED: THE BANK IS THERE ALREADY";
    QTest::newRow("refused, the unit changed since")
        << "UNDO SWAP BANKS 2 AND 9" << Shape([](JobOutcome &o) {
               o.status = JobOutcome::Conflict;
               o.differences = QStringList{"a", "b", "c"};
           })
        << pasted << K::Refused
        << "UNDO SWAP BANKS 2 AND 9 REFUSED: THE UNIT WAS CHANGED SINCE, IN 3 VALUES; NOTHING "
           "WAS WRITTEN";
    // Only the first problem is spelled out; with two of them the rest becomes "(AND 1 MORE)".
    QTest::newRow("refused, a bad file") << "RESTORE" << Shape([](JobOutcome &o) {
        o.status = JobOutcome::FileProblem;
        o.problems = QStringList{"banks[0].name: not a text", "banks[1].name: not a text"};
    }) << pasted << K::Refused << "RESTORE REFUSED: banks[0].name: not a text (AND 1 MORE)";
    // The same status as in the row above ends differently: a file that cannot be read in is
    // refused, one that cannot be saved is a failure.
    QTest::newRow("failed, a file not saved") << "BACKUP" << Shape([](JobOutcome &o) {
        o.status = JobOutcome::FileProblem;
        o.problems = QStringList{"/full/u.json: No space left on device"};
    }) << pasted << K::Failed << "BACKUP NOT SAVED: /full/u.json: No space left on device";
}

void TestStatusReport::everyEndHasItsLine()
{
    QFETCH(QString, job);
    QFETCH(Shape, shape);
    QFETCH(StatusReport, done);
    QFETCH(StatusReport::Kind, kind);
    QFETCH(QString, text);
    // A fresh outcome for each row, so a field that a shape leaves alone has its initial value.
    JobOutcome outcome;
    shape(outcome);
    const StatusReport told = StatusReport::ofJob(job, outcome, done);
    QCOMPARE(told.text, text);
    // Compared as numbers, which QCOMPARE can print when they differ.
    QCOMPARE(int(told.kind), int(kind));
}

// No application object is created; the report is a plain computation that needs no event loop.
QTEST_APPLESS_MAIN(TestStatusReport)
#include "TestStatusReport.moc"
