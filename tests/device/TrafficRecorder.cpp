/*
 * Captures protocol traffic by installing a Qt message handler while connection logging is on. The
 * static handler reaches the live recorder through current, keeps the text of sent lines and only
 * counts received ones. sent() parses the kept text anew on each call, and sentNames() builds on
 * it.
 */
#include "TrafficRecorder.h"

TrafficRecorder *TrafficRecorder::current = nullptr;

namespace {

const QString sentMarker = QStringLiteral("PC >> ");
const QString receivedMarker = QStringLiteral("PC << ");

} // namespace

TrafficRecorder::TrafficRecorder()
{
    Q_ASSERT(!current);
    current = this;
    previous = qInstallMessageHandler(&TrafficRecorder::handler);
    wasLogging = Connection::enableLog.exchange(true);
}

TrafficRecorder::~TrafficRecorder()
{
    Connection::enableLog = wasLogging;
    qInstallMessageHandler(previous);
    current = nullptr;
}

void TrafficRecorder::handler(QtMsgType type, const QMessageLogContext &context,
                              const QString &message)
{
    if (current) {
        // The log puts a time stamp before the marker, so the marker is searched for and only the
        // text after it is kept.
        const int sentAt = message.indexOf(sentMarker);
        if (sentAt >= 0) {
            current->sentLines << message.mid(sentAt + sentMarker.size());
            return;
        }
        if (message.contains(receivedMarker)) {
            ++current->received;
            return;
        }
    }
    if (current && current->previous)
        current->previous(type, context, message);
}

// A logged command reads <STX>id<FS>data checksum<ETX>.
QList<TrafficRecorder::Command> TrafficRecorder::sent() const
{
    QList<Command> commands;
    for (QString line : sentLines) {
        line.remove(QStringLiteral("<STX>"));
        line.remove(QStringLiteral("<ETX>"));
        const int headerEnd = line.indexOf(QStringLiteral("<FS>"));
        Command command;
        command.frameID = line.left(headerEnd).toULongLong();
        // Skips the four characters of <FS>, then cuts the four checksum digits:
        // <STX>1<FS>RDI7329<ETX> gives frame 1 and the single part RDI.
        QString data = line.mid(headerEnd + 4);
        data.chop(4);
        command.parts = data.split(QStringLiteral("<GS>"));
        commands << command;
    }
    return commands;
}

QStringList TrafficRecorder::sentNames() const
{
    QStringList names;
    for (const Command &command : sent())
        names << command.parts.value(0);
    return names;
}

int TrafficRecorder::receivedCount() const
{
    return received;
}

void TrafficRecorder::clear()
{
    sentLines.clear();
    received = 0;
}
