/*
 * Turns the lines gathered by a log tap into parsed commands and a count of received lines. Each
 * query first drains the tap into the mutable members, so results build up across calls until
 * clear().
 */
#include "TrafficRecorder.h"

#include "protocol/TrafficLog.h"

TrafficRecorder::TrafficRecorder()
    // Room for every frame of a firmware upload and more.
    : tap(std::make_unique<TrafficTap>(TrafficLog::shared(), 1 << 20))
{
}

TrafficRecorder::~TrafficRecorder() = default;

void TrafficRecorder::collect() const
{
    for (const TrafficLine &line : tap->take()) {
        if (line.direction == TrafficLine::Sent)
            sentLines << line.frame();
        else
            ++received;
    }
}

// A logged command reads <STX>id<FS>data checksum<ETX>.
QList<TrafficRecorder::Command> TrafficRecorder::sent() const
{
    collect();
    QList<Command> commands;
    for (QString line : sentLines) {
        line.remove(QStringLiteral("<STX>"));
        line.remove(QStringLiteral("<ETX>"));
        const int headerEnd = line.indexOf(QStringLiteral("<FS>"));
        Command command;
        command.frameID = line.left(headerEnd).toULongLong();
        // For "<STX>12<FS>WBB<GS>A5ABCD<ETX>", headerEnd is 2; skipping the four characters of
        // "<FS>" and chopping the four of the checksum leaves "WBB<GS>A5".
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
    collect();
    return received;
}

void TrafficRecorder::clear()
{
    // Discards lines still waiting in the tap, which the next collect() would otherwise add.
    tap->take();
    sentLines.clear();
    received = 0;
}
