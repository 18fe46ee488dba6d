#include "protocol/TrafficLine.h"

QString TrafficLine::frame() const
{
    // The stamp holds no "]: " of its own; the marker after it is six characters long.
    const int stampEnd = text.indexOf(QLatin1String("]: "));
    return stampEnd < 0 ? text : text.mid(stampEnd + 3 + 6);
}
