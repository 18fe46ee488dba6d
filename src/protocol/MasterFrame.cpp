/*
 * Builds a command frame from an empty MasterData block and a default header, which draws the next
 * frame ID. The value overloads of addField wrap their argument as a level-0 field before it
 * enters the data block.
 */
#include "protocol/MasterFrame.h"

#include "protocol/MasterData.h"

MasterFrame::MasterFrame()
{
    data = std::make_shared<MasterData>();
    header = std::make_shared<Header>();
}

void MasterFrame::setData(std::string) {}

void MasterFrame::setCommandDescriptor(std::string descriptor)
{
    // The unchecked cast relies on data still pointing to the MasterData made by the constructor.
    static_cast<MasterData &>(*data).setDescriptor(std::move(descriptor));
}

void MasterFrame::addField(Field field)
{
    data->insertField(std::move(field));
}

void MasterFrame::addField(char descriptor, std::string value)
{
    addField(Field(descriptor, std::move(value), LEVEL_0));
}

void MasterFrame::addField(char descriptor, int value)
{
    addField(Field(descriptor, value, LEVEL_0));
}

bool MasterFrame::contains(char descriptor) const
{
    return doesContain(descriptor);
}
