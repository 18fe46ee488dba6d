#include "protocol/Connection.h"
#include "protocol/StateFolder.h"
#include "protocol/TrafficLog.h"
#include "ui/DemoUnit.h"
#include "ui/MainWindow.h"
#include "ui/TerminationRequests.h"
#include "ui/look/Appearance.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSessionManager>
#include <QStringList>

#include <cstdio>

namespace {

QStringList argumentList(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("keltra-editor"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KELTRA_VERSION));
    // The names QSettings keeps the last folders and the recent files under
    // (~/.config/keltra-editor/keltra-editor.conf here). An organisation's name would also
    // become a folder of the data locations, where the demo unit's state is; the domain is
    // read by QSettings alone.
    QCoreApplication::setOrganizationDomain(QStringLiteral("keltra-editor"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Editor for the KELTRA floor unit."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption portOption(
        QStringLiteral("port"),
        QStringLiteral("Probe the serial port PATH before the ports the system lists "
                       "(may be given more than once)."),
        QStringLiteral("PATH"));
    const QCommandLineOption demoOption(
        QStringLiteral("demo"),
        QStringLiteral("Start the simulated unit keltra-sim beside the editor and connect to it."));
    const QCommandLineOption openOption(
        QStringLiteral("open"),
        QStringLiteral("Open the setup FILE (a backup file) to edit it with or without a unit."),
        QStringLiteral("FILE"));
    parser.addOption(portOption);
    parser.addOption(demoOption);
    parser.addOption(openOption);
    parser.addPositionalArgument(
        QStringLiteral("FILE"),
        QStringLiteral("Open the setup file FILE, or import the bank or MIDI device file FILE "
                       "into the bank or device asked for; told by its content, whatever its "
                       "name."),
        QStringLiteral("[FILE]"));
    // The window's application needs a display before it reads a single option, so --help and
    // --version are answered without one. --help-all lists that application's own options
    // (-platform, -style) and so takes one, on a platform that needs no display. A command line
    // that does not parse is left to the window's application: it takes away its own options
    // first.
    if (parser.parse(argumentList(argc, argv))) {
        if (parser.isSet(QStringLiteral("help-all"))) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        } else if (parser.isSet(QStringLiteral("help")) ||
                   parser.isSet(QStringLiteral("version"))) {
            QCoreApplication textOnly(argc, argv);
            parser.process(textOnly); // prints the text and ends the program
        }
    }

    Appearance::prepareApplication();
    QApplication application(argc, argv);
    parser.process(application);

    Connection::enableLog = true;
    // The program's own folder is not writable once installed; the state folder always is.
    QString logProblem;
    if (!TrafficLog::shared().startFile(StateFolder::path(), logProblem))
        std::fprintf(stderr, "keltra-editor: the traffic log cannot be written to %s: %s\n",
                     qPrintable(TrafficLog::shared().filePath()), qPrintable(logProblem));
    Appearance::install();

    QStringList portNames = parser.values(portOption);
    DemoUnit demoUnit;
    if (parser.isSet(demoOption)) {
        if (!demoUnit.start()) {
            std::fprintf(stderr, "keltra-editor: %s\n", qPrintable(demoUnit.errorText()));
            return 1;
        }
        portNames << demoUnit.portPath();
    }

    MainWindow window(nullptr, portNames);
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowTitleHint |
                          Qt::CustomizeWindowHint);
    window.show();
    // A polite kill, a closed terminal and the end of the session close the window as its close
    // button does: a running job is cancelled and written back first.
    TerminationRequests termination;
    QObject::connect(&termination, &TerminationRequests::requested, &window, &QWidget::close);
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager &) { window.close(); });
    if (parser.isSet(openOption))
        window.openSetupFile(QFileInfo(parser.value(openOption)).absoluteFilePath());
    // The desktop hands over one file at a time.
    const QStringList files = parser.positionalArguments();
    for (const QString &ignored : files.mid(1))
        std::fprintf(stderr, "keltra-editor: one FILE at a time; %s is left alone\n",
                     qPrintable(ignored));
    if (!files.isEmpty())
        window.openFile(files.first());
    return application.exec();
}
