#include "ui/look/Appearance.h"

#include "control/DataFromDevice.h"
#include "ui/UiResources.h"
#include "ui/look/EditorStyle.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QString>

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

void Appearance::prepareApplication()
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // Qt 6 always does both and has deprecated the switches.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
#endif
    // Qt 5 rounds a fractional screen scale (150 %) to a whole one, Qt 6 by default does not;
    // the pages are laid out in whole pixels around fixed-size images, so both round.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::Round);
}

void Appearance::install()
{
    initUiResources();
    registerFonts();
    DataFromDevice::initFonts();
    QApplication::setStyle(new EditorStyle());
    // The program's own family everywhere: the system's default font differs from one machine
    // to the next (and from one test platform to the next) and would decide what fits.
    QApplication::setFont(QFont(DataFromDevice::fontFamily, defaultPointSize));
}
