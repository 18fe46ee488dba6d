// The desktop's file types for the editor's files: the shared-mime-info entry the package
// installs, compiled as the system compiles it and read as a desktop reads it, against files
// the editor's own writers make; and the menu entry that opens them.

#include "control/files/BackupFile.h"
#include "control/files/SetupFile.h"
#include "control/files/SetupPiece.h"

#include <QFile>
#include <QJsonDocument>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString setupType = QStringLiteral("application/x-keltra-setup");
const QString bankType = QStringLiteral("application/x-keltra-bank");
const QString deviceType = QStringLiteral("application/x-keltra-device");

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs a tool of the desktop's and gives what it said when it failed, or nothing.
QString complaintOf(const QString &tool, const QStringList &arguments)
{
    const QString path = QStandardPaths::findExecutable(tool);
    if (path.isEmpty())
        return tool + QStringLiteral(" is missing (scripts/install-deps.sh installs it)");
    QProcess process;
    process.start(path, arguments);
    if (!process.waitForFinished(30000))
        return tool + QStringLiteral(" did not finish");
    const QString said =
        QString::fromLocal8Bit(process.readAllStandardError() + process.readAllStandardOutput())
            .trimmed();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !said.isEmpty())
        return tool + QStringLiteral(": ") + said;
    return QString();
}

QSet<QString> typesDefinedIn(const QByteArray &entry)
{
    QSet<QString> types;
    QRegularExpressionMatchIterator it =
        QRegularExpression(QStringLiteral("<mime-type type=\"([^\"]+)\""))
            .globalMatch(QString::fromUtf8(entry));
    while (it.hasNext())
        types.insert(it.next().captured(1));
    return types;
}

} // namespace

class TestFileTypes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void typeOfFile_data();
    void typeOfFile();
    void typesAreJson();
    void menuEntryOpensEveryType();

private:
    QTemporaryDir dir;
    QString mimeEntry = QStringLiteral(KELTRA_PACKAGING_DIR "/mime/keltra-editor.xml");
    QString desktopEntry = QStringLiteral(KELTRA_PACKAGING_DIR "/keltra-editor.desktop");
};

void TestFileTypes::initTestCase()
{
    QVERIFY(dir.isValid());
    const QString data = dir.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(data + QStringLiteral("/mime/packages")));
    QVERIFY(QFile::copy(mimeEntry, data + QStringLiteral("/mime/packages/keltra-editor.xml")));
    // The system's types beside ours, as on a desktop; the user's own left out.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("home"))));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(data) + ":/usr/local/share:/usr/share");
    // Warnings of the compiler (a bad match, an unknown element) fail the test as errors do.
    const QString complaint =
        complaintOf(QStringLiteral("update-mime-database"), {data + QStringLiteral("/mime")});
    QVERIFY2(complaint.isEmpty(), qPrintable(complaint));
    QVERIFY(QMimeDatabase().mimeTypeForName(setupType).isValid());
}

void TestFileTypes::typeOfFile_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");

    const UnitBackup setup = SetupFile::factorySetup();
    const QByteArray written = BackupFile::toJson(setup);
    QString error;
    const QString bankPath = dir.filePath(QStringLiteral("bank"));
    const QString devicePath = dir.filePath(QStringLiteral("device"));
    QVERIFY2(SetupPiece::saveBank(bankPath, setup, 7, error), qPrintable(error));
    QVERIFY2(SetupPiece::saveMidiDevice(devicePath, setup, 3, error), qPrintable(error));
    const QByteArray bank = readAll(bankPath);
    const QByteArray device = readAll(devicePath);

    // By the name's ending, whatever the content.
    QTest::newRow("setup file") << "gig.keltra" << QByteArray() << setupType;
    QTest::newRow("setup file, name in capitals") << "GIG.KELTRA" << QByteArray() << setupType;
    QTest::newRow("bank file") << "crunch.keltrabank" << QByteArray() << bankType;
    QTest::newRow("device file") << "reverb.keltradevice" << QByteArray() << deviceType;
    // By the content when the name says nothing (a mail attachment, a file renamed by hand).
    QTest::newRow("setup as the editor writes it") << "gig" << written << setupType;
    QTest::newRow("setup in one line")
        << "gig" << QJsonDocument::fromJson(written).toJson(QJsonDocument::Compact) << setupType;
    QTest::newRow("bank as the editor writes it") << "crunch" << bank << bankType;
    QTest::newRow("device as the editor writes it") << "reverb" << device << deviceType;
    QTest::newRow("setup written by hand")
        << "gig"
        << QByteArray("{\n  \"format\": \"keltra-backup\",\n  \"version\": 1,\n  "
                      "\"banks\": [")
        << setupType;
    QTest::newRow("bank written by hand")
        << "crunch" << QByteArray("{ \"format\": \"keltra-bank\", \"version\": 1, \"bank\": {")
        << bankType;
    QTest::newRow("other JSON with banks")
        << "list" << QByteArray("{\"banks\": [{\"name\": \"First National\", \"branches\": 3}]}")
        << "";
}

void TestFileTypes::typeOfFile()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);

    const QMimeType type = QMimeDatabase().mimeTypeForFileNameAndData(fileName, content);
    if (expected.isEmpty())
        QVERIFY2(!type.name().startsWith(QLatin1String("application/x-keltra")),
                 qPrintable(type.name()));
    else
        QCOMPARE(type.name(), expected);
}

void TestFileTypes::typesAreJson()
{
    // A text editor or JSON viewer is offered too ("Open with"), and each type has a name.
    for (const QString &name : {setupType, bankType, deviceType}) {
        const QMimeType type = QMimeDatabase().mimeTypeForName(name);
        QVERIFY2(type.inherits(QStringLiteral("application/json")), qPrintable(name));
        QVERIFY2(type.comment().startsWith(QLatin1String("KELTRA ")), qPrintable(type.comment()));
    }
}

void TestFileTypes::menuEntryOpensEveryType()
{
    const QString complaint = complaintOf(QStringLiteral("desktop-file-validate"), {desktopEntry});
    QVERIFY2(complaint.isEmpty(), qPrintable(complaint));
    const QString entry = QString::fromUtf8(readAll(desktopEntry));
    const QRegularExpressionMatch mimeTypes =
        QRegularExpression(QStringLiteral("^MimeType=(.*)$"), QRegularExpression::MultilineOption)
            .match(entry);
    QVERIFY(mimeTypes.hasMatch());
    const QStringList listed = mimeTypes.captured(1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QCOMPARE(QSet<QString>(listed.begin(), listed.end()), typesDefinedIn(readAll(mimeEntry)));
    // A file handed over by the desktop reaches the program.
    QVERIFY2(entry.contains(QRegularExpression(QStringLiteral("^Exec=keltra-editor %[fF]$"),
                                               QRegularExpression::MultilineOption)),
             qPrintable(entry));
}

QTEST_GUILESS_MAIN(TestFileTypes)
#include "TestFileTypes.moc"
