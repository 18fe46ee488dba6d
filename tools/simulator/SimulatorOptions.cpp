/*
 * Turns the argument list into the public fields of SimulatorOptions in one pass from left to
 * right, and holds the help text. An option with a value takes the next argument through a lambda
 * in parse(), which moves the loop's index on; numbers then go through parseNumber() and command
 * descriptors through CommandMatcher::parse(). The first argument not understood ends the pass
 * with a message, and fields set before it keep their values. A repeated path or number option
 * keeps its last value, while the matcher lists and errorOn grow with each use.
 */
#include "SimulatorOptions.h"

#include <cerrno>
#include <cstdlib>

namespace {

// The whole text must be one decimal number from minimum to maximum, both included; otherwise out
// keeps its value. strtoll skips leading spaces and takes a sign, so "+5" gives 5, while "5x"
// fails because end stops at the x.
bool parseNumber(const std::string &text, long long minimum, long long maximum, long long &out)
{
    // For an empty text strtoll returns 0 with end on the terminator, which would pass the test
    // below as a valid 0.
    if (text.empty()) {
        return false;
    }
    char *end = nullptr;
    // strtoll sets errno on overflow but doesn't clear it on success, so a value left by an
    // earlier call would reject a good number.
    errno = 0;
    long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < minimum || value > maximum) {
        return false;
    }
    out = value;
    return true;
}

} // namespace

bool SimulatorOptions::parse(const std::vector<std::string> &args, std::string &error)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &option = args[i];
        // Takes whatever argument comes next, even one that looks like an option: "--link --log"
        // stores "--log" as the path and leaves logging off.
        auto takeValue = [&](std::string &value) {
            if (i + 1 >= args.size()) {
                error = option + " needs a value";
                return false;
            }
            // Moving i here makes the loop's own increment step past the value. option is still
            // bound to the earlier element, so later messages name the option and not its value.
            value = args[++i];
            return true;
        };
        // Adds to the list only once the descriptor has parsed, so a refused one leaves the list
        // as it was.
        auto takeMatcher = [&](std::vector<CommandMatcher> &list) {
            std::string value;
            if (!takeValue(value)) {
                return false;
            }
            std::optional<CommandMatcher> matcher = CommandMatcher::parse(value);
            if (!matcher) {
                error = option + ": not a command descriptor: " + value;
                return false;
            }
            list.push_back(*matcher);
            return true;
        };
        std::string value;
        long long number = 0;
        // Help doesn't end the pass: a bad argument after it still makes parse() return false.
        if (option == "-h" || option == "--help") {
            showHelp = true;
        } else if (option == "--version") {
            showVersion = true;
        } else if (option == "--link") {
            if (!takeValue(linkPath)) {
                return false;
            }
        } else if (option == "--state") {
            if (!takeValue(statePath)) {
                return false;
            }
        } else if (option == "--journal") {
            if (!takeValue(journalPath)) {
                return false;
            }
        } else if (option == "--panel") {
            if (!takeValue(panelPath)) {
                return false;
            }
        } else if (option == "--exit-with-parent") {
            exitWithParent = true;
        } else if (option == "--log") {
            logTraffic = true;
        } else if (option == "--silent-after") {
            if (!takeValue(value)) {
                return false;
            }
            // 0 is accepted and differs from the default of -1, which means never silent.
            if (!parseNumber(value, 0, 1LL << 62, number)) {
                error = "--silent-after: not a count: " + value;
                return false;
            }
            silentAfter = number;
        } else if (option == "--silent-on") {
            if (!takeMatcher(silentOn)) {
                return false;
            }
        } else if (option == "--silent-from") {
            if (!takeMatcher(silentFrom)) {
                return false;
            }
        } else if (option == "--corrupt-checksum-on") {
            if (!takeMatcher(corruptChecksumOn)) {
                return false;
            }
        } else if (option == "--error-on") {
            if (!takeValue(value)) {
                return false;
            }
            // DESCRIPTOR:NUMBER:TEXT; the text may hold colons of its own.
            std::string::size_type first = value.find(':');
            // Without a first colon this is npos too, so one test of second covers both missing
            // colons.
            std::string::size_type second =
                first == std::string::npos ? first : value.find(':', first + 1);
            std::optional<CommandMatcher> matcher;
            if (second != std::string::npos) {
                matcher = CommandMatcher::parse(value.substr(0, first));
            }
            // The matcher is tested first because it is set only when both colons were found,
            // which makes the positions usable. In "RBP/A5:7:NO: BANK" first is 6 and second 8, so
            // the number is the single character at 7 and the text starts at 9.
            if (!matcher ||
                !parseNumber(value.substr(first + 1, second - first - 1), 1, 2147483647, number)) {
                error = "--error-on: expected DESCRIPTOR:NUMBER:TEXT, got " + value;
                return false;
            }
            // The limit of 2147483647 lets the number fit a 32-bit int unchanged. A value that
            // ends at its second colon gives an empty text, since substr accepts a position equal
            // to the length.
            errorOn.push_back({*matcher, int(number), value.substr(second + 1)});
        } else if (option == "--noise") {
            noise = true;
        } else if (option == "--byte-delay-ms" || option == "--reply-delay-ms") {
            // Both delays share one check and one message; option is compared again afterwards to
            // choose the field.
            if (!takeValue(value)) {
                return false;
            }
            if (!parseNumber(value, 0, 60000, number)) {
                error = option + ": not a delay in milliseconds: " + value;
                return false;
            }
            (option == "--byte-delay-ms" ? byteDelayMs : replyDelayMs) = int(number);
        } else if (option == "--one-group-per-write") {
            oneGroupPerWrite = true;
        } else if (option == "--lowercase-checksum") {
            lowercaseChecksum = true;
        } else {
            // Names are compared whole and there are no positional arguments, so a bare word and
            // "--link=PATH" both end here.
            error = "unknown option: " + option;
            return false;
        }
    }
    return true;
}

// The raw string is printed as typed, line breaks and columns included. Nothing ties it to
// parse(), so a new option needs both a branch there and an entry here.
std::string SimulatorOptions::helpText()
{
    return R"(Usage: keltra-sim [OPTION]...
A simulated KELTRA unit on a pseudo-terminal. The first line on standard output
is the path of the terminal's slave side; open it as the unit's serial port.
The unit serves until it gets SIGTERM or SIGINT.

  --link PATH              also place a symbolic link to the slave at PATH
                           (a link already there is replaced, any other file
                           is refused; removed at exit)
  --state FILE             load the unit from FILE (JSON) when it exists; save
                           it there at start and after every accepted write
                           that changes it
                           (a firmware upload is saved at its end-of-data and
                           restart commands, not per chunk)
  --journal FILE           append a line to FILE for every command received:
                           its descriptor, its addressing fields as sent and
                           the status answered, "-" when it got no reply
                           ("RBP A5 B2 -> 0"); each line is flushed before
                           the reply goes out
  --panel FIFO             make a named pipe at FIFO and take changes from it
                           as the unit's own panel makes them, one a line:
                           a member's path in the state file and its new
                           value in JSON ('banks/5/presets/2/name "SOLO"');
                           each line is answered on standard output with
                           "panel: PATH" once the change is made (and saved)
                           or "panel: error: TEXT"; nothing goes on the link
  --exit-with-parent       end when the process that started the unit ends
  --log                    write every command and reply to standard error

Fault options, for tests. DESCRIPTOR is a command such as RBB or WFD, and may
be followed by fields that must be present exactly as sent, each after a '/':
WFD/A3 is firmware chunk 3 only, RBP/A5/B2 bank 5, preset 2. Each option may
be given more than once.

  --silent-after N         answer the first N commands, then none at all
  --silent-on DESCRIPTOR   ignore matching commands: no reply, no effect
  --silent-from DESCRIPTOR ignore the first matching command and every one after it
  --error-on DESCRIPTOR:NUMBER:TEXT
                           answer matching commands with error NUMBER and
                           nothing else; "RET" with A=NUMBER then gives TEXT
  --corrupt-checksum-on DESCRIPTOR
                           carry out matching commands but send the reply
                           with a wrong checksum
  --noise                  send stray bytes before STX and after ETX
  --byte-delay-ms MS       pause MS milliseconds before each reply byte
  --reply-delay-ms MS      pause MS milliseconds before each reply, then send
                           it whole, as a USB link's latency does
  --one-group-per-write    refuse a write command that carries more than one
                           field group (name, loops, one program change ...)
                           with error 16, changing nothing
  --lowercase-checksum     write reply checksums in lower-case hexadecimal
  -h, --help               show this text
  --version                show the program's version
)";
}
