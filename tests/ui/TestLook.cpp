#include "control/DataFromDevice.h"
#include "ui/MainWindow.h"
#include "ui/dialogs/AboutWindow.h"
#include "ui/dialogs/InstallDriversWindow.h"
#include "ui/look/Appearance.h"
#include "ui/look/EditorStyle.h"
#include "ui/tabs/ControllerListWindow.h"
#include "ui/tabs/MidiEditorWindow.h"

#include <QHeaderView>
#include <QImageReader>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <memory>

namespace {

// A model with what the two MIDI dialogs read: device 1 with two controllers, preset 0 of bank 0.
std::unique_ptr<DataFromDevice> dialogModel()
{
    auto model = std::make_unique<DataFromDevice>();
    auto *device = new MidiDevice();
    device->name = "AMP HEAD";
    for (size_t slot = 0; slot < device->controllers.size(); ++slot) {
        device->controllers[slot].name = slot < 2 ? "GAIN" : "";
        device->controllers[slot].number = slot < 2 ? 7 : 255;
    }
    model->midiDevices[0] = device;
    model->presets[0][0] = new PresetData();
    return model;
}

bool isDialogFrame(QRgb pixel)
{
    return QColor(pixel) == EditorStyle::dialogFrameColor;
}

} // namespace

// The look at twice the pixel density of an ordinary screen: every picture has a sharp variant
// that Qt takes by itself, the captions and loaders are drawn for it, the dialogs stand out from
// the page, and a dialog's table header keeps its font under the mouse.
class TestLook : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void picturesHaveSharpVariants_data();
    void picturesHaveSharpVariants();
    void captionsAreDrawnAtTheScreensDensity();
    void loadersAreDrawnOnTransparency_data();
    void loadersAreDrawnOnTransparency();
    void dialogsStandOutFromThePage_data();
    void dialogsStandOutFromThePage();
    void dialogHeaderKeepsItsFontUnderTheMouse();
};

void TestLook::initTestCase()
{
    Appearance::install();
    QCOMPARE(qApp->devicePixelRatio(), 2.0);
}

void TestLook::picturesHaveSharpVariants_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    const QVector<QPair<const char *, QSize>> pictures = {{"ico", {64, 64}},
                                                          {"logo", {251, 81}},
                                                          {"menu", {20, 20}},
                                                          {"minimize", {16, 16}},
                                                          {"close", {16, 16}},
                                                          {"usb-red", {32, 32}},
                                                          {"usb-green", {32, 32}},
                                                          {"arrow-up", {24, 24}},
                                                          {"arrow-down", {24, 24}},
                                                          {"edit", {15, 15}},
                                                          {"checkbox_checked", {17, 17}},
                                                          {"checkbox_unchecked", {17, 17}}};
    for (const auto &picture : pictures)
        QTest::newRow(picture.first) << QString(picture.first) << picture.second;
}

// The icon the program makes from the plain name, at the picture's own size, is the sharp
// variant pixel for pixel.
void TestLook::picturesHaveSharpVariants()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QCOMPARE(QImage(":images/" + name + ".png").size(), size);
    const QImage sharp(":images/" + name + "@2x.png");
    QCOMPARE(sharp.size(), size * 2);
    const QPixmap shown = QIcon(":images/" + name + ".png").pixmap(size);
    QCOMPARE(shown.devicePixelRatio(), 2.0);
    // Compared as the pixmap holds them, with their colours multiplied by their opacity.
    QCOMPARE(shown.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
             sharp.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

void TestLook::captionsAreDrawnAtTheScreensDensity()
{
    MainWindow window;
    for (const char *name : {"pushButton_footswitchFunctionTab", "pushButton_loopsTab",
                             "pushButton_switchTab", "pushButton_midiTab", "pushButton_wahPads"}) {
        auto *button = window.findChild<QPushButton *>(name);
        const QPixmap caption = button->icon().pixmap(button->iconSize());
        QCOMPARE(caption.devicePixelRatio(), 2.0);
        QCOMPARE(caption.size(), button->iconSize() * 2);
    }
    window.close();
}

void TestLook::loadersAreDrawnOnTransparency_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"loader", "loader2", "loader3"})
        QTest::newRow(name) << QString(name);
}

// Only the turning ring is opaque: the corners and the middle show what lies behind.
void TestLook::loadersAreDrawnOnTransparency()
{
    QFETCH(QString, name);
    QImageReader reader(":images/" + name + ".gif");
    int frames = 0;
    for (QImage frame = reader.read(); !frame.isNull(); frame = reader.read(), ++frames) {
        const QPoint middle(frame.width() / 2, frame.height() / 2);
        for (const QPoint &point :
             {QPoint(0, 0), QPoint(frame.width() - 1, frame.height() - 1), middle})
            QCOMPARE(qAlpha(frame.pixel(point)), 0);
        QCOMPARE(qAlpha(frame.pixel(middle.x(), frame.height() / 8)), 255);
    }
    QCOMPARE(frames, 12);
}

void TestLook::dialogsStandOutFromThePage_data()
{
    QTest::addColumn<QString>("dialog");
    for (const char *dialog : {"about", "drivers", "midi editor", "controller list"})
        QTest::newRow(dialog) << QString(dialog);
}

// A line of its own colour all around, one point wide, on the window colour of the dialog.
void TestLook::dialogsStandOutFromThePage()
{
    QFETCH(QString, dialog);
    const std::unique_ptr<DataFromDevice> model = dialogModel();
    std::unique_ptr<QDialog> window;
    if (dialog == "about")
        window = std::make_unique<AboutWindow>();
    else if (dialog == "drivers")
        window = std::make_unique<InstallDriversWindow>();
    else if (dialog == "midi editor")
        window = std::make_unique<MidiEditorWindow>(model.get(), 0, 0, 0);
    else
        window = std::make_unique<ControllerListWindow>(model.get(), 0);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QImage picture = window->grab().toImage();
    const int w = picture.width();
    const int h = picture.height();
    QStringList problems;
    for (int x = 0; x < w; x += 7)
        for (int y : {0, 1, h - 2, h - 1})
            if (!isDialogFrame(picture.pixel(x, y)))
                problems << QString("(%1, %2)").arg(x).arg(y);
    for (int y = 0; y < h; y += 7)
        for (int x : {0, 1, w - 2, w - 1})
            if (!isDialogFrame(picture.pixel(x, y)))
                problems << QString("(%1, %2)").arg(x).arg(y);
    QVERIFY2(problems.isEmpty(), qPrintable("no frame at " + problems.join(' ')));
    QCOMPARE(QColor(picture.pixel(2, h / 2)), QColor("#2F2F31"));
}

// The width of the text in `section` of a header's picture, in points: every pixel that stands
// out from the header's colour.
int inkWidth(const QImage &picture, const QRect &section)
{
    const qreal ratio = picture.devicePixelRatio();
    const QColor background("#525051");
    int left = picture.width();
    int right = -1;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = int(section.left() * ratio); x < int((section.right() + 1) * ratio); ++x)
            if (qAbs(qGray(picture.pixel(x, y)) - qGray(background.rgb())) > 60) {
                left = qMin(left, x);
                right = qMax(right, x);
            }
    return right < left ? 0 : qRound((right - left + 1) / ratio);
}

// The header shows its captions in the table header font, and moving over its sections changes
// nothing of what it shows.
void TestLook::dialogHeaderKeepsItsFontUnderTheMouse()
{
    const std::unique_ptr<DataFromDevice> model = dialogModel();
    MidiEditorWindow window(model.get(), 0, 0, 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *table = window.findChild<QTableWidget *>("tableWidget_controllersListTable");
    QHeaderView *header = table->horizontalHeader();
    QWidget *viewport = header->viewport();
    const QRect first(header->sectionViewportPosition(0), 0, header->sectionSize(0),
                      viewport->height());
    const int expected =
        QFontMetrics(DataFromDevice::fontTableHeader).tightBoundingRect("NAME").width();
    const QImage before = viewport->grab().toImage();
    QVERIFY2(qAbs(inkWidth(before, first) - expected) <= 2,
             qPrintable(QString("%1 against %2").arg(inkWidth(before, first)).arg(expected)));

    QPoint previous(-1, -1);
    for (int x = 2; x < viewport->width(); x += 20) {
        const QPoint point(x, viewport->height() / 2);
        const QEvent::Type type = previous.x() < 0 ? QEvent::HoverEnter : QEvent::HoverMove;
#if QT_VERSION >= QT_VERSION_CHECK(6, 3, 0)
        // Qt 6 wants the global position as well and has deprecated the constructor without it.
        QHoverEvent move(type, point, viewport->mapToGlobal(point), previous);
#else
        QHoverEvent move(type, point, previous);
#endif
        QCoreApplication::sendEvent(viewport, &move);
        QTest::mouseMove(viewport, point);
        previous = point;
        QCOMPARE(viewport->grab().toImage(), before);
    }
}

int main(int argc, char *argv[])
{
    // As on a screen of twice the ordinary density.
    qputenv("QT_SCALE_FACTOR", "2");
    Appearance::prepareApplication();
    QApplication application(argc, argv);
    TestLook test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "TestLook.moc"
