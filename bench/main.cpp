// Measures what the device proxy costs on top of the serial exchange itself:
// one read and one full firmware upload against the simulated unit on a
// pseudo-terminal, next to bare clients that send the same bytes with the
// same open, write, read until ETX, close pattern.

#include "device/FrameFactory.h"
#include "device/KELTRA.h"
#include "protocol/Connection.h"
#include "protocol/Crc16.h"
#include "protocol/MasterFrame.h"
#include "protocol/SlaveFrame.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QProcess>
#include <QSerialPort>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr char ETX = 0x03;
constexpr int timeoutMs = 2000;

using Clock = std::chrono::steady_clock;

// Keeps fractions of a millisecond, which the single reads need; the steady clock does not jump
// when the system time is set.
double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Renders a copy of the frame. The QByteArray takes its own copy of the bytes, so the result stays
// valid when the local vector is gone.
QByteArray bytesOf(MasterFrame frame)
{
    const std::vector<unsigned char> bytes = frame.toByteArray();
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<int>(bytes.size()));
}

// The bare Qt client: one port object for the whole run, opened for every
// exchange and closed after the reply, as the proxy's connection does.
class QtClient
{
public:
    explicit QtClient(const QString &path) { port.setPortName(path); }

    // One whole exchange. The port must be closed on entry and is closed again on every way out,
    // so calls can follow each other even after an error.
    void exchange(const QByteArray &command)
    {
        if (!port.open(QIODevice::ReadWrite))
            throw std::runtime_error("QSerialPort: cannot open " + port.portName().toStdString());
        // The proxy's connection drops stale input after opening; so does this client.
        port.clear(QSerialPort::AllDirections);
        port.write(command);
        if (!port.waitForBytesWritten(timeoutMs))
            fail("write");
        // Empties the buffer left by the last call; otherwise its old ETX would end the loop at
        // once.
        reply.clear();
        while (!reply.contains(ETX)) {
            // Bytes that Qt has already buffered are taken without waiting, because
            // waitForReadyRead() waits for new data and could time out while the reply is already
            // there. The limit applies to each wait, not to the whole reply.
            if (port.bytesAvailable() == 0 && !port.waitForReadyRead(timeoutMs))
                fail("read");
            reply += port.readAll();
        }
        port.close();
    }

private:
    // Closes the port before throwing, since exchange() could not open it again otherwise.
    [[noreturn]] void fail(const char *what)
    {
        port.close();
        throw std::runtime_error(std::string("QSerialPort: ") + what + " timed out");
    }

    QSerialPort port;
    QByteArray reply;
};

// The floor: the same exchange with open(2), write(2), poll(2), read(2), close(2).
class PosixClient
{
public:
    explicit PosixClient(const QString &path)
        : path(path.toStdString())
    {
    }

    // Opens, writes, reads up to ETX and closes, with the descriptor closed before each throw that
    // follows the opening. It sets no terminal mode and counts on makeRaw() having been called.
    void exchange(const QByteArray &command)
    {
        const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
        if (fd < 0)
            throw std::runtime_error("open " + path + " failed");
        const char *data = command.constData();
        std::size_t left = static_cast<std::size_t>(command.size());
        // A write may accept fewer bytes than asked for, so the rest is sent in further rounds.
        while (left > 0) {
            const ssize_t written = ::write(fd, data, left);
            if (written <= 0) {
                ::close(fd);
                throw std::runtime_error("write failed");
            }
            data += written;
            left -= static_cast<std::size_t>(written);
        }
        char buffer[4096];
        for (bool done = false; !done;) {
            pollfd poller{fd, POLLIN, 0};
            // The limit starts again with each wait, so only a gap of more than two seconds in the
            // reply is an error.
            if (::poll(&poller, 1, timeoutMs) <= 0) {
                ::close(fd);
                throw std::runtime_error("read timed out");
            }
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got <= 0) {
                ::close(fd);
                throw std::runtime_error("read failed");
            }
            // Looking at the newest piece is enough: the marker is one byte, and the loop would
            // have ended had an earlier piece held it.
            done = std::find(buffer, buffer + got, ETX) != buffer + got;
        }
        ::close(fd);
    }

    // Qt leaves the line raw when it closes the port; make sure it is raw
    // before the first raw exchange too, or ETX would act as an interrupt.
    void makeRaw()
    {
        // Opens the port just to change its mode. The setting belongs to the terminal and not to
        // this descriptor, so the exchanges that open the port later find it in place.
        const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
        if (fd < 0)
            throw std::runtime_error("open " + path + " failed");
        termios settings{};
        if (::tcgetattr(fd, &settings) == 0) {
            ::cfmakeraw(&settings);
            ::tcsetattr(fd, TCSANOW, &settings);
        }
        ::close(fd);
    }

private:
    std::string path;
};

struct Summary
{
    double median = 0;
    double p99 = 0;
};

// Sorts a copy and picks real samples without averaging, so for an even count the median is the
// upper of the two middle values. An empty list gives zeros.
Summary summarize(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    Summary summary;
    if (samples.empty())
        return summary;
    summary.median = samples[samples.size() / 2];
    // The 99th percentile by nearest rank: 2000 samples give rank 1980 and index 1979. With 7
    // samples the rank is 7, which is simply the slowest one.
    const auto rank =
        static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(samples.size())));
    // Ranks count from 1 and indices from 0. The lower limit of 1 keeps the subtraction from
    // wrapping round.
    summary.p99 = samples[std::max<std::size_t>(rank, 1) - 1];
    return summary;
}

// Holds the unit's process, if one was started, and ends it on destruction, also when an exception
// leaves the block in which it lives.
class SimulatedUnit
{
public:
    QString start(const QString &program)
    {
        process.setProgram(program);
        // The unit's error output goes to this program's own, while standard output stays readable
        // here for the line with the port.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start();
        if (!process.waitForStarted(5000))
            throw std::runtime_error("cannot start " + program.toStdString());
        // Waits for a complete line, since the first bytes to arrive could be only part of the
        // path.
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(5000))
                throw std::runtime_error("the simulated unit printed no port");
        }
        return QString::fromLocal8Bit(process.readLine()).trimmed();
    }

    ~SimulatedUnit()
    {
        // Nothing to end when start() was never called, as with a port given on the command line,
        // or when the unit has already stopped.
        if (process.state() == QProcess::NotRunning)
            return;
        // Asks politely first and kills after three seconds. The last wait lets the killed process
        // be collected before the QProcess is destroyed.
        process.terminate();
        if (!process.waitForFinished(3000))
            process.kill();
        process.waitForFinished(1000);
    }

private:
    QProcess process;
};

void printRow(const char *name, Summary s)
{
    std::printf("  %-18s %10.3f %10.3f\n", name, s.median, s.p99);
}

// (a) One read: interleaved rounds, so that drift of the machine's load hits
// all three clients alike.
bool benchRead(const QString &path, int rounds, int perRound)
{
    // All three clients use the same port in turn. That works because each closes it after an
    // exchange, so none may keep it open.
    auto connection = std::make_shared<Connection>(path, static_cast<unsigned int>(timeoutMs));
    KELTRA proxy(connection);
    QtClient qt(path);
    PosixClient posix(path);
    posix.makeRaw();
    // Rendered once outside the timing: the bare clients only transfer bytes, while the proxy's
    // time includes building its command and handling the reply.
    const QByteArray command = bytesOf(FrameFactory().readDeviceInfo());

    std::vector<std::pair<const char *, std::function<void()>>> clients = {
        {"KELTRA proxy", [&] { proxy.getDeviceInfo(); }},
        {"bare QSerialPort", [&] { qt.exchange(command); }},
        {"raw POSIX", [&] { posix.exchange(command); }},
    };
    std::vector<std::vector<double>> samples(clients.size());
    // Fifty untimed exchanges per client, so that the costs of first use do not enter the samples.
    for (auto &client : clients)
        for (int i = 0; i < 50; ++i)
            client.second();

    // The fixed seed makes the order of the clients repeat from one start of the program to the
    // next.
    std::mt19937 shuffle(12345);
    std::vector<std::size_t> order = {0, 1, 2};
    for (int round = 0; round < rounds; ++round) {
        // A new order for each round, so no client always follows the same neighbour. The index
        // stays tied to the client, so its samples land in its own list whatever the order.
        std::shuffle(order.begin(), order.end(), shuffle);
        for (std::size_t index : order) {
            for (int i = 0; i < perRound; ++i) {
                const auto start = Clock::now();
                clients[index].second();
                samples[index].push_back(millisecondsSince(start));
            }
        }
    }

    std::printf("(a) one read (RDI): %d exchanges per client, in %d interleaved rounds\n",
                rounds * perRound, rounds);
    std::printf("  %-18s %10s %10s\n", "client", "median ms", "p99 ms");
    std::vector<Summary> summaries;
    for (std::size_t i = 0; i < clients.size(); ++i) {
        // Keeps the order of the client list: 0 is the proxy, 1 the Qt client and 2 the POSIX
        // client. The ratios below rely on these positions.
        summaries.push_back(summarize(samples[i]));
        printRow(clients[i].first, summaries.back());
    }
    const double medianRatio = summaries[0].median / summaries[1].median;
    const double p99Ratio = summaries[0].p99 / summaries[1].p99;
    std::printf("  proxy / QSerialPort: median %.3f, p99 %.3f\n", medianRatio, p99Ratio);
    std::printf("  proxy / raw POSIX:   median %.3f, p99 %.3f\n",
                summaries[0].median / summaries[2].median, summaries[0].p99 / summaries[2].p99);
    std::printf("  QSerialPort / raw:   median %.3f, p99 %.3f\n",
                summaries[1].median / summaries[2].median, summaries[1].p99 / summaries[2].p99);
    // Only the median against the Qt client decides; the other ratios are just printed. With 1.00
    // ms for the bare client, the proxy may take up to 1.15 ms.
    return medianRatio <= 1.15;
}

// Fills every chunk the proxy allows, so the upload has the full length. The fixed seed gives the
// same bytes at each start, which keeps runs comparable.
std::vector<unsigned char> firmwareImage()
{
    std::vector<unsigned char> image(KELTRA::firmwareChunkSize * KELTRA::firmwareMaxChunks);
    std::mt19937 bytes(2026);
    for (auto &byte : image)
        byte = static_cast<unsigned char>(bytes() & 0xFF);
    return image;
}

// The commands the proxy sends for a full image, rendered once up front:
// the bare client pays for the transfer only.
std::vector<QByteArray> firmwareCommands(const std::vector<unsigned char> &image)
{
    FrameFactory factory;
    Decorator decorator;
    std::vector<QByteArray> commands;
    // Chunk numbers start at 1 but the image at offset 0, hence the minus one: chunk 1 begins at 0
    // and chunk 2 at firmwareChunkSize. The image must hold all the chunks, because the slices are
    // not checked against its end.
    for (int chunk = 1; chunk <= KELTRA::firmwareMaxChunks; ++chunk) {
        MasterFrame command = factory.writeFirmware();
        const auto begin =
            image.begin() + (chunk - 1) * static_cast<int>(KELTRA::firmwareChunkSize);
        decorator.insertIntoWriteFirmware_FirmwareData(
            command, chunk,
            std::vector<unsigned char>(begin, begin + static_cast<int>(KELTRA::firmwareChunkSize)));
        commands.push_back(bytesOf(command));
    }
    // Two closing commands follow the data, so the list has firmwareMaxChunks + 2 entries.
    // benchFirmware() counts on the data commands coming first when it picks the chunk times.
    MasterFrame allSent = factory.writeFirmware();
    decorator.insertIntoWriteFirmware_AllDataSentFlag(allSent);
    commands.push_back(bytesOf(allSent));
    MasterFrame restart = factory.writeFirmware();
    decorator.insertIntoWriteFirmware_RestartDevice(restart);
    commands.push_back(bytesOf(restart));
    return commands;
}

// What the proxy adds to each chunk without any I/O: the command built,
// converted to hexadecimal and rendered with its checksum, and a reply
// parsed with its checksum tested. Microseconds per chunk.
double proxyWorkPerChunk(const std::vector<unsigned char> &image)
{
    // Builds a short reply by hand. The checksum is taken over the text before the frame marks are
    // added, then appended as four hexadecimal digits between the text and ETX.
    std::string replyText = std::string("1") + '\x1c';
    // Four digits and the terminating zero.
    char digits[5];
    std::snprintf(digits, sizeof digits, "%04X",
                  unsigned(Crc16::calculate({replyText.begin(), replyText.end()})));
    replyText = '\x02' + replyText + digits + '\x03';
    const std::vector<unsigned char> reply(replyText.begin(), replyText.end());

    FrameFactory factory;
    Decorator decorator;
    // Gathers something from every result, and the return value depends on it, so the loop's work
    // cannot be optimised away as unused.
    std::size_t sink = 0;
    const auto start = Clock::now();
    for (int chunk = 1; chunk <= KELTRA::firmwareMaxChunks; ++chunk) {
        MasterFrame command = factory.writeFirmware();
        const auto begin =
            image.begin() + (chunk - 1) * static_cast<int>(KELTRA::firmwareChunkSize);
        decorator.insertIntoWriteFirmware_FirmwareData(
            command, chunk,
            std::vector<unsigned char>(begin, begin + static_cast<int>(KELTRA::firmwareChunkSize)));
        sink += command.toByteArray().size();
        SlaveFrame parsed(reply);
        sink += factory.isError(parsed) ? 1 : 0;
    }
    // Milliseconds times 1000 are microseconds, shared among the chunks: 96 ms over 960 chunks
    // would be 100 us each.
    const double perChunk = millisecondsSince(start) * 1000.0 / KELTRA::firmwareMaxChunks;
    return sink > 0 ? perChunk : 0;
}

// (b) A full upload, alternating the two clients run by run.
bool benchFirmware(const QString &path, int runs)
{
    // The image and its commands are made once, before any timing, and serve all runs of both
    // clients.
    const std::vector<unsigned char> image = firmwareImage();
    const std::vector<QByteArray> commands = firmwareCommands(image);
    auto connection = std::make_shared<Connection>(path, static_cast<unsigned int>(timeoutMs));
    KELTRA proxy(connection);
    QtClient qt(path);

    // Besides the totals, every chunk's time: the proxy's from its progress
    // callback, the bare client's around each exchange. Their medians shrug
    // off the bursts of a busy machine that make totals swing.
    std::vector<double> proxyTimes, qtTimes, proxyChunks, qtChunks;
    for (int run = 0; run < runs; ++run) {
        for (int turn = 0; turn < 2; ++turn) {
            // Swaps who goes first from run to run: in run 0 the proxy has turn 0, in run 1 the
            // sum is odd and the Qt client begins. Each client still gets one turn per run.
            const bool proxyTurn = (run + turn) % 2 == 0;
            const auto start = Clock::now();
            if (proxyTurn) {
                // The first interval is measured from the start of the upload, so it also holds
                // whatever the proxy does before its first progress report. Each later one runs
                // from report to report.
                auto last = start;
                proxy.installFirmware(image, [&](int, int) {
                    const auto now = Clock::now();
                    proxyChunks.push_back(
                        std::chrono::duration<double, std::milli>(now - last).count());
                    last = now;
                });
            } else {
                for (std::size_t i = 0; i < commands.size(); ++i) {
                    const auto before = Clock::now();
                    qt.exchange(commands[i]);
                    // The two closing commands count in the total but not among the chunk times,
                    // since they carry no firmware data.
                    if (i < static_cast<std::size_t>(KELTRA::firmwareMaxChunks))
                        qtChunks.push_back(millisecondsSince(before));
                }
            }
            (proxyTurn ? proxyTimes : qtTimes).push_back(millisecondsSince(start));
        }
    }
    const Summary proxySummary = summarize(proxyTimes);
    const Summary qtSummary = summarize(qtTimes);
    const Summary proxyChunk = summarize(proxyChunks);
    const Summary qtChunk = summarize(qtChunks);
    std::printf("(b) firmware upload, %zu bytes, %zu commands, %d runs per client\n", image.size(),
                commands.size(), runs);
    std::printf("  %-18s %10s %10s %10s %12s %12s\n", "client", "median ms", "best ms", "worst ms",
                "chunk median", "chunk p99");
    // Prints the totals as median, best and worst and the chunks as median and p99. The list of
    // totals must not be empty, as the smallest and largest elements are dereferenced.
    const auto row = [&](const char *name, const std::vector<double> &times, Summary summary,
                         Summary chunk) {
        std::printf("  %-18s %10.1f %10.1f %10.1f %12.3f %12.3f\n", name, summary.median,
                    *std::min_element(times.begin(), times.end()),
                    *std::max_element(times.begin(), times.end()), chunk.median, chunk.p99);
    };
    row("KELTRA proxy", proxyTimes, proxySummary, proxyChunk);
    row("bare QSerialPort", qtTimes, qtSummary, qtChunk);
    // The goal is judged on the median of the whole uploads. The best times and chunk medians are
    // printed beside it to show how far a busy machine has shifted the totals.
    const double ratio = proxySummary.median / qtSummary.median;
    std::printf("  proxy / QSerialPort: upload median %.3f, best %.3f; chunk median %.3f\n", ratio,
                *std::min_element(proxyTimes.begin(), proxyTimes.end()) /
                    *std::min_element(qtTimes.begin(), qtTimes.end()),
                proxyChunk.median / qtChunk.median);
    std::printf("  proxy's own work per chunk without I/O: %.1f us\n", proxyWorkPerChunk(image));
    return ratio <= 1.15;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Times the device proxy against bare serial clients on the simulated unit.");
    parser.addHelpOption();
    QCommandLineOption simOption("sim", "The simulated unit to start.", "program", KELTRA_SIM_PATH);
    QCommandLineOption portOption("port", "Use a unit already serving on this port.", "path");
    QCommandLineOption roundsOption("rounds", "Interleaved rounds of the read test.", "n", "20");
    QCommandLineOption perRoundOption("per-round", "Reads per client and round.", "n", "100");
    QCommandLineOption runsOption("firmware-runs", "Uploads per client.", "n", "7");
    parser.addOptions({simOption, portOption, roundsOption, perRoundOption, runsOption});
    parser.process(app);

    try {
        // Lives until the end of the try block, so the unit serves both measurements and is
        // stopped before a handler runs.
        SimulatedUnit unit;
        QString path = parser.value(portOption);
        // With a port given no process is started, and the unit already serving there is left
        // running at the end.
        if (path.isEmpty())
            path = unit.start(parser.value(simOption));
        std::printf("simulated unit on %s\n", qPrintable(path));
        // Text that is not a number becomes 0 and is raised to 1, so each measurement has at least
        // one sample to summarize.
        const bool readOk = benchRead(path, std::max(1, parser.value(roundsOption).toInt()),
                                      std::max(1, parser.value(perRoundOption).toInt()));
        const bool firmwareOk = benchFirmware(path, std::max(1, parser.value(runsOption).toInt()));
        std::printf("target (proxy within 1.15 x bare QSerialPort, median): read %s, firmware %s\n",
                    readOk ? "met" : "MISSED", firmwareOk ? "met" : "MISSED");
        // A missed target is printed but does not change the exit status, which is 1 only when a
        // measurement broke off with an exception.
        return 0;
    } catch (std::runtime_error *e) {
        // Errors thrown as pointers need a handler of their own, because one for a reference does
        // not match them. The unique_ptr frees the exception; the bare clients throw by value and
        // end in the handler below.
        std::unique_ptr<std::runtime_error> owned(e);
        std::fprintf(stderr, "failed: %s\n", owned->what());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
    }
    return 1;
}
