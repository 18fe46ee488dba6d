/*
 * Appends one readable line per command to a file that stays open until the journal is destroyed.
 * The line itself is built by a static function that needs no open file.
 */
#include "CommandJournal.h"

#include "PrintableBytes.h"
#include "SimulatedUnit.h"

#include <cerrno>
#include <cstring>

CommandJournal::~CommandJournal()
{
    if (file) {
        std::fclose(file);
    }
}

bool CommandJournal::open(const std::string &path, std::string &error)
{
    file = std::fopen(path.c_str(), "a");
    if (!file) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void CommandJournal::record(const ReceivedCommand &command, int status)
{
    if (!file) {
        return;
    }
    const std::string text = line(command, status) + '\n';
    std::fwrite(text.data(), 1, text.size(), file);
    std::fflush(file);
}

std::string CommandJournal::line(const ReceivedCommand &command, int status)
{
    // A frame whose header could not be read has no descriptor to show.
    std::string text = command.wellFormed && !command.descriptor.empty()
                           ? PrintableBytes::of(command.descriptor)
                           : "?";
    // The order of the letters decides the order in the line, not the order in which the fields
    // arrived. For each letter the first field starting with it is taken, and a letter without a
    // field is left out.
    for (char letter : SimulatedUnit::addressing(command.descriptor)) {
        for (const std::string &field : command.fieldTexts) {
            if (field[0] == letter) {
                text += ' ' + PrintableBytes::of(field);
                break;
            }
        }
    }
    text += " -> ";
    text += status == noReply ? "-" : std::to_string(status);
    return text;
}
