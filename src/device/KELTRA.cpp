/*
 * Carries out reads and writes of the unit's records as command frames, each sent over the shared
 * connection and answered by a reply frame. The frame factory builds the command, the decorator
 * adds the values of a write, exchange sends it and checks the status, and the translator decodes
 * the reply to a read. Under exchange lies transfer, which holds a port session, sends the frame
 * and calls listen until a reply comes that is not left over from an earlier command. A refusal
 * leads to a second command for the error text. The firmware upload runs many such exchanges
 * inside one outer session.
 */
#include "device/KELTRA.h"

#include "device/UnitRefusal.h"
#include "device/UnitSession.h"

#include "protocol/Converter.h"
#include "protocol/Errors.h"
#include "protocol/SlaveData.h"

#include <algorithm>
#include <stdexcept>

namespace {

// A connection's waits shortened for one exchange, however it ends.
class ShorterWait
{
public:
    // The usual wait is saved in the initializer list, before the body sets the shorter one; read
    // any later, it would be the shortened value and the destructor would restore that.
    ShorterWait(Connection &connection, unsigned int timeoutMs)
        : connection(connection)
        , usual(connection.timeoutMs())
    {
        connection.setTimeoutMs(timeoutMs);
    }
    // Runs during stack unwinding too, so the usual wait is back before a caller's handler sees
    // the exception.
    ~ShorterWait() { connection.setTimeoutMs(static_cast<unsigned int>(usual)); }

    // A copy would set the saved wait a second time when it ended, over whatever wait had been set
    // in the meantime.
    ShorterWait(const ShorterWait &) = delete;
    ShorterWait &operator=(const ShorterWait &) = delete;

private:
    Connection &connection;
    // Guards may nest, because each saves the wait it finds: withWait(300) around probe(100) goes
    // from the usual wait to 300, then 100, back to 300 and back to the usual one.
    const int usual;
};

} // namespace

// Inside this constructor the name connection means the parameter, which is empty after the move;
// code added to the body would have to write this->connection.
KELTRA::KELTRA(std::shared_ptr<Connection> connection)
    : connection(std::move(connection))
{
    // QElapsedTimer gives no meaningful time before it is started, and msSinceLastReply may be
    // asked before the first exchange.
    lastReply.start();
}

// Closes the port even if others still share the connection object. A null connection is tolerated
// here, but the exchanges dereference the pointer without a test.
KELTRA::~KELTRA()
{
    if (connection)
        connection->closeConnection();
}

// The controller calls this before its first read; the unit needs nothing.
void KELTRA::checkConnection() {}

// Sessions nest: installFirmware holds one over the whole upload while transfer makes another for
// each command.
void KELTRA::beginSession()
{
    connection->beginSession();
}

void KELTRA::endSession()
{
    connection->endSession();
}

// Takes the next frame whatever its ID or status; transfer and getFrame look at the ID, checkError
// at the status. If the read itself throws, the timer is not restarted, so msSinceLastReply goes
// on growing while the unit is silent.
SlaveFrame KELTRA::listen()
{
    std::string frameText;
    *connection >> frameText;
    // Even a damaged frame shows that the unit is there.
    lastReply.start();
    return SlaveFrame(Converter::stringToVector(frameText));
}

// Works on text received elsewhere, so a good reply causes no traffic and does not restart
// lastReply. An error reply does use this proxy's connection, to fetch the text.
DeviceInfo KELTRA::deviceInfoFromReply(const std::string &reply)
{
    SlaveFrame frame(Converter::stringToVector(reply));
    // The status has to be checked before decoding, or a refusal would be read as a device record.
    checkError(frame);
    return translator.fromReadDeviceInfo_getDeviceInfo(frame);
}

// The guard lives until exchanges returns or throws, so both ways restore the usual wait. An empty
// function throws std::bad_function_call.
void KELTRA::withWait(unsigned int timeoutMs, const std::function<void()> &exchanges)
{
    const ShorterWait shorter(*connection, timeoutMs);
    exchanges();
}

// Goes through transfer and not exchange, so the status is not looked at: a refusal counts as an
// answer and no second command is sent to fetch its text.
void KELTRA::probe(unsigned int timeoutMs)
{
    const ShorterWait shorter(*connection, timeoutMs);
    MasterFrame command = frameFactory.readDeviceInfo();
    try {
        // When this throws, transfer has already closed the port, even if the failure is then
        // swallowed below; the next exchange has to open it again.
        transfer(command);
    } catch (std::runtime_error *e) {
        // The exception object is on the heap and belongs to whoever catches it. Holding it here
        // frees it when the probe swallows the failure; release() passes it on to the next
        // catcher.
        auto owned = keltra::takeOwnership(e);
        const std::string message = owned->what();
        // The choice rests on the exact message text: if either time-out were worded differently
        // where it is thrown, the probe would swallow it and a silent unit would seem to have
        // answered.
        if (message == "Receiving timeout" || message == "Sending timeout")
            throw owned.release();
    } catch (...) {
        // A reply the decoders cannot read still came from the unit.
    }
}

// Status 0 returns without traffic. A refusal sends another command for the text, which needs a
// working link and takes a further frame ID.
void KELTRA::checkError(SlaveFrame reply)
{
    if (!frameFactory.isError(reply))
        return;
    // A failure of the description request leaves here as it is.
    throw new UnitRefusal(getErrorDescription(reply));
}

// Uses transfer and not exchange on purpose: exchange would call checkError, which calls this
// method again, and a unit that refused the description request too would keep the two calling
// each other without end.
std::string KELTRA::getErrorDescription(SlaveFrame reply)
{
    // The cast is not checked at run time, so the reply's data must really be a SlaveData. In an
    // error reply its descriptor serves as the number of the error to ask about.
    const int number = std::static_pointer_cast<SlaveData>(reply.data)->descriptor;
    MasterFrame request = frameFactory.readErrorDescription(number);
    // The status of the description reply itself is not looked at.
    return translator.fromReadErrorDescription_getErrorDescription(transfer(request));
}

// Reads one frame and no more. If a late reply comes first, this throws and the awaited frame is
// still to be read.
SlaveFrame KELTRA::getFrame(unsigned long long frameID)
{
    SlaveFrame reply = listen();
    if (reply.getFrameID() != frameID)
        throw std::runtime_error("Nieprawidlowy numer ramki");
    return reply;
}

// The status is checked after transfer has returned, outside its handler, so a refusal does not by
// itself close the port as a link or frame failure does.
SlaveFrame KELTRA::exchange(MasterFrame &command)
{
    SlaveFrame reply = transfer(command);
    checkError(reply);
    return reply;
}

SlaveFrame KELTRA::transfer(MasterFrame &command)
{
    // The port stays open until the command's own reply is in, for a late
    // reply may come first.
    UnitSession session(*this);
    try {
        *connection << command;
        // If command 7 timed out and command 8 is now sent, reply 7 may arrive first; it is
        // dropped because 7 is below 8, and the next pass reads reply 8. The loop ends by
        // returning a reply or by an exception from listen.
        for (;;) {
            SlaveFrame reply = listen();
            if (!answersEarlierCommand(reply, command))
                return reply;
        }
    } catch (...) {
        connection->closeConnection();
        // A bare throw passes on the same exception, whether pointer or value, so ownership of a
        // thrown pointer still goes to the final catcher.
        throw;
    }
}

// A command given up on after the time-out may still be answered; that reply
// comes before the next command's and carries the earlier frame ID, lower than
// any later one since the counter only rises. Taken for the next reply it would
// be decoded as a record it is not, or its status 0 would pass a write the unit
// may refuse. Other frame IDs are taken as they come, as a unit need not echo
// them, and 0 is what a unit gives a header it cannot read.
bool KELTRA::answersEarlierCommand(const SlaveFrame &reply, const MasterFrame &command)
{
    // For a command with ID 8, a reply with ID 7 is passed over, while 8, 9 and 0 are taken as its
    // answer.
    const unsigned long long id = reply.getFrameID();
    return id != 0 && id < command.getFrameID();
}

// Sends the same command as probe, but through exchange, so a refusal is thrown here where the
// probe would accept it.
DeviceInfo KELTRA::getDeviceInfo()
{
    MasterFrame command = frameFactory.readDeviceInfo();
    return translator.fromReadDeviceInfo_getDeviceInfo(exchange(command));
}

// Sends the same command as getBankData and decodes just the name, so a caller that needs more of
// the bank saves an exchange by reading the record once.
std::string KELTRA::getBankName(int bank)
{
    MasterFrame command = frameFactory.readBankSettings(bank);
    return translator.fromReadBankSettings_getBankName(exchange(command));
}

BankData *KELTRA::getBankData(int bank)
{
    MasterFrame command = frameFactory.readBankSettings(bank);
    return translator.fromReadBankSettings_getBankData(exchange(command));
}

// This method, getFootswitchFunction and getPresetData send the same command and differ in what is
// decoded; calling all three costs three exchanges.
std::string KELTRA::getPresetName(int bank, int preset)
{
    MasterFrame command = frameFactory.readPresetSettings(bank, preset);
    return translator.fromReadPresetSettings_getPresetName(exchange(command));
}

FootswitchType KELTRA::getFootswitchFunction(int bank, int preset)
{
    MasterFrame command = frameFactory.readPresetSettings(bank, preset);
    return translator.fromReadPresetSettings_getFootswitchFunction(exchange(command));
}

PresetData *KELTRA::getPresetData(int bank, int preset)
{
    MasterFrame command = frameFactory.readPresetSettings(bank, preset);
    return translator.fromReadPresetSettings_getPresetData(exchange(command));
}

MidiDevice *KELTRA::getMidiDevice(int device)
{
    MasterFrame command = frameFactory.readMidiDeviceSettings(device);
    return translator.fromReadMidiDeviceSettings_getMidiDevice(exchange(command));
}

// Reads the record that the methods from changeBankPresetChangeMode to changePresetChangeName
// write field by field.
Settings *KELTRA::getSettings()
{
    MasterFrame command = frameFactory.readOtherSettings();
    return translator.fromReadOtherSettings_getSettings(exchange(command));
}

SwitchOutData *KELTRA::getSwitchOutData()
{
    MasterFrame command = frameFactory.readSwitchOutSettings();
    return translator.fromReadSwitchOutSettings_getSwitchOutData(exchange(command));
}

MidiInData *KELTRA::getMidiInData()
{
    MasterFrame command = frameFactory.readMidiInSettings();
    return translator.fromReadMidiInSettings_getMidiInData(exchange(command));
}

ExpressionPedalData *KELTRA::getExpressionPedalData()
{
    MasterFrame command = frameFactory.readExpressionPedalSettings();
    return translator.fromReadExpressionPedalSettings_getExpressionPedalData(exchange(command));
}

// Bank settings.

void KELTRA::changeBankName(std::string name, int bank)
{
    // The pattern of the single writes: the factory addresses the record, the decorator adds the
    // one value, and a normal return from exchange means status 0. The bank's other fields are not
    // in the command.
    MasterFrame command = frameFactory.writeBankSettings(bank);
    decorator.insertIntoWriteBankSettings_BankName(command, name);
    exchange(command);
}

void KELTRA::changePresetWahPad1(int bank, WahPadAction action)
{
    MasterFrame command = frameFactory.writeBankSettings(bank);
    decorator.insertIntoWriteBankSettings_WahPad1Action(command, action);
    exchange(command);
}

void KELTRA::changePresetWahPad2(int bank, WahPadAction action)
{
    MasterFrame command = frameFactory.writeBankSettings(bank);
    decorator.insertIntoWriteBankSettings_WahPad2Action(command, action);
    exchange(command);
}

void KELTRA::changePresetNumberWahPad1(int bank, int number)
{
    MasterFrame command = frameFactory.writeBankSettings(bank);
    // The number is cut to one byte with no range check here, so callers must keep it within 0 to
    // 255: 260 would be encoded as 4.
    decorator.insertIntoWriteBankSettings_WahPad1PresetNumber(command,
                                                              static_cast<unsigned char>(number));
    exchange(command);
}

void KELTRA::changePresetNumberWahPad2(int bank, int number)
{
    MasterFrame command = frameFactory.writeBankSettings(bank);
    decorator.insertIntoWriteBankSettings_WahPad2PresetNumber(command,
                                                              static_cast<unsigned char>(number));
    exchange(command);
}

// Preset settings. The unit takes a group (loops, switches, MIDI) only
// together with the preset's footswitch type, which follows the group.

void KELTRA::changePresetName(std::string name, int bank, int preset)
{
    // The name is no such group and goes without the footswitch type, so this method does not ask
    // for one.
    MasterFrame command = frameFactory.writePresetSettings(bank, preset);
    decorator.insertIntoWritePresetSettings_PresetName(command, name);
    exchange(command);
}

void KELTRA::changeFootswitchFunction(FootswitchType type, int bank, int preset)
{
    MasterFrame command = frameFactory.writePresetSettings(bank, preset);
    decorator.insertIntoWritePresetSettings_FootswitchType(command, type);
    exchange(command);
}

// The type is written along with the loops, so a caller that wants to change the loops alone must
// pass the type the preset already has. The same holds for the other group writes below.
void KELTRA::changeLoopType(LoopType bufferLoop, std::array<LoopType, 6> loops, int bank,
                            int preset, FootswitchType type)
{
    MasterFrame command = frameFactory.writePresetSettings(bank, preset);
    decorator.insertIntoWritePresetSettings_LoopsData(command, bufferLoop, loops);
    decorator.insertIntoWritePresetSettings_FootswitchType(command, type);
    exchange(command);
}

void KELTRA::changeSwitchType(std::array<SwitchType, 6> switches, int bank, int preset,
                              FootswitchType type)
{
    MasterFrame command = frameFactory.writePresetSettings(bank, preset);
    decorator.insertIntoWritePresetSettings_SwitchOutData(command, switches);
    decorator.insertIntoWritePresetSettings_FootswitchType(command, type);
    exchange(command);
}

void KELTRA::changeProgramValue(int bank, int preset, int index, int value, FootswitchType type)
{
    MasterFrame command = frameFactory.writePresetSettings(bank, preset);
    // Index and value reach the decorator as they came, with no range check here.
    decorator.insertIntoWritePresetSettings_MidiProgramValue(command, index, value);
    decorator.insertIntoWritePresetSettings_FootswitchType(command, type);
    exchange(command);
}

void KELTRA::changePresetExpressionPedal(int bank, int preset, PresetExpressionPedal pedal,
                                         FootswitchType type)
{
    MasterFrame command = frameFactory.writePresetSettings(bank, preset);
    decorator.insertIntoWritePresetSettings_PresetExpressionPedal(command, pedal);
    decorator.insertIntoWritePresetSettings_FootswitchType(command, type);
    exchange(command);
}

// An empty list clears the preset's control changes, since it goes out as an empty MIDI block. The
// list is handed over as given, without the keptByUnit step that changePresetSettings takes.
void KELTRA::changeControlChangeData(int bank, int preset, std::vector<ControlChangeData> changes,
                                     FootswitchType type)
{
    MasterFrame command = frameFactory.writePresetSettings(bank, preset);
    decorator.insertIntoWritePresetSettings_ControlChangeData(command, changes);
    decorator.insertIntoWritePresetSettings_FootswitchType(command, type);
    exchange(command);
}

// MIDI devices.

void KELTRA::changeMidiDeviceName(std::string name, int device)
{
    MasterFrame command = frameFactory.writeMidiDeviceSettings(device);
    decorator.insertIntoWriteMidiDeviceSettings_Text(command, name);
    exchange(command);
}

// The value comes first and the device second, both plain int, so swapped arguments still compile.
// The bank writes, such as changePresetNumberWahPad1, take the record number first.
void KELTRA::changeMidiDeviceChannel(int channel, int device)
{
    MasterFrame command = frameFactory.writeMidiDeviceSettings(device);
    decorator.insertIntoWriteMidiDeviceSettings_ChannelNumber(command, channel);
    exchange(command);
}

void KELTRA::changeSendCCFirst(bool sendFirst, int device)
{
    MasterFrame command = frameFactory.writeMidiDeviceSettings(device);
    decorator.insertIntoWriteMidiDeviceSettings_SendFirstCC(command, sendFirst);
    exchange(command);
}

void KELTRA::changeTapTempo(MidiDeviceTapTempo tapTempo, int device)
{
    MasterFrame command = frameFactory.writeMidiDeviceSettings(device);
    decorator.insertIntoWriteMidiDeviceSettings_MidiDeviceTapTempo(command, tapTempo);
    exchange(command);
}

void KELTRA::changeTapController(int slot, int device)
{
    MasterFrame command = frameFactory.writeMidiDeviceSettings(device);
    decorator.insertIntoWriteMidiDeviceSettings_ControllerNumber(command, slot);
    exchange(command);
}

void KELTRA::changeTapControllerValue(int value, int device)
{
    MasterFrame command = frameFactory.writeMidiDeviceSettings(device);
    decorator.insertIntoWriteMidiDeviceSettings_ControllerValue(command, value);
    exchange(command);
}

void KELTRA::changeNoteNumber(int note, int device)
{
    MasterFrame command = frameFactory.writeMidiDeviceSettings(device);
    decorator.insertIntoWriteMidiDeviceSettings_TapTempoNoteNumber(command, note);
    exchange(command);
}

void KELTRA::changeNoteType(TapTempoNote noteType, int device)
{
    MasterFrame command = frameFactory.writeMidiDeviceSettings(device);
    decorator.insertIntoWriteMidiDeviceSettings_TapTempoNoteType(command, noteType);
    exchange(command);
}

// The two lists run in parallel: entry i of each describes the same controller. The frame is
// created before the encoder checks the lengths, so a list that is too short still uses up a frame
// ID.
void KELTRA::changeControllersNamesAndNumbers(std::vector<std::string> names,
                                              std::vector<int> numbers, int device)
{
    MasterFrame command = frameFactory.writeMidiDeviceSettings(device);
    decorator.insertIntoWriteMidiDeviceSettings_ControllerNamesAndNumbers(command, names, numbers);
    exchange(command);
}

// MIDI in.

void KELTRA::changeChannel(int channel)
{
    // There is one MIDI-in record, so the command carries no record number. The channel is cut to
    // one byte like the preset numbers above.
    MasterFrame command = frameFactory.writeMidiInSettings();
    decorator.insertIntoWriteMidiInSettings_Channel(command, static_cast<unsigned char>(channel));
    exchange(command);
}

void KELTRA::changePCFunction(MidiInPCFunction function)
{
    MasterFrame command = frameFactory.writeMidiInSettings();
    decorator.insertIntoWriteMidiInSettings_MidiInPCFunction(command, function);
    exchange(command);
}

void KELTRA::changeCCFunction(MidiInCCFunction function)
{
    MasterFrame command = frameFactory.writeMidiInSettings();
    decorator.insertIntoWriteMidiInSettings_MidiInCCFunction(command, function);
    exchange(command);
}

// Expression pedal.

void KELTRA::changeCharacteristic(ExpressionPedalCharacteristic characteristic)
{
    // The pedal settings are a single record without a number. No combined write exists for them,
    // so changing several values takes one exchange for each.
    MasterFrame command = frameFactory.writeExpressionPedalSettings();
    decorator.insertIntoWriteExpressionPedalSettings_ExpressionPedalCharacteristic(command,
                                                                                   characteristic);
    exchange(command);
}

void KELTRA::changePeriod(ExpressionPedalPeriod period)
{
    MasterFrame command = frameFactory.writeExpressionPedalSettings();
    decorator.insertIntoWriteExpressionPedalSettings_ExpressionPedalPeriod(command, period);
    exchange(command);
}

void KELTRA::changeToeUp(int value)
{
    MasterFrame command = frameFactory.writeExpressionPedalSettings();
    // The cast takes the value modulo 256, so a negative number does not stay negative: -1 would
    // be encoded as 255.
    decorator.insertIntoWriteExpressionPedalSettings_ExpressionPedalToeUp(
        command, static_cast<unsigned char>(value));
    exchange(command);
}

void KELTRA::changeToeDown(int value)
{
    MasterFrame command = frameFactory.writeExpressionPedalSettings();
    decorator.insertIntoWriteExpressionPedalSettings_ExpressionPedalToeDown(
        command, static_cast<unsigned char>(value));
    exchange(command);
}

void KELTRA::changeMidiDeviceNumber(int device)
{
    MasterFrame command = frameFactory.writeExpressionPedalSettings();
    decorator.insertIntoWriteExpressionPedalSettings_MidiDeviceNumber(
        command, static_cast<unsigned char>(device));
    exchange(command);
}

void KELTRA::changeControllerNumber(int slot)
{
    MasterFrame command = frameFactory.writeExpressionPedalSettings();
    decorator.insertIntoWriteExpressionPedalSettings_ControllerNumber(
        command, static_cast<unsigned char>(slot));
    exchange(command);
}

// Switch outputs. An output outside 1 to 6 adds no value field; the unit
// still gets the bare command and answers it.

void KELTRA::changeSwitchOut(SwitchOutSetting setting, int output)
{
    // The output number travels with the value field and is not part of the command's address,
    // which is why the factory call takes no argument.
    MasterFrame command = frameFactory.writeSwitchOutSettings();
    decorator.insertIntoWriteSwitchOutSettings_SwitchOutSetting(
        command, static_cast<unsigned char>(output), setting);
    exchange(command);
}

// Other settings.

void KELTRA::changeBankPresetChangeMode(BankPresetChangeMode mode)
{
    // This and the writes below each send one field of the record that getSettings returns whole.
    MasterFrame command = frameFactory.writeOtherSettings();
    decorator.insertIntoWriteOtherSettings_BankPresetChangeMode(command, mode);
    exchange(command);
}

void KELTRA::changeRecallUserBanksOnly(bool flag)
{
    MasterFrame command = frameFactory.writeOtherSettings();
    decorator.insertIntoWriteOtherSettings_RecallUsersBankOnlyFlag(command, flag);
    exchange(command);
}

void KELTRA::changeOneTimeMidiModeSend(bool flag)
{
    MasterFrame command = frameFactory.writeOtherSettings();
    decorator.insertIntoWriteOtherSettings_OneTimeModeMidiSendFlag(command, flag);
    exchange(command);
}

// The command names no bank, so this setting belongs to the unit as a whole; what the pad does in
// one bank is set by changePresetWahPad1.
void KELTRA::changeWahPad1(WahPadSetting setting)
{
    MasterFrame command = frameFactory.writeOtherSettings();
    decorator.insertIntoWriteOtherSettings_WahPad1Setting(command, setting);
    exchange(command);
}

void KELTRA::changeWahPad2(WahPadSetting setting)
{
    MasterFrame command = frameFactory.writeOtherSettings();
    decorator.insertIntoWriteOtherSettings_WahPad2Setting(command, setting);
    exchange(command);
}

void KELTRA::changeClickProtection(ClickProtection protection)
{
    MasterFrame command = frameFactory.writeOtherSettings();
    decorator.insertIntoWriteOtherSettings_ClickProtection(command, protection);
    exchange(command);
}

void KELTRA::changeLoopsSplit(bool flag)
{
    MasterFrame command = frameFactory.writeOtherSettings();
    decorator.insertIntoWriteOtherSettings_LoopsSplitFlag(command, flag);
    exchange(command);
}

void KELTRA::changeKeyboardType(KeyboardType type)
{
    MasterFrame command = frameFactory.writeOtherSettings();
    decorator.insertIntoWriteOtherSettings_KeyboardType(command, type);
    exchange(command);
}

void KELTRA::changePresetChangeName(PresetChangeName setting)
{
    MasterFrame command = frameFactory.writeOtherSettings();
    decorator.insertIntoWriteOtherSettings_PresetChangeNameSetting(command, setting);
    exchange(command);
}

// Several groups of one record in one command.

void KELTRA::changeBankSettings(int bank, const BankData &values, BankGroups groups)
{
    // The flags choose which fields go in, and one status answers for all of them together.
    // combinedWrites is not tested here: the caller is expected to ask takesCombinedWrites first.
    // With no flag set, the bare command is still sent.
    MasterFrame command = frameFactory.writeBankSettings(bank);
    if (groups.name)
        decorator.insertIntoWriteBankSettings_BankName(command, values.name);
    if (groups.wahPad1Action)
        decorator.insertIntoWriteBankSettings_WahPad1Action(command, values.wahPad1Action);
    if (groups.wahPad1PresetNumber)
        decorator.insertIntoWriteBankSettings_WahPad1PresetNumber(command,
                                                                  values.wahPad1PresetNumber);
    if (groups.wahPad2Action)
        decorator.insertIntoWriteBankSettings_WahPad2Action(command, values.wahPad2Action);
    if (groups.wahPad2PresetNumber)
        decorator.insertIntoWriteBankSettings_WahPad2PresetNumber(command,
                                                                  values.wahPad2PresetNumber);
    exchange(command);
}

// The unit reads a MIDI block without any control change as leaving the list
// alone, unless the block is empty: an emptied list goes in a block of its
// own, before the one with the program changes and the pedal.
void KELTRA::changePresetSettings(int bank, int preset, const PresetData &values,
                                  PresetGroups groups)
{
    MasterFrame command = frameFactory.writePresetSettings(bank, preset);
    if (groups.name)
        decorator.insertIntoWritePresetSettings_PresetName(command, values.name);
    if (groups.loops)
        decorator.insertIntoWritePresetSettings_LoopsData(command, values.bufferLoop, values.loops);
    if (groups.switches)
        decorator.insertIntoWritePresetSettings_SwitchOutData(command, values.switches);
    std::vector<ControlChangeData> changes;
    if (groups.controlChanges) {
        // Filtered before the test for emptiness: if the list holds two changes and the unit would
        // keep neither, it must go out as an emptied list and not be taken for one with entries.
        changes = ControlChangeData::keptByUnit(values.controlChanges);
        // With the group selected but nothing left, this adds the empty block that clears the
        // list. With the group not selected, changes is empty as well, but no such block is added
        // and the unit's list stays as it is.
        if (changes.empty())
            decorator.insertIntoWritePresetSettings_ControlChangeData(command, changes);
    }
    // Stays empty when the program changes are not selected, which tells the test below that there
    // are none to send.
    std::vector<unsigned char> programs;
    if (groups.programChanges)
        programs.assign(values.programChangeNumbers.begin(), values.programChangeNumbers.end());
    // Null means that the pedal was not selected, something a plain value could not express.
    std::shared_ptr<PresetExpressionPedal> pedal;
    if (groups.pedal)
        pedal = std::make_shared<PresetExpressionPedal>(values.expressionPedal);
    // Skipped when there is nothing to put in, for an empty block would clear the control changes
    // even for a caller that had not selected them. With an emptied list and a pedal, the command
    // carries two MIDI blocks: the empty one, then this one.
    if (!changes.empty() || !programs.empty() || pedal)
        decorator.insertIntoWritePresetSettings_MidiData(command, changes, programs, pedal);
    // Written whatever the flags say, even when the name alone is selected, so values must hold
    // the footswitch type the preset is meant to have. It comes last because it has to follow the
    // groups.
    decorator.insertIntoWritePresetSettings_FootswitchType(command, values.footswitchType);
    exchange(command);
}

void KELTRA::changeMidiDeviceSettings(int device, const MidiDevice &values, MidiDeviceGroups groups)
{
    // Works as changeBankSettings does: one command, one reply, and fields whose flag is not set
    // are left out.
    MasterFrame command = frameFactory.writeMidiDeviceSettings(device);
    if (groups.name)
        decorator.insertIntoWriteMidiDeviceSettings_Text(command, values.name);
    if (groups.channel)
        decorator.insertIntoWriteMidiDeviceSettings_ChannelNumber(command, values.channel);
    if (groups.sendFirstCC)
        decorator.insertIntoWriteMidiDeviceSettings_SendFirstCC(command, values.sendFirstCC);
    if (groups.tapTempo)
        decorator.insertIntoWriteMidiDeviceSettings_MidiDeviceTapTempo(command, values.tapTempo);
    // The encoder takes names and numbers as separate lists, so each controller is split while
    // keeping its position. The minimum of 20 entries applies to values.controllers too; a shorter
    // list throws before anything is sent.
    if (groups.controllers) {
        std::vector<std::string> names;
        std::vector<int> numbers;
        for (const Controller &controller : values.controllers) {
            names.push_back(controller.name);
            numbers.push_back(controller.number);
        }
        decorator.insertIntoWriteMidiDeviceSettings_ControllerNamesAndNumbers(command, names,
                                                                              numbers);
    }
    if (groups.tapController)
        decorator.insertIntoWriteMidiDeviceSettings_ControllerNumber(command, values.tapController);
    if (groups.tapControllerValue)
        decorator.insertIntoWriteMidiDeviceSettings_ControllerValue(command,
                                                                    values.tapControllerValue);
    if (groups.noteNumber)
        decorator.insertIntoWriteMidiDeviceSettings_TapTempoNoteNumber(command, values.noteNumber);
    if (groups.noteType)
        decorator.insertIntoWriteMidiDeviceSettings_TapTempoNoteType(command, values.noteType);
    exchange(command);
}

// Firmware.

void KELTRA::installFirmware(std::vector<unsigned char> image, FirmwareProgress progress,
                             const std::atomic<bool> *cancel)
{
    const std::size_t maxSize = firmwareChunkSize * firmwareMaxChunks;
    // Refused up front: a cut-off image must never reach the unit's flash.
    if (image.size() > maxSize)
        throw new std::runtime_error("Firmware image is too large");

    // Holds the port open from the first chunk to the restart; without it, the session in transfer
    // would be the only one and would end after every command.
    UnitSession session(*this);
    // Rounds up so that a partial last chunk counts: 1000 bytes give 1511 / 512 = 2, and 1024
    // bytes give 1535 / 512 = 2 as well. The figure serves the progress report and does not steer
    // the loop.
    const int totalChunks =
        static_cast<int>((image.size() + firmwareChunkSize - 1) / firmwareChunkSize);
    // Chunk numbers sent to the unit start at 1, hence the chunk - 1 in the offset: chunk 3 begins
    // at byte 1024.
    for (int chunk = 1;; ++chunk) {
        // The command is built before the end of the image is noticed, so an
        // image of whole chunks uses up one frame ID that is never sent.
        MasterFrame command = frameFactory.writeFirmware();
        const std::size_t begin = static_cast<std::size_t>(chunk - 1) * firmwareChunkSize;
        if (begin == image.size())
            break;
        const std::size_t end = std::min(begin + firmwareChunkSize, image.size());
        // The flag is borrowed and must outlive the call; being atomic, it may be set from another
        // thread. It is read between exchanges, so a chunk already being sent is finished first.
        if (cancel && cancel->load())
            throw new std::runtime_error("Firmware upload cancelled");
        decorator.insertIntoWriteFirmware_FirmwareData(
            command, chunk,
            std::vector<unsigned char>(image.begin() + static_cast<std::ptrdiff_t>(begin),
                                       image.begin() + static_cast<std::ptrdiff_t>(end)));
        // Waits for the unit to accept this chunk before the next is cut. A refusal or link
        // failure leaves the method here, so the end-of-data command is not sent after an
        // incomplete upload.
        exchange(command);
        // Runs on the calling thread with the port session still open, so a slow callback delays
        // the next chunk and an exception from it ends the upload.
        if (progress)
            progress(chunk, totalChunks);
        // A short chunk must be the last: an image of 1000 bytes ends here after chunk 2 with 488
        // bytes. The count stops a full-size image after chunk 1920, before another command is
        // built.
        if (end - begin < firmwareChunkSize || chunk >= firmwareMaxChunks)
            break;
    }

    // A cancel after the last chunk still keeps the unit from installing.
    if (cancel && cancel->load())
        throw new std::runtime_error("Firmware upload cancelled");
    // Reached once every chunk has been accepted. From here on the cancel flag is no longer read,
    // so the upload can't be called back.
    MasterFrame allSent = frameFactory.writeFirmware();
    decorator.insertIntoWriteFirmware_AllDataSentFlag(allSent);
    exchange(allSent);

    // Sent as a command of its own after the end-of-data command has been accepted. Its reply is
    // awaited too, so a unit that restarts without answering makes this method throw although the
    // data was already taken.
    MasterFrame restart = frameFactory.writeFirmware();
    decorator.insertIntoWriteFirmware_RestartDevice(restart);
    exchange(restart);
}
