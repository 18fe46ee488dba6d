/*
 * Diverts Qt's debug messages into a list by swapping the global message handler. Only one object
 * may be alive at a time: a nested one would save handle() as previous, which would then call
 * itself.
 */
#pragma once

#include <QStringList>
#include <QtGlobal>

// Collects the debug output while alive; everything else goes on to Qt Test.
class DebugCapture
{
public:
    DebugCapture()
    {
        current = this;
        previous = qInstallMessageHandler(&DebugCapture::handle);
    }
    ~DebugCapture()
    {
        qInstallMessageHandler(previous);
        current = nullptr;
    }
    DebugCapture(const DebugCapture &) = delete;
    DebugCapture &operator=(const DebugCapture &) = delete;

    QStringList lines;

private:
    // Static because Qt takes a plain function pointer; current leads back to the object.
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type == QtDebugMsg && current) {
            current->lines << message;
            return;
        }
        previous(type, context, message);
    }
    static inline DebugCapture *current = nullptr;
    static inline QtMessageHandler previous = nullptr;
};
