#pragma once

#include <QString>

// One line of the traffic log: a frame with its time stamp and direction, as the log file shows
// it ("[Tue Dec 22 10:15:02 2026]: PC >> <STX>1<FS>RDI7329<ETX>"), without its line end.
struct TrafficLine
{
    enum Direction
    {
        Sent,
        Received,
    };

    Direction direction = Sent;
    QString text;

    // The frame as rendered, after the time stamp and the direction marker.
    QString frame() const;
};
