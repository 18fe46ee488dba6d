#include "ObservedMainWindow.h"
#include "SimulatorProcess.h"
#include "protocol/Connection.h"
#include "ui/dialogs/TrafficWindow.h"

#include <QElapsedTimer>
#include <QtTest>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <memory>

// A pseudo-terminal whose far end never answers: the search waits on it for a whole probe.
class SilentPort
{
public:
    SilentPort()
    {
        char name[256] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) == 0)
            path = QString::fromLocal8Bit(name);
    }
    ~SilentPort()
    {
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
    }
    SilentPort(const SilentPort &) = delete;
    SilentPort &operator=(const SilentPort &) = delete;

    QString path;

private:
    int master = -1;
    int slave = -1;
};

// The real main window with its controller against keltra-sim: it finds the unit, shows its
// version, reads a settings page, hears that a firmware file was refused, and shuts its worker
// down from every state.
class TestEditorWithSimulator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void findsTheUnitAndReadsItsSettings();
    void refusedFirmwareFileEndsTheUpload();
    void trafficWindowShowsTheWorkersExchanges();
    void closingEndsASearchWaitingOnASilentPort();
    void closingEndsASearchThatFindsNoUnit();
};

void TestEditorWithSimulator::initTestCase()
{
    DataFromDevice::initFonts();
}

void TestEditorWithSimulator::findsTheUnitAndReadsItsSettings()
{
    SimulatorProcess unit;
    QVERIFY(unit.start());
    const QJsonObject info = unit.readState().value("deviceInfo").toObject();
    const QString version = QString("FIRMWARE %1.%2")
                                .arg(info.value("firmwareVersionMajor").toInt())
                                .arg(info.value("firmwareVersionMinor").toInt());

    ObservedMainWindow window(nullptr, {unit.portPath()});
    QTRY_COMPARE_WITH_TIMEOUT(window.text("label_deviceStatus"), QString("DEVICE CONNECTED"),
                              10000);
    QCOMPARE(window.text("label_deviceFirmware"), version);

    // Opening a settings page reads its record from the unit.
    window.widget<QPushButton>("pushButton_midiSwitchOut")->click();
    QTRY_VERIFY_WITH_TIMEOUT(window.combo("comboBox_switchOut1")->currentIndex() >= 0, 5000);
    window.widget<QPushButton>("pushButton_settingsTab")->click();
    QTRY_VERIFY_WITH_TIMEOUT(window.combo("comboBox_wahPad1")->currentIndex() >= 0, 5000);
    QVERIFY2(window.boxes.isEmpty(), qPrintable(window.boxes.value(0).text));

    // Closing an idle, connected editor ends its worker promptly.
    QElapsedTimer timer;
    timer.start();
    window.close();
    qInfo("close took %lld ms", timer.elapsed());
    QVERIFY(!window.isWorkerRunning());
    QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
}

void TestEditorWithSimulator::refusedFirmwareFileEndsTheUpload()
{
    SimulatorProcess unit;
    QVERIFY(unit.start());
    ObservedMainWindow window(nullptr, {unit.portPath()});
    QTRY_COMPARE_WITH_TIMEOUT(window.text("label_deviceStatus"), QString("DEVICE CONNECTED"),
                              10000);

    window.firmwarePath = "/nonexistent/keltra.bin";
    // The question is answered with UPLOAD; the refusal comes before any backup.
    window.dialogShown = [](QDialog *dialog) {
        dialog->findChild<QPushButton *>("pushButton_upload")->click();
    };
    window.updateFirmware();
    QVERIFY(!window.widget("label_loading")->isHidden());

    QTRY_COMPARE_WITH_TIMEOUT(window.boxes.size(), 1, 5000);
    QCOMPARE(window.boxes[0].title, QString("Error"));
    QCOMPARE(window.boxes[0].text, QString("File doesn't exist"));
    QVERIFY(window.boxes[0].overlayShown);
    QVERIFY(window.widget("label_loading")->isHidden());
    QVERIFY(window.widget("progressBar_firmware")->isHidden());
}

// MENU, TRAFFIC: what the worker thread sends and receives, as it happens, even with the log
// switched off; one window however often it is asked for, closed with the editor.
void TestEditorWithSimulator::trafficWindowShowsTheWorkersExchanges()
{
    SimulatorProcess unit;
    QVERIFY(unit.start());
    ObservedMainWindow window(nullptr, {unit.portPath()});
    window.show();
    QTRY_COMPARE_WITH_TIMEOUT(window.text("label_deviceStatus"), QString("DEVICE CONNECTED"),
                              10000);
    Connection::enableLog = false;

    const auto openTraffic = [&window] {
        const std::unique_ptr<QMenu> menu(window.createDeviceMenu());
        for (QAction *entry : menu->actions())
            if (entry->text() == "TRAFFIC")
                entry->trigger();
        QList<TrafficWindow *> open;
        for (QWidget *shown : QApplication::topLevelWidgets())
            if (auto *traffic = qobject_cast<TrafficWindow *>(shown))
                open << traffic;
        return open;
    };
    const QList<TrafficWindow *> traffic = openTraffic();
    QCOMPARE(traffic.size(), 1);
    QVERIFY(traffic[0]->isVisible());

    window.widget<QPushButton>("pushButton_midiSwitchOut")->click();
    const auto exchangeShown = [&traffic] {
        const QStringList lines = traffic[0]->shownLines();
        for (int i = 0; i + 1 < lines.size(); ++i)
            if (lines[i].contains("]: PC >> <STX>") && lines[i].contains("<FS>RSO") &&
                lines[i + 1].contains("]: PC << <STX>"))
                return true;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(exchangeShown(), 5000);

    QCOMPARE(openTraffic(), traffic);
    window.close();
    QVERIFY(!traffic[0]->isVisible());
}

void TestEditorWithSimulator::closingEndsASearchWaitingOnASilentPort()
{
    SilentPort silent;
    QVERIFY(!silent.path.isEmpty());
    ObservedMainWindow window(nullptr, {silent.path});
    // Well inside the first probe's wait for an answer.
    QTest::qWait(300);
    QCOMPARE(window.text("label_deviceStatus"), QString("DEVICE DISCONNECTED"));

    QElapsedTimer timer;
    timer.start();
    window.close();
    qInfo("close took %lld ms", timer.elapsed());
    QVERIFY(!window.isWorkerRunning());
    // The probe in progress runs out (1000 ms), then the search sees the stop request.
    QVERIFY2(timer.elapsed() < 2500, qPrintable(QString::number(timer.elapsed())));
}

void TestEditorWithSimulator::closingEndsASearchThatFindsNoUnit()
{
    ObservedMainWindow window;
    QTest::qWait(100);
    // Requests made meanwhile wait behind the search and are released at the close.
    window.widget<QComboBox>("comboBox_loopsSplit")->setCurrentIndex(1);
    window.widget<QComboBox>("comboBox_switchOut2")->setCurrentIndex(2);

    QElapsedTimer timer;
    timer.start();
    window.close();
    qInfo("close took %lld ms", timer.elapsed());
    QVERIFY(!window.isWorkerRunning());
    QVERIFY2(timer.elapsed() < 2500, qPrintable(QString::number(timer.elapsed())));
}

QTEST_MAIN(TestEditorWithSimulator)
#include "TestEditorWithSimulator.moc"
