#include "PtyServer.h"

#include "FrameChecksum.h"
#include "PanelChange.h"
#include "PrintableBytes.h"

#include <QString>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

const char STX = 0x02;
const char ETX = 0x03;

// Stray bytes a noisy line adds. Never STX, ETX or a zero byte: the editor
// hunts for STX, ends a frame at ETX and stops reading at a zero byte.
const char noiseBefore[] = "\x55\xAA\r\n~";
const char noiseAfter[] = "\r\n\x7F";

// How long a reply waits for the state file to be written: a test that has the
// reply reads the saved state, but the editor gives up on a reply after two
// seconds, which a disk busy with other programs has taken for one save.
const std::chrono::milliseconds saveWaitLimit(1500);

} // namespace

PtyServer::PtyServer(SimulatedUnit &unit, const SimulatorOptions &options)
    : unit(unit)
    , options(options)
{
    if (!options.statePath.empty()) {
        const QString path = QString::fromStdString(options.statePath);
        stateFile = std::make_unique<StateFile>(path, unit.state());
        stateSaver = std::make_unique<StateSaver>(path);
    }
}

PtyServer::~PtyServer()
{
    // Another unit may have taken the link over meanwhile; leave it alone then.
    if (linkPlaced) {
        char target[4096];
        ssize_t length = ::readlink(options.linkPath.c_str(), target, sizeof target - 1);
        if (length >= 0 && std::string(target, std::size_t(length)) == slaveName) {
            ::unlink(options.linkPath.c_str());
        }
    }
    if (slaveFd >= 0) {
        ::close(slaveFd);
    }
    if (masterFd >= 0) {
        ::close(masterFd);
    }
}

bool PtyServer::open(std::string &error)
{
    if (!options.journalPath.empty() && !journal.open(options.journalPath, error)) {
        return false;
    }
    if (!options.panelPath.empty() && !panel.open(options.panelPath, error)) {
        return false;
    }
    masterFd = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (masterFd < 0 || ::grantpt(masterFd) != 0 || ::unlockpt(masterFd) != 0) {
        error = std::string("cannot open a pseudo-terminal: ") + std::strerror(errno);
        return false;
    }
    const char *name = ::ptsname(masterFd);
    if (!name) {
        error = std::string("no slave name: ") + std::strerror(errno);
        return false;
    }
    slaveName = name;
    slaveFd = ::open(name, O_RDWR | O_NOCTTY);
    if (slaveFd < 0) {
        error = slaveName + ": " + std::strerror(errno);
        return false;
    }
    // Raw line discipline: no echo of commands back to the client, no
    // translation of bytes in either direction. Clients that open the port
    // without setting anything get these settings too.
    termios settings;
    if (::tcgetattr(slaveFd, &settings) == 0) {
        ::cfmakeraw(&settings);
        ::tcsetattr(slaveFd, TCSANOW, &settings);
    }
    int flags = ::fcntl(masterFd, F_GETFL);
    ::fcntl(masterFd, F_SETFL, flags | O_NONBLOCK);

    if (!options.linkPath.empty()) {
        // Only a stale link is replaced, never a file of someone else's.
        struct stat existing;
        if (::lstat(options.linkPath.c_str(), &existing) == 0) {
            if (!S_ISLNK(existing.st_mode)) {
                error = options.linkPath + ": exists and is not a symbolic link";
                return false;
            }
            ::unlink(options.linkPath.c_str());
        }
        if (::symlink(slaveName.c_str(), options.linkPath.c_str()) != 0) {
            error = options.linkPath + ": " + std::strerror(errno);
            return false;
        }
        linkPlaced = true;
    }
    return true;
}

bool PtyServer::serve(int stopFd, std::string &error)
{
    std::string pending;
    char buffer[65536];
    while (true) {
        pollfd fds[3] = {
            {masterFd, POLLIN, 0}, {stopFd, POLLIN, 0}, {panel.descriptor(), POLLIN, 0}};
        int ready = ::poll(fds, 3, -1);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = std::string("poll: ") + std::strerror(errno);
            return false;
        }
        if (fds[1].revents != 0) {
            return true;
        }
        if (fds[2].revents != 0) {
            takePanelChanges();
        }
        if (fds[0].revents == 0) {
            continue;
        }
        if (fds[0].revents & (POLLERR | POLLNVAL)) {
            error = "the pseudo-terminal failed";
            return false;
        }
        ssize_t count = ::read(masterFd, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EAGAIN || errno == EINTR || errno == EIO) {
                // EIO only shows while no slave is open, which our own
                // descriptor prevents; a short pause keeps a surprise from spinning.
                if (errno == EIO) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                continue;
            }
            error = std::string("read: ") + std::strerror(errno);
            return false;
        }
        pending.append(buffer, std::size_t(count));

        // Frames run from STX to ETX. Anything before STX is dropped; an STX
        // inside an unfinished frame starts the frame anew.
        std::string::size_type position = 0;
        while (true) {
            std::string::size_type start = pending.find(STX, position);
            if (start == std::string::npos) {
                pending.clear();
                break;
            }
            std::string::size_type end = pending.find(ETX, start + 1);
            std::string::size_type restart = pending.find(STX, start + 1);
            if (restart != std::string::npos && (end == std::string::npos || restart < end)) {
                position = restart;
                continue;
            }
            if (end == std::string::npos) {
                pending.erase(0, start);
                break;
            }
            handleFrame(pending.substr(start, end - start + 1));
            position = end + 1;
        }
    }
}

void PtyServer::takePanelChanges()
{
    for (const std::string &line : panel.takeLines()) {
        UnitState next = unit.state();
        std::string path;
        std::string error;
        const bool changed = PanelChange::apply(line, next, path, error);
        if (changed) {
            unit.replaceState(std::move(next));
            saveState();
        }
        if (options.logTraffic) {
            std::fprintf(stderr, "keltra-sim panel: %s\n", line.c_str());
        }
        std::printf("panel: %s\n", changed ? path.c_str() : ("error: " + error).c_str());
        std::fflush(stdout);
    }
}

void PtyServer::handleFrame(const std::string &frame)
{
    if (options.logTraffic) {
        std::fprintf(stderr, "keltra-sim << %s\n", PrintableBytes::of(frame).c_str());
    }
    ReceivedCommand command = ReceivedCommand::parse(frame);
    bool silent = options.silentAfter >= 0 && answered >= options.silentAfter;
    for (const CommandMatcher &matcher : options.silentOn) {
        silent = silent || matcher.matches(command);
    }
    for (const CommandMatcher &matcher : options.silentFrom) {
        silencedForGood = silencedForGood || matcher.matches(command);
    }
    silent = silent || silencedForGood;
    if (silent) {
        journal.record(command, CommandJournal::noReply);
        return;
    }
    std::string reply = unit.handle(command);
    saveState();
    journal.record(command, unit.lastStatus());
    bool corrupt = false;
    for (const CommandMatcher &matcher : options.corruptChecksumOn) {
        corrupt = corrupt || matcher.matches(command);
    }
    // The checksum is the four characters before ETX.
    std::string::size_type digits = reply.size() - 5;
    if (corrupt) {
        std::uint16_t wrong =
            std::uint16_t(FrameChecksum::calculate(reply.data() + 1, reply.size() - 6) ^ 0xFFFF);
        char text[5];
        std::snprintf(text, sizeof text, "%04X", unsigned(wrong));
        reply.replace(digits, 4, text);
    }
    if (options.lowercaseChecksum) {
        for (std::size_t i = digits; i < digits + 4; ++i) {
            reply[i] = char(std::tolower(static_cast<unsigned char>(reply[i])));
        }
    }
    ++answered;
    if (options.logTraffic) {
        std::fprintf(stderr, "keltra-sim >> %s\n", PrintableBytes::of(reply).c_str());
    }
    writeReply(reply);
}

bool PtyServer::writeReply(std::string reply)
{
    if (options.noise) {
        reply = std::string(noiseBefore) + reply + noiseAfter;
    }
    if (options.replyDelayMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(options.replyDelayMs));
    }
    if (options.byteDelayMs <= 0) {
        return writeAll(reply.data(), reply.size());
    }
    for (char c : reply) {
        std::this_thread::sleep_for(std::chrono::milliseconds(options.byteDelayMs));
        if (!writeAll(&c, 1)) {
            return false;
        }
    }
    return true;
}

bool PtyServer::writeAll(const char *data, std::size_t length)
{
    // A client that stopped reading must not stall the unit for good.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (length > 0) {
        ssize_t written = ::write(masterFd, data, length);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN && std::chrono::steady_clock::now() < deadline) {
                // Nobody reads the slave just now; wait until the queue drains.
                pollfd out = {masterFd, POLLOUT, 0};
                ::poll(&out, 1, 100);
                continue;
            }
            return false;
        }
        data += written;
        length -= std::size_t(written);
    }
    return true;
}

void PtyServer::saveState()
{
    const StateChanges changes = unit.takeChanges();
    std::string text;
    if (stateFile && stateFile->nextText(unit.state(), changes, text)) {
        stateSaver->save(std::move(text));
        stateSaver->waitWritten(saveWaitLimit);
    }
}
