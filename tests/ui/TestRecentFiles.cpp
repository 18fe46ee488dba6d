// The setup files offered under OPEN RECENT: the last ones opened or saved, newest first, each
// file once however its path was spelled, and no more than are kept.

#include "ui/commands/RecentFiles.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Passes sequences of paths to RecentFiles::add and compares RecentFiles::list with the expected
// order, one sequence per data row. Qt Test runs initTestCase once to create real files and a
// folder link, then init before each row to clear the stored list. Rows hold relative paths, and
// newestFirst puts the temporary folder in front of both input and expectation because its name
// changes from run to run.
class TestRecentFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void newestFirst_data();
    void newestFirst();

private:
    QTemporaryDir dir;
};

void TestRecentFiles::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath("gigs"));
    // Opening for writing creates each file empty; the temporary QFile closes it at once.
    for (const char *name : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"})
        QVERIFY(
            QFile(dir.filePath(QString("gigs/%1.keltra").arg(name))).open(QIODevice::WriteOnly));
    QVERIFY(QFile::link(dir.filePath("gigs"), dir.filePath("linked")));
}

void TestRecentFiles::init()
{
    // The list outlives a row in QSettings, so without this the entries of one row would show up
    // in the next.
    QSettings().remove(RecentFiles::settingsKey);
}

void TestRecentFiles::newestFirst_data()
{
    // Paths below the test's folder, as opened or saved one after the other.
    QTest::addColumn<QStringList>("used");
    QTest::addColumn<QStringList>("listed");

    QTest::newRow("one") << QStringList{"gigs/a.keltra"} << QStringList{"gigs/a.keltra"};
    QTest::newRow("newest first") << QStringList{"gigs/a.keltra", "gigs/b.keltra", "gigs/c.keltra"}
                                  << QStringList{"gigs/c.keltra", "gigs/b.keltra", "gigs/a.keltra"};
    QTest::newRow("used again comes first")
        << QStringList{"gigs/a.keltra", "gigs/b.keltra", "gigs/a.keltra"}
        << QStringList{"gigs/a.keltra", "gigs/b.keltra"};
    QTest::newRow("another spelling of the same path")
        << QStringList{"gigs/a.keltra", "gigs/b.keltra", "gigs/../gigs/./a.keltra"}
        << QStringList{"gigs/a.keltra", "gigs/b.keltra"};
    // Both paths lead to one file, so it is listed once, under the spelling used last:
    // linked/a.keltra replaces gigs/a.keltra and is not resolved to it.
    QTest::newRow("through a link")
        << QStringList{"gigs/a.keltra", "gigs/b.keltra", "linked/a.keltra"}
        << QStringList{"linked/a.keltra", "gigs/b.keltra"};
    // The folder gone is never created, so this path cannot be resolved on disk.
    QTest::newRow("a file that is gone stays") << QStringList{"gigs/a.keltra", "gone/x.keltra"}
                                               << QStringList{"gone/x.keltra", "gigs/a.keltra"};
    // Ten files go in, so the two oldest, a and b, drop out.
    QTest::newRow("the eight newest are kept")
        << QStringList{"gigs/a.keltra", "gigs/b.keltra", "gigs/c.keltra", "gigs/d.keltra",
                       "gigs/e.keltra", "gigs/f.keltra", "gigs/g.keltra", "gigs/h.keltra",
                       "gigs/i.keltra", "gigs/j.keltra"}
        << QStringList{"gigs/j.keltra", "gigs/i.keltra", "gigs/h.keltra", "gigs/g.keltra",
                       "gigs/f.keltra", "gigs/e.keltra", "gigs/d.keltra", "gigs/c.keltra"};
}

void TestRecentFiles::newestFirst()
{
    QFETCH(QStringList, used);
    QFETCH(QStringList, listed);
    for (const QString &path : used)
        RecentFiles::add(dir.filePath(path));
    QStringList expected;
    for (const QString &path : listed)
        expected << dir.filePath(path);
    QCOMPARE(RecentFiles::list(), expected);
}

QTEST_GUILESS_MAIN(TestRecentFiles)
#include "TestRecentFiles.moc"
