/*
 * Sizes the lists up front, so that preset(99, 9), element 999, exists.
 */
#include "control/UnitBackup.h"

UnitBackup::UnitBackup()
    : banks(100)
    , presets(1000)
    , midiDevices(10)
{
}
