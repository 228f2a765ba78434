// hxms-sim: the simulated sensor electronics as a program, for demos, training and the README's
// run command. Prints the pseudo-terminal path and serves it until SIGINT or SIGTERM.
#include "sensorsim.h"
#include "simcli.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <pthread.h>

namespace {

void traceRequest(const hxsim::RequestRecord &request) {
    std::fprintf(stderr, "hxms-sim: request %u arg %u data", request.command, request.argument);
    for (const auto word : request.data)
        std::fprintf(stderr, " %u", word);
    std::fprintf(stderr, "\n");
}

} // namespace

int main(int argc, char **argv) {
    hxsim::CommandLine cli;
    std::string error;
    if (!hxsim::parseCommandLine(argc, argv, cli, error)) {
        std::fprintf(stderr, "hxms-sim: %s\n%s", error.c_str(), hxsim::usageText());
        return 2;
    }
    if (cli.help) {
        std::fputs(hxsim::usageText(), stdout);
        return 0;
    }
    if (cli.version) {
        std::printf("hxms-sim %s\n", HX_VERSION);
        return 0;
    }
    // Block the signals before the sensor thread exists, so that only sigwait() below sees them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    hxsim::SensorSim sim(cli.options);
    if (cli.verbose) sim.setRequestObserver(traceRequest);
    const int started = sim.start();
    if (started < 0) {
        std::fprintf(stderr, "hxms-sim: cannot open a pseudo-terminal: %s\n",
                     std::strerror(-started));
        return 1;
    }
    std::printf("%s\n", sim.slavePath().c_str());
    std::fflush(stdout);
    if (cli.verbose)
        std::fprintf(stderr, "hxms-sim: family %d, %u pixels word, baud index %d%s\n",
                     cli.options.family, cli.options.pixelWord, cli.options.baudIndex,
                     cli.options.paced ? ", paced" : "");

    int received = 0;
    sigwait(&signals, &received);
    if (cli.verbose) {
        const auto c = sim.counters();
        std::fprintf(
            stderr, "hxms-sim: %llu requests, %llu answers, %llu unknown, %llu faults\n",
            static_cast<unsigned long long>(c.requests), static_cast<unsigned long long>(c.answers),
            static_cast<unsigned long long>(c.unknown), static_cast<unsigned long long>(c.faults));
    }
    sim.stop();
    return 0;
}
