// Throughput and CPU cost of the acknowledged exchange against the simulated sensor.
//
// The simulator runs in a child process, so the CPU figures are this program's own: port
// layer, receive notification, frame decoding and the event loop. Two runs: unpaced (the pty
// moves bytes at once; shows our own overhead per exchange) and paced at 115200 baud (every
// byte takes its bit time; shows how close we come to the line-rate limit).
//
//   bench_link [--exchanges N] [--turnaround-ms MS]
#include "childsim.h"
#include "com232.h"
#include "sensorsim.h"
#include "serialport.h"
#include "toolkit.h"
#include "utility.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kPort = 1;
constexpr long kBaud = 115200;
constexpr int kBaudIndex115200 = 4;
constexpr double kBitsPerExchange = 2.0 * FrameBytes * 10.0; // 8N1: 10 bits per byte
constexpr double kLineLimit = kBaud / kBitsPerExchange;      // exchanges per second

struct Settings {
    int exchanges = 1000;
    double turnaroundMs = 0.0;
};

struct Figures {
    int done = 0;
    int timeouts = 0;
    double seconds = 0.0;
    double cpuSeconds = 0.0;
    double latencyMaxMs = 0.0;
};

hxsim::Options SimOptions(bool paced, double turnaroundMs) {
    hxsim::Options options;
    options.baudIndex = kBaudIndex115200;
    options.paced = paced;
    options.turnaroundMs = turnaroundMs;
    return options;
}

Figures Run(const Settings &settings, const bench::ChildSim &child) {
    Figures f;
    SetComPortDevice(kPort, child.path());
    ComPort = kPort;
    int rc = OpenComConfig(kPort, "", kBaud, 0, 8, 1, 4096, 4096);
    if (rc < 0) {
        std::fprintf(stderr, "bench_link: cannot open %s (%d)\n", child.path().c_str(), rc);
        std::exit(1);
    }
    SetComTime(kPort, LinkTimeout);
    SetCTSMode(kPort, 0);
    InstallReceiveNotification(kPort);

    static const std::uint16_t zeros[RequestDataWords] = {};
    AckRequest request;
    request.command = 2; // GET parameter frame 0 from RAM: a full 36-byte acknowledge
    request.payload = zeros;
    request.successText = "ok";
    request.statusLines = 0;

    AcknowledgedExchange(request); // warm-up: first notifier set-up, page faults
    const double cpu0 = bench::CpuSeconds();
    const double t0 = Timer();
    for (int i = 0; i < settings.exchanges; ++i) {
        const double start = Timer();
        if (AcknowledgedExchange(request) != 1) ++f.timeouts;
        f.latencyMaxMs = std::max(f.latencyMaxMs, (Timer() - start) * 1000.0);
        ++f.done;
    }
    f.seconds = Timer() - t0;
    f.cpuSeconds = bench::CpuSeconds() - cpu0;
    CloseCom(kPort);
    SetComPortDevice(kPort, "");
    return f;
}

void Print(const char *mode, const Figures &f) {
    const double rate = f.seconds > 0 ? f.done / f.seconds : 0.0;
    const double perExchangeMs = f.done ? f.seconds * 1000.0 / f.done : 0.0;
    const double cpuUs = f.done ? f.cpuSeconds * 1e6 / f.done : 0.0;
    std::printf("%-8s  %9d  %8.3f  %11.1f  %10.3f  %10.3f  %9.1f  %8.1f%%  %8.2f  %8d\n", mode,
                f.done, f.seconds, rate, rate / kLineLimit, perExchangeMs, cpuUs,
                f.seconds > 0 ? 100.0 * f.cpuSeconds / f.seconds : 0.0, f.latencyMaxMs, f.timeouts);
}

Settings ParseArguments(int argc, char **argv) {
    Settings s;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--exchanges" && i + 1 < argc) {
            s.exchanges = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--turnaround-ms" && i + 1 < argc) {
            s.turnaroundMs = std::max(0.0, std::atof(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: bench_link [--exchanges N] [--turnaround-ms MS]\n");
            std::exit(a == "--help" ? 0 : 2);
        }
    }
    return s;
}

} // namespace

int main(int argc, char **argv) {
    const Settings settings = ParseArguments(argc, argv);
    std::signal(SIGPIPE, SIG_IGN);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);

    std::printf("bench_link: acknowledged exchange (command 2: 36-byte request, 36-byte answer)\n");
    std::printf("line rate %ld baud, 8N1: %.0f bits per exchange -> line-rate limit %.1f "
                "exchanges/s (%.3f ms each)\n",
                kBaud, kBitsPerExchange, kLineLimit, 1000.0 / kLineLimit);
    std::printf("simulator in a child process (CPU figures are this program's own); paced "
                "turnaround %.2f ms\n\n",
                settings.turnaroundMs);

    // Both simulators are forked before the toolkit starts threads of its own, so that the
    // children never inherit a lock held by one of them.
    bench::ChildSim unpaced, paced;
    if (!unpaced.start(SimOptions(false, settings.turnaroundMs)) ||
        !paced.start(SimOptions(true, settings.turnaroundMs))) {
        std::fprintf(stderr, "bench_link: cannot start the simulator\n");
        return 1;
    }
    int toolkitArgc = 1;
    char name[] = "bench_link";
    char *toolkitArgv[] = {name, nullptr};
    if (InitToolkit(&toolkitArgc, toolkitArgv) != 0) {
        std::fprintf(stderr, "bench_link: cannot start the toolkit\n");
        return 1;
    }
    std::printf("%-8s  %9s  %8s  %11s  %10s  %10s  %9s  %9s  %8s  %8s\n", "mode", "exchanges",
                "seconds", "exchanges/s", "line-ratio", "ms/exch", "cpu-us/ex", "cpu-load",
                "max-ms", "timeouts");
    Print("unpaced", Run(settings, unpaced));
    Print("paced", Run(settings, paced));
    std::printf("\nline-ratio: exchanges/s divided by the line-rate limit (paced target: close "
                "to 1.0; with a turnaround T ms the ceiling is 1 / (1 + T / %.3f)).\n",
                1000.0 / kLineLimit);
    return 0;
}
