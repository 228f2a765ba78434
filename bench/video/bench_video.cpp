// Throughput and CPU cost of the video cycle against the simulated sensor.
//
// The real program runs in this process: start-up loads the panels (offscreen), opens the port
// and identifies the sensor; then VIDEO's own callbacks run the main-panel video cycle for a
// fixed time per row: one measurement exchange and four video blocks per turn, both video
// graphs and the bar graphs redrawn. The simulators run in child processes forked before the
// toolkit starts, so the CPU figures are the program's own.
//
// Rows: paced at 115200 and at 19200 baud (every byte takes its bit time, turnaround 0). One
// turn moves 36 + 36 + 4 x (36 + 128) = 728 bytes of 10 bits; the line limit is the baud rate
// over that. A minimal loop that does the same exchanges on the same line with nothing else in
// between shows what the simulator's pacing and the machine allow.
//
//   bench_video [--seconds S] [--touch] [--hidden] [--only 115200|19200]
#include "acquisition.h"
#include "childsim.h"
#include "com232.h"
#include "connect.h"
#include "panels.h"
#include "program.h"
#include "rawline.h"
#include "serialport.h"
#include "startup.h"
#include "toolkit.h"
#include "utility.h"
#include "video.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int kPort = 1;
constexpr int kBaudIndex115200 = 4;
constexpr int kBaudIndex19200 = 1;
constexpr double kBytesPerTurn = 36 + 36 + 4 * (36 + 128);
constexpr double kBitsPerTurn = kBytesPerTurn * 10.0; // 8N1

struct Settings {
    double seconds = 10.0;
    bool touch = false;
    bool hidden = false;
    std::string only;
    bool wants(const char *row) const { return only.empty() || only == row; }
};

hxsim::Options SimOptions(int baudIndex) {
    hxsim::Options options = hxsim::optionsForFamily(1);
    options.baudIndex = baudIndex;
    options.paced = true;
    options.turnaroundMs = 0.0;
    return options;
}

// ---- the minimal loop ------------------------------------------------------------------------

// The turn of the video cycle with blocking reads and nothing else: request 8, then the four
// blocks, each answer read in full before the next request.
double MinimalTurnRate(const std::string &path, long baud, double seconds) {
    const int fd = bench::OpenRawLine(path, baud);
    if (fd < 0) return 0.0;
    unsigned char measurement[FrameBytes] = {0x00, 0x55, 0x00, 0x08};
    unsigned char blocks[4][FrameBytes] = {};
    for (int b = 0; b < 4; ++b) {
        blocks[b][1] = 0x55;
        blocks[b][3] = 9;
        blocks[b][5] = static_cast<unsigned char>(b % 2 ? 64 : 0);
        blocks[b][7] = static_cast<unsigned char>(b / 2);
    }
    int turns = 0;
    const double start = Timer();
    while (Timer() - start < seconds) {
        bool ok = bench::RawExchange(fd, measurement, FrameBytes);
        for (int b = 0; ok && b < 4; ++b)
            ok = bench::RawExchange(fd, blocks[b], 128);
        if (!ok) break;
        ++turns;
    }
    const double elapsed = Timer() - start;
    close(fd);
    return elapsed > 0 ? turns / elapsed : 0.0;
}

// ---- the program's video cycle ---------------------------------------------------------------

// Every turn starts with the measurement exchange, which shows "Line Ok!" on the main status
// line; the hook counts those and ends the run when its time is up.
struct Window {
    double length = 0.0;
    int turns = 0;
    double firstTime = 0.0, lastTime = 0.0;
    double firstCpu = 0.0, lastCpu = 0.0;
} g_window;

void CountingStatusLine(int line, const char *text) {
    if (line == STATUS_MAIN) SetCtrlVal(MainPanel, PANEL_TEXTStatus, text);
    if (line == STATUS_TSD) SetCtrlVal(TsdPanel, TSDPANEL_TSDTEXTStatus, text);
    if (line != STATUS_MAIN || std::strcmp(text, "Line Ok!") != 0) return;
    const double now = Timer();
    if (g_window.turns == 0) {
        g_window.firstTime = now;
        g_window.firstCpu = bench::CpuSeconds();
    }
    ++g_window.turns;
    if (g_window.lastCpu == 0.0 && now - g_window.firstTime >= g_window.length) {
        g_window.lastTime = now;
        g_window.lastCpu = bench::CpuSeconds();
        StopFlag = 1; // the turn's first block sees it and the cycle ends
    }
}

struct Figures {
    int turns = 0;
    double seconds = 0.0, cpuSeconds = 0.0;
    std::string ended;
    double rate() const { return seconds > 0 ? turns / seconds : 0.0; }
    double load() const { return seconds > 0 ? cpuSeconds / seconds : 0.0; }
};

Figures RunVideo(const std::string &path, int baudIndex, const Settings &settings) {
    CloseCom(ComPort);
    SetComPortDevice(kPort, path);
    if (OpenSensorPort(kPort, static_cast<std::uint16_t>(baudIndex)) != 0) {
        std::fprintf(stderr, "bench_video: cannot open %s\n", path.c_str());
        std::exit(1);
    }
    g_window = Window{};
    g_window.length = settings.seconds;
    SetStatusDisplay(CountingStatusLine);
    const int panel = settings.touch ? TsdPanel : MainPanel;
    const int video = settings.touch ? TSDPANEL_BTNVideo : PANEL_BTNVideo;
    const int stop = settings.touch ? TSDPANEL_BTNStop : PANEL_BTNStop;
    CC_BTNVideo(panel, video, EVENT_LEFT_CLICK, nullptr, 0, 0);
    CC_BTNVideo(panel, video, EVENT_COMMIT, nullptr, 0, 0);
    Figures f;
    if (g_window.lastCpu == 0.0) {
        f.ended = StatusText; // the cycle ended before its time was up
        g_window.lastTime = Timer();
        g_window.lastCpu = bench::CpuSeconds();
        ++g_window.turns;
    }
    CC_BTNStop(panel, stop, EVENT_COMMIT, nullptr, 0, 0);
    InstallStatusLines();
    f.turns = std::max(0, g_window.turns - 1); // turns completed between the first and last mark
    f.seconds = g_window.lastTime - g_window.firstTime;
    f.cpuSeconds = g_window.lastCpu - g_window.firstCpu;
    return f;
}

void Row(const char *mode, double baud, const std::string &path, int baudIndex,
         const Settings &settings) {
    CloseCom(ComPort);
    const double limit = baud / kBitsPerTurn;
    const double minimal =
        MinimalTurnRate(path, static_cast<long>(baud), std::min(settings.seconds, 5.0));
    const Figures f = RunVideo(path, baudIndex, settings);
    std::printf("%-12s  %6d  %8.2f  %8.2f  %6.3f  %9.3f  %8.1f%%  %9.0f\n", mode, f.turns, f.rate(),
                limit, f.rate() / limit, minimal / limit, 100.0 * f.load(),
                f.turns ? f.cpuSeconds * 1e6 / f.turns : 0.0);
    if (!f.ended.empty()) std::printf("  (the cycle ended early: \"%s\")\n", f.ended.c_str());
}

Settings ParseArguments(int argc, char **argv) {
    Settings s;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc) {
            s.seconds = std::max(1.0, std::atof(argv[++i]));
        } else if (a == "--touch") {
            s.touch = true;
        } else if (a == "--hidden") {
            s.hidden = true;
        } else if (a == "--only" && i + 1 < argc) {
            s.only = argv[++i];
        } else {
            std::fprintf(stderr, "usage: bench_video [--seconds S] [--touch] [--hidden] [--only "
                                 "115200|19200]\n");
            std::exit(a == "--help" ? 0 : 2);
        }
    }
    return s;
}

} // namespace

int main(int argc, char **argv) {
    const Settings settings = ParseArguments(argc, argv);
    bench::PrepareProcess("video");

    bench::ChildSim paced115200, paced19200;
    if (!paced115200.start(SimOptions(kBaudIndex115200)) ||
        !paced19200.start(SimOptions(kBaudIndex19200))) {
        std::fprintf(stderr, "bench_video: cannot start the simulators\n");
        return 1;
    }
    SetComPortDevice(kPort, paced115200.path());
    if (bench::StartProgram("bench_video") != 0) {
        std::fprintf(stderr, "bench_video: start-up failed\n");
        return 1;
    }
    if (settings.touch) {
        TsdMode = 1;
        DisplayPanel(TsdPanel);
    }
    if (settings.hidden) HidePanel(MainPanel);

    std::printf("bench_video: the %s video cycle (request 8/18 and four 128-byte blocks per "
                "turn, %.0f bytes), %.1f s per row%s\n",
                settings.touch ? "touch-screen" : "main-panel", kBytesPerTurn, settings.seconds,
                settings.hidden ? ", panels hidden" : "");
    std::printf("simulators paced, turnaround 0, in child processes (CPU figures are this "
                "program's own)\n\n");
    std::printf("%-12s  %6s  %8s  %8s  %6s  %9s  %9s  %9s\n", "mode", "turns", "turns/s", "limit/s",
                "ratio", "min-ratio", "cpu-load", "cpu-us/turn");
    if (settings.wants("115200"))
        Row("paced 115200", 115200.0, paced115200.path(), kBaudIndex115200, settings);
    if (settings.wants("19200"))
        Row("paced 19200", 19200.0, paced19200.path(), kBaudIndex19200, settings);
    std::printf("\nlimit/s: the line limit, baud / (728 bytes x 10 bits). ratio: turns/s over it "
                "(target >= 0.95).\nmin-ratio: a minimal blocking loop doing the same exchanges "
                "on the same line. cpu-load:\nthe program's CPU time over the row's wall time "
                "(share of one core).\n");
    ShutdownScope();
    return 0;
}
