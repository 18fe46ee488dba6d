// The window's file dialogs: each kind of file with its own filters and ending, a name typed
// without an ending saved with it, the folder last used for that kind, and the name offered.

#include "ui/commands/FileChoices.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// addColumn<FileKind>() and QFETCH hold each row's value by its metatype, which this declaration
// provides; Qt 5 does not compile them for a type without one.
Q_DECLARE_METATYPE(FileKind)

class TestFileChoices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void dialogForEachKind_data();
    void dialogForEachKind();
    void typedNameGetsTheEnding_data();
    void typedNameGetsTheEnding();
    void opensInTheFolderLastUsedForItsKind();
    void suggestedNames_data();
    void suggestedNames();

private:
    QTemporaryDir dir;
};

void TestFileChoices::initTestCase()
{
    // A failed check in initTestCase keeps the remaining tests from running, so no case works with
    // paths below a folder that was never created.
    QVERIFY(dir.isValid());
    // The test's own home (TestHome) holds the settings; none from an earlier run.
    QCOMPARE(FileChoices::folder(FileKind::SetupFile), QDir::homePath());
}

void TestFileChoices::init()
{
    // Runs before each data row as well as each test, so a folder remembered in one row cannot
    // decide where the next dialog opens. initTestCase comes before the first call, so its check
    // still sees the settings as the program found them.
    QSettings().clear();
}

void TestFileChoices::dialogForEachKind_data()
{
    QTest::addColumn<FileKind>("kind");
    QTest::addColumn<bool>("forSaving");
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<QString>("title");

    // Only the rows that open a file list this catch-all, after the filter of the kind itself. A
    // row that saves expects exactly one filter with one ending.
    const QString all = "All Files (*)";
    QTest::newRow("open setup file")
        << FileKind::SetupFile << false << QStringList{"KELTRA Setup (*.keltra *.json)", all}
        << "Open KELTRA Setup File";
    QTest::newRow("save setup file")
        << FileKind::SetupFile << true << QStringList{"KELTRA Setup (*.keltra)"}
        << "Save KELTRA Setup File";
    QTest::newRow("restore backup")
        << FileKind::Backup << false << QStringList{"KELTRA Backup (*.keltra *.json)", all}
        << "Open KELTRA Backup";
    QTest::newRow("save backup") << FileKind::Backup << true
                                 << QStringList{"KELTRA Backup (*.keltra)"} << "Save KELTRA Backup";
    QTest::newRow("import bank") << FileKind::Bank << false
                                 << QStringList{"KELTRA Bank (*.keltrabank *.json)", all}
                                 << "Open KELTRA Bank";
    QTest::newRow("export bank") << FileKind::Bank << true
                                 << QStringList{"KELTRA Bank (*.keltrabank)"} << "Save KELTRA Bank";
    QTest::newRow("import device") << FileKind::MidiDevice << false
                                   << QStringList{"KELTRA MIDI Device (*.keltradevice *.json)", all}
                                   << "Open KELTRA MIDI Device";
    QTest::newRow("export device")
        << FileKind::MidiDevice << true << QStringList{"KELTRA MIDI Device (*.keltradevice)"}
        << "Save KELTRA MIDI Device";
    // Setlist and traffic have a row for saving only, and firmware below has one for opening only,
    // while the other kinds are checked in both directions.
    QTest::newRow("setlist") << FileKind::Setlist << true << QStringList{"PDF (*.pdf)"}
                             << "Save KELTRA Setlist Sheet";
    QTest::newRow("traffic") << FileKind::Traffic << true << QStringList{"Text (*.txt)"}
                             << "Save KELTRA Traffic";
    QTest::newRow("firmware") << FileKind::Firmware << false
                              << QStringList{"KELTRA Firmware (*.bin)", all}
                              << "Open KELTRA Firmware File";
}

void TestFileChoices::dialogForEachKind()
{
    QFETCH(FileKind, kind);
    QFETCH(bool, forSaving);
    QFETCH(QStringList, filters);
    QFETCH(QString, title);

    QFileDialog dialog;
    // The name is passed without an ending in both directions: when saving it must come back with
    // one, and when opening it must not appear at all.
    FileChoices::prepare(dialog, kind, forSaving, "CRUNCH 2026-12-18");
    QCOMPARE(dialog.nameFilters(), filters);
    QCOMPARE(dialog.windowTitle(), title);
    QCOMPARE(dialog.acceptMode(), forSaving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    QCOMPARE(dialog.fileMode(), forSaving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!forSaving) {
        // Nothing is offered for a file to read.
        QCOMPARE(dialog.defaultSuffix(), QString());
        QVERIFY(dialog.findChild<QLineEdit *>()->text().isEmpty());
        return;
    }
    // The ending is compared with what suffix() reports, not with a literal. The literal endings
    // are pinned by typedNameGetsTheEnding, so a wrong suffix() would show up there.
    QCOMPARE(dialog.defaultSuffix(), FileChoices::suffix(kind));
    // selectedFiles() holds full paths, so only the file name is compared: for a bank it is
    // "CRUNCH 2026-12-18.keltrabank". value(0) gives an empty string for an empty list, which
    // fails the comparison instead of stopping the program.
    QCOMPARE(QFileInfo(dialog.selectedFiles().value(0)).fileName(),
             "CRUNCH 2026-12-18." + FileChoices::suffix(kind));
}

void TestFileChoices::typedNameGetsTheEnding_data()
{
    QTest::addColumn<FileKind>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::newRow("setup file") << FileKind::SetupFile << "gig"
                                << "gig.keltra";
    QTest::newRow("backup") << FileKind::Backup << "before the gig"
                            << "before the gig.keltra";
    QTest::newRow("bank") << FileKind::Bank << "crunch"
                          << "crunch.keltrabank";
    QTest::newRow("device") << FileKind::MidiDevice << "reverb"
                            << "reverb.keltradevice";
    QTest::newRow("setlist") << FileKind::Setlist << "tonight"
                             << "tonight.pdf";
    QTest::newRow("traffic") << FileKind::Traffic << "exchanges"
                             << "exchanges.txt";
    // An ending typed on purpose stays.
    QTest::newRow("old ending") << FileKind::SetupFile << "gig.json"
                                << "gig.json";
    QTest::newRow("ending of its kind") << FileKind::Bank << "crunch.keltrabank"
                                        << "crunch.keltrabank";
}

void TestFileChoices::typedNameGetsTheEnding()
{
    QFETCH(FileKind, kind);
    QFETCH(QString, typed);
    QFETCH(QString, saved);

    // remember() takes the path of a file and keeps its folder; "any" is never created. This makes
    // the dialog open in the temporary folder, on which the full path expected below depends.
    FileChoices::remember(kind, dir.filePath("any"));
    QFileDialog dialog;
    FileChoices::prepare(dialog, kind, true, "SUGGESTED 2026-12-18");
    // As the user types over the name offered and presses Return.
    auto *name = dialog.findChild<QLineEdit *>();
    // With the whole text selected, the first key replaces the name offered; without this the
    // typed text would be added to "SUGGESTED 2026-12-18".
    name->selectAll();
    QTest::keyClicks(name, typed);
    QTest::keyClick(name, Qt::Key_Return);
    // The dialog was never run with exec(); Return accepts it while the key event is handled, so
    // the result can be read at once. The cast gives both sides of QCOMPARE the same type.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // "gig" as a setup file becomes gig.keltra in the temporary folder, while "gig.json" keeps its
    // ending and is not turned into gig.json.keltra.
    QCOMPARE(dialog.selectedFiles(), QStringList{dir.filePath(saved)});
}

void TestFileChoices::opensInTheFolderLastUsedForItsKind()
{
    const QString gigs = dir.filePath("gigs");
    const QString banks = dir.filePath("banks");
    const QString gone = dir.filePath("gone");
    // The folders have to exist, because a dialog falls back to the home folder when the
    // remembered one is missing. The files named below need not exist.
    for (const QString &folder : {gigs, banks, gone})
        QVERIFY(QDir().mkpath(folder));

    // Builds a new dialog for each question, so the folder it reports comes from what was
    // remembered and not from an earlier dialog.
    auto opensIn = [](FileKind kind) {
        QFileDialog dialog;
        FileChoices::prepare(dialog, kind, true, QString());
        return dialog.directory().absolutePath();
    };
    FileChoices::remember(FileKind::Backup, gigs + "/before the gig.keltra");
    FileChoices::remember(FileKind::Bank, banks + "/crunch.keltrabank");
    FileChoices::remember(FileKind::Setlist, gone + "/tonight.pdf");
    // Removed only after it was remembered, so the setlist case meets a stored folder that has
    // since disappeared, unlike the MIDI device case, where nothing was stored.
    QVERIFY(QDir(gone).removeRecursively());

    // Backups and setup files are the same files, and share their folder.
    QCOMPARE(opensIn(FileKind::SetupFile), gigs);
    QCOMPARE(opensIn(FileKind::Backup), gigs);
    // The bank was remembered after the backup and has not displaced its folder: each of the two
    // keeps its own.
    QCOMPARE(opensIn(FileKind::Bank), banks);
    // A folder that is gone gives way to the home folder, as does one never used.
    QCOMPARE(opensIn(FileKind::Setlist), QDir::homePath());
    QCOMPARE(opensIn(FileKind::MidiDevice), QDir::homePath());
}

void TestFileChoices::suggestedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("unit") << "KELTRA"
                          << "KELTRA 2026-12-18";
    QTest::newRow("file") << "summer gig"
                          << "summer gig 2026-12-18";
    // A date already at the end is replaced, not followed by a second one: the result is not
    // "summer gig 2026-07-01 2026-12-18".
    QTest::newRow("file with an earlier date") << "summer gig 2026-07-01"
                                               << "summer gig 2026-12-18";
    // Each refused character becomes one dash and its neighbours stay, so "AC/DC:" turns into
    // "AC-DC-".
    QTest::newRow("bank with separators") << "AC/DC: BACK IN BLACK"
                                          << "AC-DC- BACK IN BLACK 2026-12-18";
    // Runs of refused characters are not merged: the three characters of <*> give three dashes,
    // and so do the three after the last space.
    QTest::newRow("characters Windows refuses") << "WHAT? \"LOUD\" <*> |\\|"
                                                << "WHAT- -LOUD- --- --- 2026-12-18";
    QTest::newRow("dots and spaces at the ends") << "  ..HIDDEN..  "
                                                 << "HIDDEN 2026-12-18";
    // The spaces at the ends go and the slash becomes a dash, which then counts as a name of its
    // own and gets the date.
    QTest::newRow("nothing left") << " / "
                                  << "- 2026-12-18";
    QTest::newRow("empty") << ""
                           << "KELTRA 2026-12-18";
}

void TestFileChoices::suggestedNames()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    // The date is handed in, so the expected names do not depend on the day the test runs.
    QCOMPARE(FileChoices::suggestion(name, QDate(2026, 12, 18)), expected);
}

QTEST_MAIN(TestFileChoices)
#include "TestFileChoices.moc"
