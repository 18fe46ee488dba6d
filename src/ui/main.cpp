#include "control/DataFromDevice.h"
#include "protocol/Connection.h"
#include "ui/DemoUnit.h"
#include "ui/MainWindow.h"
#include "ui/UiResources.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QFontDatabase>

#include <cstdio>

namespace {

void registerFonts()
{
    // The italic faces are carried in the resources but not registered.
    for (const char *face : {"Bold", "Regular", "Semibold", "ExtraBold", "Light"}) {
        const QString path = QStringLiteral(":/fonts/OpenSans-%1.ttf").arg(QLatin1String(face));
        if (QFile::exists(path))
            QFontDatabase::addApplicationFont(path);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("keltra-editor"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Editor for the KELTRA floor unit."));
    parser.addHelpOption();
    const QCommandLineOption portOption(
        QStringLiteral("port"),
        QStringLiteral("Probe the serial port PATH before the ports the system lists "
                       "(may be given more than once)."),
        QStringLiteral("PATH"));
    const QCommandLineOption demoOption(
        QStringLiteral("demo"),
        QStringLiteral("Start the simulated unit keltra-sim beside the editor and connect to it."));
    parser.addOption(portOption);
    parser.addOption(demoOption);
    parser.process(application);

    Connection::enableLog = true;
    initUiResources();
    registerFonts();
    DataFromDevice::initFonts();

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
    return application.exec();
}
