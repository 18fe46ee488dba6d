// Where the traffic log goes on Linux, by freedesktop's base directory rules.

#include "protocol/StateFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QtTest>

// Runs each row by changing XDG_STATE_HOME in the test's own process and comparing what
// StateFolder::path() then returns, so the variable and the application name must both be set
// before that call.
class TestStateFolder : public QObject
{
    Q_OBJECT

private slots:
    void followsTheBaseDirectoryRules_data();
    void followsTheBaseDirectoryRules();
};

void TestStateFolder::followsTheBaseDirectoryRules_data()
{
    QTest::addColumn<QByteArray>("stateHome");
    QTest::addColumn<QString>("expected");

    const QString fallback = QDir::home().filePath(".local/state/keltra-editor");
    QTest::newRow("set") << QByteArray("/var/tmp/state") << "/var/tmp/state/keltra-editor";
    QTest::newRow("unset") << QByteArray() << fallback;
    QTest::newRow("relative, so ignored") << QByteArray("state") << fallback;
}

void TestStateFolder::followsTheBaseDirectoryRules()
{
    QFETCH(QByteArray, stateHome);
    QFETCH(QString, expected);
    QCoreApplication::setApplicationName("keltra-editor");
    // A default-constructed QByteArray is null, which marks the "unset" row; the variable has to
    // be removed there, because the "/var/tmp/state" put by the row before outlives that row.
    if (stateHome.isNull())
        qunsetenv("XDG_STATE_HOME");
    else
        qputenv("XDG_STATE_HOME", stateHome);
    QCOMPARE(StateFolder::path(), expected);
}

QTEST_GUILESS_MAIN(TestStateFolder)
#include "tst_state_folder.moc"
