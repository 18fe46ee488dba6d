/*
 * Builds a preset record, either with everything switched off or from a full set of values taken
 * over unchecked.
 */
#include "device/PresetData.h"

#include <utility>

PresetData::PresetData()
{
    // These arrays have no initialiser in the header, so without the fills their elements would be
    // indeterminate. Translator relies on these values for absent reply parts.
    loops.fill(LOOP_OFF);
    switches.fill(SWITCH_OFF);
    programChangeNumbers.fill(255);
}

PresetData::PresetData(std::string name, FootswitchType footswitchType, LoopType bufferLoop,
                       std::array<LoopType, 6> loops, std::array<SwitchType, 6> switches,
                       std::vector<ControlChangeData> controlChanges,
                       std::array<unsigned char, 10> programChangeNumbers,
                       PresetExpressionPedal expressionPedal)
    : name(std::move(name))
    , footswitchType(footswitchType)
    , bufferLoop(bufferLoop)
    , loops(loops)
    , switches(switches)
    , controlChanges(std::move(controlChanges))
    , programChangeNumbers(programChangeNumbers)
    , expressionPedal(expressionPedal)
{
}
