// What the three installed programs tell about themselves: their help and version texts, which
// must come without a display (a terminal over ssh, a package build), and their manual pages,
// which must describe exactly the commands and options that the help lists.

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

const char *const version = KELTRA_VERSION;

QString programPath(const QString &program)
{
    if (program == QLatin1String("keltra-editor"))
        return QStringLiteral(KELTRA_EDITOR_PATH);
    if (program == QLatin1String("keltra-cli"))
        return QStringLiteral(KELTRA_CLI_PATH);
    return QStringLiteral(KELTRA_SIM_PATH);
}

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// The program started as from a terminal without a display: no X, no Wayland, and no platform
// chosen for Qt, so a program that makes a window's application fails.
Run runWithoutDisplay(const QString &program, const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(programPath(program), arguments);
    Run run;
    if (!process.waitForFinished(30000))
        return run;
    if (process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// The names a term of a list introduces: the first word of each of its comma-separated parts
// and every option in it ("export-bank N FILE, export-device N FILE"; "-h, --help";
// "restore --all FILE").
QSet<QString> namesOf(const QString &term)
{
    QSet<QString> names;
    for (const QString &part : term.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
        const QStringList words = part.simplified().split(QLatin1Char(' '));
        for (int i = 0; i < words.size(); ++i) {
            if (i == 0 || words[i].startsWith(QLatin1Char('-')))
                names.insert(words[i]);
        }
    }
    return names;
}

// The commands and options that a help text lists: each entry stands two spaces in, its term
// ended by two spaces or the line's end.
QSet<QString> helpNames(const QString &help)
{
    static const QRegularExpression entry(QStringLiteral("^  (\\S.*?)(?:  |$)"));
    QSet<QString> names;
    for (const QString &line : help.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = entry.match(line);
        if (match.hasMatch())
            names.unite(namesOf(match.captured(1)));
    }
    return names;
}

// A roff line's words as the reader sees them: the macro dropped, quoted arguments kept
// whole, hyphens and font changes undone.
QString roffText(QString line)
{
    line.remove(QRegularExpression(QStringLiteral("^\\.[A-Z]+\\s*")));
    line.remove(QRegularExpression(QStringLiteral("\\\\f[BIRP]")));
    line.replace(QLatin1String("\\-"), QLatin1String("-"));
    line.remove(QLatin1Char('"'));
    return line;
}

// The tags of the tagged paragraphs (.TP) under the page's COMMANDS, OPTIONS and ARGUMENTS
// headings.
QSet<QString> manualNames(const QString &page)
{
    QSet<QString> names;
    QString section;
    const QStringList lines = page.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith(QLatin1String(".SH ")))
            section = roffText(lines[i]).trimmed();
        const bool listed = section == QLatin1String("COMMANDS") ||
                            section == QLatin1String("OPTIONS") ||
                            section == QLatin1String("ARGUMENTS");
        if (listed && lines[i] == QLatin1String(".TP") && i + 1 < lines.size())
            names.unite(namesOf(roffText(lines[i + 1])));
    }
    return names;
}

QString sorted(const QSet<QString> &names)
{
    QStringList list = names.values();
    list.sort();
    return list.join(QLatin1Char(' '));
}

} // namespace

class TestProgramTexts : public QObject
{
    Q_OBJECT

private slots:
    void textsWithoutDisplay_data();
    void textsWithoutDisplay();
    void manualPageDescribesEveryEntryOfTheHelp_data();
    void manualPageDescribesEveryEntryOfTheHelp();
};

void TestProgramTexts::textsWithoutDisplay_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected"); // the output's start

    const QString editorVersion = QStringLiteral("keltra-editor %1\n").arg(version);
    QTest::newRow("editor --help") << "keltra-editor" << QStringList{"--help"} << "Usage: ";
    QTest::newRow("editor -h") << "keltra-editor" << QStringList{"-h"} << "Usage: ";
    QTest::newRow("editor --version")
        << "keltra-editor" << QStringList{"--version"} << editorVersion;
    QTest::newRow("editor -v") << "keltra-editor" << QStringList{"-v"} << editorVersion;
    QTest::newRow("editor --version among other options")
        << "keltra-editor" << QStringList{"--demo", "--version"} << editorVersion;
    QTest::newRow("editor --help-all") << "keltra-editor" << QStringList{"--help-all"} << "Usage: ";
    QTest::newRow("cli --help") << "keltra-cli" << QStringList{"--help"} << "Usage: keltra-cli";
    QTest::newRow("cli --version") << "keltra-cli" << QStringList{"--version"}
                                   << QStringLiteral("keltra-cli %1\n").arg(version);
    QTest::newRow("sim --help") << "keltra-sim" << QStringList{"--help"} << "Usage: keltra-sim";
    QTest::newRow("sim --version") << "keltra-sim" << QStringList{"--version"}
                                   << QStringLiteral("keltra-sim %1\n").arg(version);
}

void TestProgramTexts::textsWithoutDisplay()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);

    const Run run = runWithoutDisplay(program, arguments);
    QVERIFY2(run.exitCode == 0,
             qPrintable(QStringLiteral("exit %1: %2").arg(run.exitCode).arg(run.err)));
    QVERIFY2(run.out.startsWith(expected), qPrintable(run.out));
    if (expected.endsWith(QLatin1Char('\n')))
        QCOMPARE(run.out, expected);
    // Qt's own options are only in --help-all, and there all of them, the window's as well.
    QCOMPARE(run.out.contains(QLatin1String("-platform")),
             arguments.contains(QLatin1String("--help-all")));
}

void TestProgramTexts::manualPageDescribesEveryEntryOfTheHelp_data()
{
    QTest::addColumn<QString>("program");
    for (const char *program : {"keltra-editor", "keltra-cli", "keltra-sim"})
        QTest::newRow(program) << QString::fromLatin1(program);
}

void TestProgramTexts::manualPageDescribesEveryEntryOfTheHelp()
{
    QFETCH(QString, program);

    const Run run = runWithoutDisplay(program, {QStringLiteral("--help")});
    QCOMPARE(run.exitCode, 0);
    QFile page(QStringLiteral(KELTRA_MANUAL_DIR "/%1.1").arg(program));
    QVERIFY2(page.open(QIODevice::ReadOnly), qPrintable(page.fileName()));
    const QString manual = QString::fromUtf8(page.readAll());

    const QSet<QString> help = helpNames(run.out);
    QVERIFY2(help.size() >= 4, qPrintable(sorted(help)));
    QCOMPARE(sorted(manualNames(manual)), sorted(help));
    // The page names the version it describes.
    QVERIFY2(manual.section(QLatin1Char('\n'), 0, 0).contains(QLatin1String(version)),
             qPrintable(manual.section(QLatin1Char('\n'), 0, 0)));
}

QTEST_GUILESS_MAIN(TestProgramTexts)
#include "TestProgramTexts.moc"
