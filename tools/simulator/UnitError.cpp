#include "UnitError.h"

std::string UnitError::text(int number)
{
    switch (number) {
    case UnknownCommand:
        return "UNKNOWN COMMAND";
    case BankOutOfRange:
        return "BANK NUMBER OUT OF RANGE (0-99)";
    case PresetOutOfRange:
        return "PRESET NUMBER OUT OF RANGE (0-9)";
    case MidiDeviceOutOfRange:
        return "MIDI DEVICE NUMBER OUT OF RANGE (1-10)";
    case MissingAddress:
        return "MISSING ADDRESS FIELD";
    case NotANumber:
        return "VALUE IS NOT A NUMBER";
    case ValueOutOfRange:
        return "VALUE OUT OF RANGE";
    case UnknownEnumerationValue:
        return "UNKNOWN SETTING VALUE";
    case InvalidName:
        return "INVALID NAME";
    case MalformedField:
        return "MALFORMED FIELD";
    case ChunkOutOfOrder:
        return "FIRMWARE CHUNK OUT OF ORDER";
    case ChunkMalformed:
        return "FIRMWARE CHUNK MALFORMED";
    case ImageTooLarge:
        return "FIRMWARE IMAGE TOO LARGE";
    case IncorrectChecksum:
        return "INCORRECT CHECKSUM";
    case MalformedFrame:
        return "MALFORMED FRAME";
    default:
        return std::string();
    }
}
