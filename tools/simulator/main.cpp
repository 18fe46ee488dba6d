// keltra-sim: a simulated KELTRA unit on a pseudo-terminal.

#include "PtyServer.h"
#include "SimulatedUnit.h"
#include "SimulatorOptions.h"
#include "UnitState.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace {

// Self-pipe that carries a stop request out of the signal handler: requestStop() writes to element
// 1, and serve() is given element 0.
int stopPipe[2] = {-1, -1};

// Runs in signal context, so it is limited to write(), which is async-signal-safe.
void requestStop(int)
{
    char byte = 1;
    // The write end is non-blocking, so a full pipe makes this fail instead of hanging; bytes
    // already waiting there still carry the request.
    ssize_t ignored = ::write(stopPipe[1], &byte, 1);
    (void)ignored;
}

} // namespace

int main(int argc, char **argv)
{
    SimulatorOptions options;
    std::string error;
    // A bad command line exits with 2, the later failures with 1.
    if (!options.parse(std::vector<std::string>(argv + 1, argv + argc), error)) {
        std::fprintf(stderr, "keltra-sim: %s\nTry keltra-sim --help.\n", error.c_str());
        return 2;
    }
    if (options.showHelp) {
        std::fputs(SimulatorOptions::helpText().c_str(), stdout);
        return 0;
    }
    if (options.showVersion) {
        std::puts("keltra-sim " KELTRA_VERSION);
        return 0;
    }
#ifdef __linux__
    if (options.exitWithParent) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // A parent that died before prctl() took effect triggers no signal; adoption by process 1
        // reveals that case.
        if (::getppid() == 1) {
            return 0;
        }
    }
#endif

    UnitState state = UnitState::initial();
    // Without a path the unit starts from the factory state and nothing is loaded or saved here.
    if (!options.statePath.empty()) {
        bool found = false;
        QString loadError;
        if (!UnitState::load(QString::fromStdString(options.statePath), state, found, loadError)) {
            std::fprintf(stderr, "keltra-sim: %s\n", loadError.toLocal8Bit().constData());
            return 1;
        }
        // A new file shows the factory state at once, so readers never find none.
        if (!found && !state.save(QString::fromStdString(options.statePath), loadError)) {
            std::fprintf(stderr, "keltra-sim: %s\n", loadError.toLocal8Bit().constData());
            return 1;
        }
    }
    SimulatedUnit unit(std::move(state));
    for (const SimulatorOptions::InjectedError &injected : options.errorOn) {
        unit.injectError(injected.matcher, injected.number, injected.text);
    }
    unit.refuseSeveralGroups(options.oneGroupPerWrite);

    // The pipe must exist before the handlers are installed, since a signal may arrive right after
    // sigaction().
    if (::pipe(stopPipe) != 0) {
        std::perror("keltra-sim: pipe");
        return 1;
    }
    ::fcntl(stopPipe[1], F_SETFL, O_NONBLOCK);
    // Zeroed flags leave SA_RESTART off, so a signal can interrupt a blocking call with EINTR.
    struct sigaction action = {};
    action.sa_handler = requestStop;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    PtyServer server(unit, options);
    if (!server.open(error)) {
        std::fprintf(stderr, "keltra-sim: %s\n", error.c_str());
        return 1;
    }
    // Whoever started us waits for exactly this line.
    std::printf("%s\n", server.slavePath().c_str());
    // Stdout is usually fully buffered when it is a pipe, so an unflushed line could stay unseen
    // while serve() runs.
    std::fflush(stdout);

    bool served = server.serve(stopPipe[0], error);
    if (!served) {
        std::fprintf(stderr, "keltra-sim: %s\n", error.c_str());
    }
    return served ? 0 : 1;
}
