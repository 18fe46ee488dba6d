#pragma once

#include <QJsonObject>

// `state` of the simulated unit with every preset pedal's controller 0 made
// 255: a preset without a pedal holds 0, a write of it sends 255, and both
// mean none.
QJsonObject pedalNoneAs255(QJsonObject state);
