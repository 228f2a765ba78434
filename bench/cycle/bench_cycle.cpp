// Throughput and CPU cost of the continuous measurement cycle against the simulated sensor.
//
// The real program runs in this process: start-up loads the panels (offscreen), opens the port
// and identifies the sensor; then RUN's own callbacks run the main-panel cycle with its decoding,
// history chart, bar graphs and spinner for a fixed time. The simulators run in child processes
// forked before the toolkit starts, so the CPU figures are the program's own.
//
// Rows: paced at 115200 and at 19200 baud (every byte takes its bit time; the simulator's
// turnaround is 0), compared with the line-rate limit of 72 bytes of 10 bits per exchange; and
// unpaced, compared with a minimal loop that writes a 36-byte request and reads the 36-byte
// answer over the same pseudo-terminal with nothing else in between. A last table times the
// drawing alone, without the link. --hidden hides the panels (nothing paints), --touch runs the
// touch-screen cycle.
//
//   bench_cycle [--seconds S] [--touch] [--hidden]
//               [--only 115200|19200|unpaced|draw]
#include "acquisition.h"
#include "childsim.h"
#include "com232.h"
#include "connect.h"
#include "gui.h"
#include "panels.h"
#include "rawline.h"
#include "sensorsim.h"
#include "serialport.h"
#include "startup.h"
#include "toolkit.h"
#include "utility.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int kPort = 1;
constexpr int kBaudIndex115200 = 4;
constexpr int kBaudIndex19200 = 1;
constexpr double kBitsPerExchange = 2.0 * FrameBytes * 10.0; // 8N1: 10 bits per byte

struct Settings {
    double seconds = 5.0;
    bool touch = false;
    bool hidden = false; // panels hidden: nothing paints, what is left is the link and the loop
    std::string only;    // run just this row: "115200", "19200", "unpaced" or "draw"
    bool wants(const char *row) const { return only.empty() || only == row; }
};

// Times this process went to sleep and was woken again (voluntary context switches).
long Sleeps() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_nvcsw;
}

// The cycle's simulator: family 1, no turnaround, so that the line alone sets the pace.
hxsim::Options SimOptions(bool paced, int baudIndex) {
    hxsim::Options options = hxsim::optionsForFamily(1);
    options.baudIndex = baudIndex;
    options.paced = paced;
    options.turnaroundMs = 0.0;
    return options;
}

// ---- the program's cycle ---------------------------------------------------------------------

struct CycleFigures {
    int exchanges = 0; // answers taken between the first and the last counted request
    double seconds = 0.0;
    double cpuSeconds = 0.0;
    long sleeps = 0;
    double rate() const { return seconds > 0 ? exchanges / seconds : 0.0; }
    double load() const { return seconds > 0 ? cpuSeconds / seconds : 0.0; }
};

// Every request after the first shows the spinner; the status hook counts them, shows the text
// where the shell would, and ends the run when its time is up.
struct Window {
    double length = 0.0;
    int requests = 0;
    double firstTime = 0.0, lastTime = 0.0;
    double firstCpu = 0.0, lastCpu = 0.0;
    long firstSleeps = 0, lastSleeps = 0;
} g_window;

void CountingStatusLine(int line, const char *text) {
    if (line == STATUS_MAIN) SetCtrlVal(MainPanel, PANEL_TEXTStatus, text);
    if (line == STATUS_TSD) SetCtrlVal(TsdPanel, TSDPANEL_TSDTEXTStatus, text);
    if (std::strncmp(text, RequestTextPrefix, sizeof RequestTextPrefix - 1) != 0) return;
    const double now = Timer();
    if (g_window.requests == 0) {
        g_window.firstTime = now;
        g_window.firstCpu = bench::CpuSeconds();
        g_window.firstSleeps = Sleeps();
    }
    ++g_window.requests;
    g_window.lastTime = now;
    if (now - g_window.firstTime >= g_window.length) {
        g_window.lastCpu = bench::CpuSeconds();
        g_window.lastSleeps = Sleeps();
        StopFlag = 1; // the cycle ends at its next turn
    }
}

CycleFigures RunCycle(const std::string &path, int baudIndex, const Settings &settings) {
    CloseCom(ComPort);
    SetComPortDevice(kPort, path);
    if (OpenSensorPort(kPort, static_cast<std::uint16_t>(baudIndex)) != 0) {
        std::fprintf(stderr, "bench_cycle: cannot open %s\n", path.c_str());
        std::exit(1);
    }
    g_window = Window{};
    g_window.length = settings.seconds;
    SetStatusDisplay(CountingStatusLine);
    const int panel = settings.touch ? TsdPanel : MainPanel;
    const int run = settings.touch ? TSDPANEL_BTNRun : PANEL_BTNRun;
    const int stop = settings.touch ? TSDPANEL_BTNStop : PANEL_BTNStop;
    CC_BTNRun(panel, run, EVENT_LEFT_CLICK, nullptr, 0, 0);
    CC_BTNRun(panel, run, EVENT_COMMIT, nullptr, 0, 0);
    if (g_window.lastCpu == 0.0) {
        // The cycle ended before its time was up (a time-out): count what it did.
        g_window.lastCpu = bench::CpuSeconds();
        g_window.lastSleeps = Sleeps();
        std::string status;
        GetCtrlVal(settings.touch ? TsdPanel : MainPanel,
                   settings.touch ? TSDPANEL_TSDTEXTStatus : PANEL_TEXTStatus, &status);
        std::printf("(the next row's cycle ended early: \"%s\")\n", status.c_str());
    }
    CC_BTNStop(panel, stop, EVENT_COMMIT, nullptr, 0, 0);
    InstallStatusLines();

    CycleFigures f;
    f.exchanges = std::max(0, g_window.requests - 1);
    f.seconds = g_window.lastTime - g_window.firstTime;
    f.cpuSeconds = g_window.lastCpu - g_window.firstCpu;
    f.sleeps = g_window.lastSleeps - g_window.firstSleeps;
    return f;
}

// ---- the drawing alone ------------------------------------------------------------------------

// What the cycle does with one answer besides the link: decode, history chart, bar graphs and
// the spinner text. `pump` also lets the toolkit paint after every answer, as the cycle's wait
// does; without it the routines only record and the panels paint once at the end.
struct DrawFigures {
    int answers = 0;
    double seconds = 0.0, cpuSeconds = 0.0;
    double usPerAnswer() const { return answers ? cpuSeconds * 1e6 / answers : 0.0; }
};

// `perSecond` > 0 spaces the answers as a line would (the panels then paint at the pace the
// cycle sees); 0 draws them back to back.
DrawFigures DrawAnswers(double seconds, bool pump, double perSecond = 0.0) {
    DrawFigures f;
    const double cpu0 = bench::CpuSeconds();
    const double t0 = Timer();
    std::uint16_t command = 8;
    while (Timer() - t0 < seconds) {
        if (perSecond > 0) {
            const double due = t0 + f.answers / perSecond;
            while (Timer() < due)
                ProcessSystemEventsUntil(due);
        }
        // A moving edge, so that every answer changes what is shown.
        const std::uint16_t pixel = static_cast<std::uint16_t>(1000 + (f.answers % 2000));
        for (int w = 0; w < PayloadWords; ++w)
            FramePayload[w] = static_cast<std::uint16_t>(pixel + w);
        DecodeMeasurement(command);
        PlotHistoryChart();
        PlotVideoBarGraph();
        ShowStatus(STATUS_MAIN, f.answers % 2 ? "Reqest RS232-data -->" : "Reqest RS232-data <--");
        command = command == 8 ? 18 : 8;
        ++f.answers;
        if (pump) ProcessSystemEventsUntil(Timer());
    }
    ProcessSystemEventsUntil(Timer() + 0.05);
    f.seconds = Timer() - t0;
    f.cpuSeconds = bench::CpuSeconds() - cpu0;
    return f;
}

void PrintDraw(const char *mode, const DrawFigures &f) {
    std::printf("%-22s  %9d  %12.1f  %12.1f\n", mode, f.answers,
                f.seconds > 0 ? f.answers / f.seconds : 0.0, f.usPerAnswer());
}

// One row: the program's cycle against `reference` exchanges per second (the line-rate limit,
// or the minimal loop's rate unpaced), and the minimal loop's own share of that reference.
void PrintRow(const char *mode, const CycleFigures &f, double reference, double minimalShare) {
    const double perExchange = f.exchanges ? 1.0 / f.exchanges : 0.0;
    std::printf("%-12s  %9d  %11.1f  %11.1f  %7.3f  %11.3f  %8.1f%%  %9.0f  %8.1f\n", mode,
                f.exchanges, f.rate(), reference, reference > 0 ? f.rate() / reference : 0.0,
                minimalShare, 100.0 * f.load(), f.cpuSeconds * 1e6 * perExchange,
                static_cast<double>(f.sleeps) * perExchange);
}

// The minimal loop runs first on the same line: it shows what the simulator's pacing and the
// machine allow at the moment.
void PacedRow(const char *mode, double baud, const std::string &path, int baudIndex,
              const Settings &settings) {
    CloseCom(ComPort);
    const double limit = baud / kBitsPerExchange;
    const double minimalRate =
        bench::MinimalLoopRate(path, static_cast<long>(baud), settings.seconds, 8);
    PrintRow(mode, RunCycle(path, baudIndex, settings), limit, minimalRate / limit);
}

void UnpacedRow(const std::string &path, const Settings &settings) {
    CloseCom(ComPort);
    const double minimalRate = bench::MinimalLoopRate(path, 115200, settings.seconds, 8);
    PrintRow("unpaced", RunCycle(path, kBaudIndex115200, settings), minimalRate, 1.0);
}

Settings ParseArguments(int argc, char **argv) {
    Settings s;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc) {
            s.seconds = std::max(0.5, std::atof(argv[++i]));
        } else if (a == "--touch") {
            s.touch = true;
        } else if (a == "--hidden") {
            s.hidden = true;

        } else if (a == "--only" && i + 1 < argc) {
            s.only = argv[++i];
        } else {
            std::fprintf(stderr, "usage: bench_cycle [--seconds S] [--touch] [--hidden] [--only "
                                 "115200|19200|unpaced|draw]\n");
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
    bench::UseScratchHome("cycle");

    // The simulators are forked before the toolkit starts threads of its own, so that the
    // children never inherit a lock held by one of them.
    bench::ChildSim unpaced, paced115200, paced19200;
    if (!unpaced.start(SimOptions(false, kBaudIndex115200)) ||
        !paced115200.start(SimOptions(true, kBaudIndex115200)) ||
        !paced19200.start(SimOptions(true, kBaudIndex19200))) {
        std::fprintf(stderr, "bench_cycle: cannot start the simulators\n");
        return 1;
    }
    SetComPortDevice(kPort, paced115200.path());
    int toolkitArgc = 1;
    char name[] = "bench_cycle";
    char *toolkitArgv[] = {name, nullptr};
    if (StartScope(&toolkitArgc, toolkitArgv) != 0) {
        std::fprintf(stderr, "bench_cycle: start-up failed\n");
        return 1;
    }
    if (settings.touch) {
        TsdMode = 1;
        DisplayPanel(TsdPanel);
        DisplayPanel(TsdNumPanel);
    }
    if (settings.hidden) HidePanel(MainPanel);

    std::printf("bench_cycle: the %s measurement cycle (requests 8/18, 36 bytes each way), "
                "%.1f s per row%s\n",
                settings.touch ? "touch-screen" : "main-panel", settings.seconds,
                settings.hidden ? ", panels hidden (no painting)" : "");
    std::printf("simulators in child processes (CPU figures are this program's own), "
                "turnaround 0\n\n");
    std::printf("%-12s  %9s  %11s  %11s  %7s  %11s  %9s  %9s  %8s\n", "mode", "exchanges",
                "exchanges/s", "reference/s", "ratio", "min-ratio", "cpu-load", "cpu-us/ex",
                "sleeps/ex");
    if (settings.wants("115200"))
        PacedRow("paced 115200", 115200.0, paced115200.path(), kBaudIndex115200, settings);
    if (settings.wants("19200"))
        PacedRow("paced 19200", 19200.0, paced19200.path(), kBaudIndex19200, settings);
    if (settings.wants("unpaced")) UnpacedRow(unpaced.path(), settings);
    if (settings.wants("draw")) {
        std::printf("\n%-22s  %9s  %12s  %12s\n", "drawing alone", "answers", "answers/s",
                    "cpu-us/answer");
        PrintDraw("record only", DrawAnswers(std::min(2.0, settings.seconds), false));
        PrintDraw("record + paint each", DrawAnswers(std::min(2.0, settings.seconds), true));
        PrintDraw("at 160/s, painting", DrawAnswers(std::min(4.0, settings.seconds), true, 160.0));
    }
    std::printf(
        "\nreference/s: the line-rate limit (paced; 72 bytes of 10 bits per exchange) or the "
        "minimal\nwrite-36/read-36 loop on the same line (unpaced). ratio: exchanges/s over "
        "it (targets: paced\n>= 0.97, unpaced >= 0.5). min-ratio: the minimal loop's own ratio "
        "on that line. sleeps/ex:\ntimes the program went to sleep per exchange (voluntary "
        "context switches).\n");
    ShutdownScope();
    return 0;
}
