// What one traffic log line costs the thread that logs it: the log as it is (file kept open,
// rotated at 1 MiB) against a reference that opens the file, appends the line and closes it
// again for every line, as the log used to, each with a firmware chunk's command and a short
// reply, taking turns in rounds so that changes in the machine's load hit both alike.

#include "protocol/Converter.h"
#include "protocol/TrafficLog.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The line as the old log built it, and its write: open, append, close.
void reopenedLine(const QString &path, bool sent, const std::string &frame)
{
    std::string line = "[" + QDateTime::currentDateTime().toString(Qt::TextDate).toStdString() +
                       "]: " + (sent ? "PC >> " : "PC << ") + Converter::toLogString(frame);
    Converter::eraseAllSubStr(line, "%s");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(QByteArray::fromStdString(line) + "\r\n");
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Cost of one traffic log line."));
    parser.addHelpOption();
    const QCommandLineOption roundsOption(QStringLiteral("rounds"), QStringLiteral("Rounds."),
                                          QStringLiteral("N"), QStringLiteral("15"));
    const QCommandLineOption linesOption(QStringLiteral("lines"),
                                         QStringLiteral("Lines per client and round."),
                                         QStringLiteral("N"), QStringLiteral("2000"));
    parser.addOption(roundsOption);
    parser.addOption(linesOption);
    parser.process(application);
    const int rounds = parser.value(roundsOption).toInt();
    const int lines = parser.value(linesOption).toInt();

    // A firmware chunk: 512 bytes as hexadecimal text; and a reply of status 0.
    const std::string chunk = "\x02"
                              "1234\x1c"
                              "WFW\x1d"
                              "A" +
                              std::string(1024, 'C') + "B7E1\x03";
    const std::string reply = "\x02"
                              "1234\x1c"
                              "0\x1d"
                              "A0"
                              "5F3A\x03";

    QTemporaryDir folder;
    TrafficLog log;
    QString error;
    if (!log.startFile(folder.filePath(QStringLiteral("kept")), error)) {
        std::fprintf(stderr, "cannot start the log: %s\n", qPrintable(error));
        return 1;
    }
    QDir().mkpath(folder.filePath(QStringLiteral("reopened")));
    const QString reopenedPath = folder.filePath(QStringLiteral("reopened/log.txt"));

    std::vector<double> kept;
    std::vector<double> reopened;
    for (int round = 0; round < rounds; ++round) {
        for (const bool reference : {round % 2 == 0, round % 2 != 0}) {
            QElapsedTimer clock;
            clock.start();
            for (int n = 0; n < lines; ++n) {
                const bool sent = n % 2 == 0;
                if (reference)
                    reopenedLine(reopenedPath, sent, sent ? chunk : reply);
                else
                    log.record(sent ? TrafficLine::Sent : TrafficLine::Received,
                               sent ? chunk : reply, true);
            }
            (reference ? reopened : kept).push_back(double(clock.nsecsElapsed()) / 1e3 / lines);
            // The reference grows without bound, as the old log did; keep it at the log's size.
            if (reference)
                QFile::remove(reopenedPath);
        }
    }
    const double keptMedian = median(kept);
    const double reopenedMedian = median(reopened);
    const size_t chunkLine =
        TrafficLog::lineOf(TrafficLine::Sent, chunk, "Thu Dec 31 04:10:28 2026").size();
    std::printf("%d rounds of %d lines each, half of them firmware chunks (%zu characters)\n",
                rounds, lines, chunkLine);
    std::printf("  file kept open and rotated: %.2f us per line (median of rounds), best %.2f\n",
                keptMedian, *std::min_element(kept.begin(), kept.end()));
    std::printf("  reopened for every line:    %.2f us per line (median of rounds), best %.2f\n",
                reopenedMedian, *std::min_element(reopened.begin(), reopened.end()));
    std::printf("  kept open / reopened: %.2f\n", keptMedian / std::max(reopenedMedian, 1e-9));
    return 0;
}
