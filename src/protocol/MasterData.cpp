/*
 * Renders a command's data block as its descriptor followed by the inherited rendering of the
 * field list.
 */
#include "protocol/MasterData.h"

void MasterData::setDescriptor(std::string descriptor)
{
    this->descriptor = std::move(descriptor);
}

std::string MasterData::getDescriptor() const
{
    return descriptor;
}

std::string MasterData::toString() const
{
    return descriptor + parseSubListWithFirstSeparator();
}
