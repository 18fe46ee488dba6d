#pragma once

#include <QApplication>
#include <QtTest>

// The application of the walk-through programs. In a ThreadSanitizer build it tells the
// sanitizer what Qt's queued signals guarantee: Qt's event queue is locked inside a library
// built without the sanitizer, so it cannot see that the arguments a signal carries to the
// other thread were written before the receiving slot reads them, and would report every such
// hand-over as a race. Every emission is marked as a release and every delivered event as an
// acquire of one token; races in the code on either side stay visible. In other builds it is a
// plain QApplication.
class TestApplication : public QApplication
{
public:
    TestApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// QTEST_MAIN with a TestApplication.
#define WALKTHROUGH_MAIN(TestObject)                                                               \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        TestApplication app(argc, argv);                                                           \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
