/*
 * Turns each read or write request into a MasterFrame and judges whether a reply reports an error.
 * The public methods pass their arguments, unchecked, to one of three command overloads, and
 * nothing is kept between calls. A read frame is ready to send as it leaves here.
 */
#include "device/FrameFactory.h"

#include "protocol/SlaveData.h"

#include <memory>

namespace {

MasterFrame command(const char *descriptor)
{
    MasterFrame frame;
    frame.setCommandDescriptor(descriptor);
    return frame;
}

MasterFrame command(const char *descriptor, int a)
{
    MasterFrame frame = command(descriptor);
    frame.addField('A', a);
    return frame;
}

// Chaining to the shorter overloads default-constructs a single frame per command and fixes the
// field order. readPresetSettings(3, 2) gives RBP with A = 3, then B = 2.
MasterFrame command(const char *descriptor, int a, int b)
{
    MasterFrame frame = command(descriptor, a);
    frame.addField('B', b);
    return frame;
}

} // namespace

FrameFactory::~FrameFactory() = default;

MasterFrame FrameFactory::readDeviceInfo()
{
    return command("RDI");
}

MasterFrame FrameFactory::readBankSettings(int bank)
{
    return command("RBB", bank);
}

MasterFrame FrameFactory::readPresetSettings(int bank, int preset)
{
    return command("RBP", bank, preset);
}

MasterFrame FrameFactory::readMidiDeviceSettings(int device)
{
    return command("RMD", device);
}

MasterFrame FrameFactory::readMidiInSettings()
{
    return command("RMI");
}

MasterFrame FrameFactory::readExpressionPedalSettings()
{
    return command("REP");
}

MasterFrame FrameFactory::readSwitchOutSettings()
{
    return command("RSO");
}

MasterFrame FrameFactory::readOtherSettings()
{
    return command("ROS");
}

MasterFrame FrameFactory::readErrorDescription(int number)
{
    return command("RET", number);
}

MasterFrame FrameFactory::writeBankSettings(int bank)
{
    return command("WBB", bank);
}

MasterFrame FrameFactory::writePresetSettings(int bank, int preset)
{
    return command("WBP", bank, preset);
}

MasterFrame FrameFactory::writeMidiDeviceSettings(int device)
{
    return command("WMD", device);
}

MasterFrame FrameFactory::writeMidiInSettings()
{
    return command("WMI");
}

MasterFrame FrameFactory::writeExpressionPedalSettings()
{
    return command("WEP");
}

MasterFrame FrameFactory::writeSwitchOutSettings()
{
    return command("WSO");
}

MasterFrame FrameFactory::writeOtherSettings()
{
    return command("WOS");
}

MasterFrame FrameFactory::writeFirmware()
{
    return command("WFD");
}

// A status of 0 gives false and a status of 7 gives true. Data that is null or of another type
// also gives false, because the cast then yields null.
bool FrameFactory::isError(SlaveFrame reply)
{
    // A reply frame always holds a SlaveData; the cast only guards against misuse.
    auto data = std::dynamic_pointer_cast<SlaveData>(reply.data);
    return data && data->descriptor != 0;
}
