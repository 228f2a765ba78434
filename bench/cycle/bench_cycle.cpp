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
//   bench_cycle --display [--seconds S]     every case on an X server beside offscreen
//   bench_cycle --soak S                    RUN at 115200 on an X server for S seconds
//
// --display runs each case (main panel at its resource size, maximised, touch-screen front
// end; RUN at 115200 and 19200 baud, idle with the sensor connected, a dead line) in a child
// process of its own, once on the offscreen platform and once on an X server, and prints the
// CPU time per answer and per frame drawn. Without DISPLAY it starts Xvfb itself.
#include "acquisition.h"
#include "childsim.h"
#include "com232.h"
#include "connect.h"
#include "gui.h"
#include "panels.h"
#include "program.h"
#include "rawline.h"
#include "sensorsim.h"
#include "serialport.h"
#include "startup.h"
#include "toolkit.h"
#include "utility.h"
#include "xdisplay.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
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
    bool hidden = false;    // panels hidden: nothing paints, what is left is the link and the loop
    std::string only;       // run just this row: "115200", "19200", "unpaced" or "draw"
    bool display = false;   // every case on an X server beside offscreen, one child per case
    bool child = false;     // one case of --display: prints its figures as one line
    bool maximised = false; // main panel maximised
    std::string platform;   // Qt platform of a child: "offscreen" or "xcb"
    double soak = 0.0;      // RUN at 115200 for this long on an X server, RSS printed
    std::string shot;       // a child takes a picture of the screen here after its row
    std::string shots;      // --display: pictures of the X server rows go to this folder
    int repeat = 1;         // --display: runs per row; the run of median CPU is shown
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
    long frames = 0;      // window repaints meanwhile
    long long pixels = 0; // pixels the widgets painted meanwhile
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
    long firstFrames = 0, lastFrames = 0;
    long long firstPixels = 0, lastPixels = 0;
    bool soak = false, minutePrinted = false;
} g_window;

// Resident size of this process in KiB.
long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void CountingStatusLine(int line, const char *text) {
    if (line == STATUS_MAIN) SetCtrlVal(MainPanel, PANEL_TEXTStatus, text);
    if (line == STATUS_TSD) SetCtrlVal(TsdPanel, TSDPANEL_TSDTEXTStatus, text);
    if (std::strncmp(text, RequestTextPrefix, sizeof RequestTextPrefix - 1) != 0) return;
    const double now = Timer();
    if (g_window.requests == 0) {
        g_window.firstTime = now;
        g_window.firstCpu = bench::CpuSeconds();
        g_window.firstSleeps = Sleeps();
        g_window.firstFrames = GetWindowFramesPainted();
        g_window.firstPixels = GetWidgetPixelsPainted();
    }
    ++g_window.requests;
    g_window.lastTime = now;
    if (g_window.soak && !g_window.minutePrinted && now - g_window.firstTime >= 60.0) {
        g_window.minutePrinted = true;
        std::printf("after 1 min: RSS %ld KiB, %d answers\n", ResidentKiB(), g_window.requests);
        std::fflush(stdout);
    }
    if (now - g_window.firstTime >= g_window.length) {
        g_window.lastCpu = bench::CpuSeconds();
        g_window.lastSleeps = Sleeps();
        g_window.lastFrames = GetWindowFramesPainted();
        g_window.lastPixels = GetWidgetPixelsPainted();
        StopFlag = 1; // the cycle ends at its next turn
    }
}

CycleFigures RunCycle(const std::string &path, int baudIndex, const Settings &settings,
                      bool soak = false) {
    CloseCom(ComPort);
    SetComPortDevice(kPort, path);
    if (OpenSensorPort(kPort, static_cast<std::uint16_t>(baudIndex)) != 0) {
        std::fprintf(stderr, "bench_cycle: cannot open %s\n", path.c_str());
        std::exit(1);
    }
    g_window = Window{};
    g_window.length = soak ? settings.soak : settings.seconds;
    g_window.soak = soak;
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
        g_window.lastFrames = GetWindowFramesPainted();
        g_window.lastPixels = GetWidgetPixelsPainted();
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
    f.frames = g_window.lastFrames - g_window.firstFrames;
    f.pixels = g_window.lastPixels - g_window.firstPixels;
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
    std::printf("%-12s  %9d  %11.1f  %11.1f  %7.3f  %11.3f  %8.1f%%  %9.0f  %8.1f  %8.1f  %9.0f\n",
                mode, f.exchanges, f.rate(), reference, reference > 0 ? f.rate() / reference : 0.0,
                minimalShare, 100.0 * f.load(), f.cpuSeconds * 1e6 * perExchange,
                static_cast<double>(f.sleeps) * perExchange,
                f.seconds > 0 ? f.frames / f.seconds : 0.0,
                f.frames ? f.cpuSeconds * 1e6 / f.frames : 0.0);
}

// The minimal loop runs first on the same line: it shows what the simulator's pacing and the
// machine allow at the moment.
CycleFigures PacedCycle(double baud, const std::string &path, int baudIndex,
                        const Settings &settings, double *minimalShare) {
    CloseCom(ComPort);
    const double limit = baud / kBitsPerExchange;
    const double minimalRate =
        bench::MinimalLoopRate(path, static_cast<long>(baud), settings.seconds, 8);
    *minimalShare = minimalRate / limit;
    return RunCycle(path, baudIndex, settings);
}

void PacedRow(const char *mode, double baud, const std::string &path, int baudIndex,
              const Settings &settings) {
    double minimalShare = 0.0;
    const CycleFigures f = PacedCycle(baud, path, baudIndex, settings, &minimalShare);
    PrintRow(mode, f, baud / kBitsPerExchange, minimalShare);
}

void UnpacedRow(const std::string &path, const Settings &settings) {
    CloseCom(ComPort);
    const double minimalRate = bench::MinimalLoopRate(path, 115200, settings.seconds, 8);
    PrintRow("unpaced", RunCycle(path, kBaudIndex115200, settings), minimalRate, 1.0);
}

// ---- idle and dead line -----------------------------------------------------------------------

// The program's counters at the start of a measured stretch; since() gives the figures from
// there to now.
struct Stretch {
    double cpu = bench::CpuSeconds();
    long frames = GetWindowFramesPainted();
    long long pixels = GetWidgetPixelsPainted();
    long sleeps = Sleeps();
    double start = Timer();

    CycleFigures since() const {
        CycleFigures f;
        f.seconds = Timer() - start;
        f.cpuSeconds = bench::CpuSeconds() - cpu;
        f.frames = GetWindowFramesPainted() - frames;
        f.pixels = GetWidgetPixelsPainted() - pixels;
        f.sleeps = Sleeps() - sleeps;
        return f;
    }
};

// The program between operator actions: the event loop alone for `seconds`.
CycleFigures Idle(double seconds) {
    const Stretch stretch;
    const double end = stretch.start + seconds;
    while (Timer() < end)
        ProcessSystemEventsUntil(end);
    return stretch.since();
}

// A line on which nothing answers: a pseudo-terminal whose other end nobody reads. RUN is
// pressed on it (its first request times out after 2 s), then the program idles on.
CycleFigures DeadLine(const std::string &deadPath, const Settings &settings) {
    const Stretch stretch;
    CloseCom(ComPort);
    SetComPortDevice(kPort, deadPath);
    if (OpenSensorPort(kPort, kBaudIndex115200) != 0) {
        std::fprintf(stderr, "bench_cycle: cannot open %s\n", deadPath.c_str());
        std::exit(1);
    }
    const int panel = settings.touch ? TsdPanel : MainPanel;
    const int run = settings.touch ? TSDPANEL_BTNRun : PANEL_BTNRun;
    const int stop = settings.touch ? TSDPANEL_BTNStop : PANEL_BTNStop;
    CC_BTNRun(panel, run, EVENT_LEFT_CLICK, nullptr, 0, 0);
    CC_BTNRun(panel, run, EVENT_COMMIT, nullptr, 0, 0);
    CC_BTNStop(panel, stop, EVENT_COMMIT, nullptr, 0, 0);
    Idle(std::max(0.0, std::max(settings.seconds, 5.0) - (Timer() - stretch.start)));
    return stretch.since();
}

// The least a frame of this window costs here: connected, no cycle, and the status line's
// text changed 25 times a second (one frame each), nothing else. Every row that paints 25
// frames a second pays at least this; `exchanges` counts the texts.
CycleFigures OneTextPerFrame(const Settings &settings) {
    const int panel = settings.touch ? TsdPanel : MainPanel;
    const int status = settings.touch ? TSDPANEL_TSDTEXTStatus : PANEL_TEXTStatus;
    static const char *const kTexts[] = {"Frame ->", "Frame -->", "Frame <--", "Frame <-"};
    const Stretch stretch;
    int texts = 0;
    for (; Timer() - stretch.start < settings.seconds; ++texts) {
        SetCtrlVal(panel, status, kTexts[texts % 4]);
        const double next = stretch.start + (texts + 1) * 0.040;
        while (Timer() < next)
            ProcessSystemEventsUntil(next);
    }
    CycleFigures f = stretch.since();
    f.exchanges = texts;
    return f;
}

// The master side of a fresh pseudo-terminal, kept open and never read; its slave's path.
int OpenDeadLine(std::string *slavePath) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
    const char *name = ptsname(master);
    if (!name) return -1;
    *slavePath = name;
    return master;
}

// ---- cases on a display -----------------------------------------------------------------------

// Settings the program reads at start-up, as an operator's settings file would give them.
void WriteStartSettings(bool maximised, bool touch, int baudIndex) {
    const char *config = std::getenv("XDG_CONFIG_HOME");
    if (!config) return;
    const std::string dir = std::string(config) + "/hx-ms-scope";
    std::system(("mkdir -p '" + dir + "'").c_str());
    std::ofstream ini(dir + "/HX-MS-Scope.ini", std::ios::binary);
    // The line's speed, so that start-up connects and no CONNECT popup covers the graphs.
    ini << "[CONNECTION]\r\nCOM Port = " << kPort << "\r\nBaudrate = " << baudIndex << "\r\n\r\n";
    ini << "[APPLICATION]\r\n";
    if (maximised) ini << "Panel max = 1\r\n";
    if (touch) ini << "Panel touchscreen = 1\r\n";
    ini << "\r\n";
}

// Without a window manager a window cannot be maximised: then it is given the whole screen.
void FillScreenIfNotMaximised() {
    int width = 0;
    for (int i = 0; i < 30 && width < 1800; ++i) {
        ProcessSystemEventsUntil(Timer() + 0.1);
        GetPanelAttribute(MainPanel, ATTR_PANEL_WIDTH, &width);
    }
    if (width >= 1800) return;
    SetPanelPos(MainPanel, 0, 0);
    SetPanelSize(MainPanel, 1080, 1920);
}

// One case in this process: prints "@ exchanges seconds cpu sleeps frames reference
// min-share width height pixels" for the parent to tabulate.
int RunChildCase(const Settings &settings) {
    const bool paced = settings.only == "115200" || settings.only == "19200";
    const bool slow = settings.only == "19200";
    bench::ChildSim sim;
    if (!sim.start(SimOptions(true, slow ? kBaudIndex19200 : kBaudIndex115200))) return 1;
    std::string deadPath;
    const int deadMaster = settings.only == "dead" ? OpenDeadLine(&deadPath) : -1;
    if (settings.only == "dead" && deadMaster < 0) return 1;
    WriteStartSettings(settings.maximised, settings.touch,
                       slow ? kBaudIndex19200 : kBaudIndex115200);
    SetComPortDevice(kPort, sim.path());
    if (bench::StartProgram("bench_cycle") != 0) return 1;
    if (settings.maximised) FillScreenIfNotMaximised();
    // The shown windows' first frames, and the late exposures a window manager sends.
    ProcessSystemEventsUntil(Timer() + 2.0);

    CycleFigures f;
    double reference = 0.0, minimalShare = 0.0;
    if (paced) {
        const double baud = slow ? 19200.0 : 115200.0;
        reference = baud / kBitsPerExchange;
        f = PacedCycle(baud, sim.path(), slow ? kBaudIndex19200 : kBaudIndex115200, settings,
                       &minimalShare);
    } else if (settings.only == "dead") {
        f = DeadLine(deadPath, settings);
    } else if (settings.only == "frame") {
        f = OneTextPerFrame(settings);
    } else {
        f = Idle(settings.seconds);
    }
    int width = 0, height = 0; // the window as it was during the row
    const int front = settings.touch ? TsdPanel : MainPanel;
    GetPanelAttribute(front, ATTR_PANEL_WIDTH, &width);
    GetPanelAttribute(front, ATTR_PANEL_HEIGHT, &height);
    if (!settings.shot.empty()) {
        // What the operator sees after STOP: the last values, bars and the whole history.
        ProcessSystemEventsUntil(Timer() + 0.5);
        std::system(("import -window root '" + settings.shot + "' 2>/dev/null").c_str());
    }
    std::printf("@ %d %.6f %.6f %ld %ld %.3f %.4f %d %d %lld\n", f.exchanges, f.seconds,
                f.cpuSeconds, f.sleeps, f.frames, reference, minimalShare, width, height, f.pixels);
    std::fflush(stdout);
    ShutdownScope();
    if (deadMaster >= 0) close(deadMaster);
    return 0;
}

struct Case {
    const char *name;
    const char *options; // handed to the child
    const char *row;
    double cpuGoal; // share of one core, percent
};

constexpr Case kCases[] = {
    {"main 777x534", "", "115200", 5.0},
    {"main 777x534", "", "19200", 2.0},
    {"main 777x534", "", "idle", 1.0},
    {"main 777x534", "", "dead", 1.0},
    {"maximised", "--maximised", "115200", 8.0},
    {"maximised", "--maximised", "19200", 2.0},
    {"touch screen", "--touch", "115200", 5.0},
    {"touch screen", "--touch", "19200", 2.0},
    {"touch screen", "--touch", "idle", 1.0},
    // References without a goal: one text changed per frame, nothing else.
    {"main 777x534", "", "frame", 0.0},
    {"touch screen", "--touch", "frame", 0.0},
};

struct ChildResult {
    bool ok = false;
    CycleFigures f;
    double reference = 0.0, minimalShare = 0.0;
    int width = 0, height = 0;
    double usPerAnswer() const { return f.exchanges ? f.cpuSeconds * 1e6 / f.exchanges : 0.0; }
    double usPerFrame() const { return f.frames ? f.cpuSeconds * 1e6 / f.frames : 0.0; }
    double kpxPerFrame() const { return f.frames ? f.pixels / 1000.0 / f.frames : 0.0; }
};

ChildResult RunChild(const Case &c, const char *platform, const Settings &settings) {
    std::string shot;
    if (!settings.shots.empty() && std::strcmp(platform, "xcb") == 0) {
        std::string file = std::string(c.name) + "-" + c.row + ".png";
        std::replace(file.begin(), file.end(), ' ', '-');
        shot = " --shot '" + settings.shots + "/" + file + "'";
    }
    char command[1024];
    std::snprintf(command, sizeof command,
                  "/proc/%d/exe --child --platform %s --only %s --seconds %g %s%s 2>/dev/null",
                  static_cast<int>(getpid()), platform, c.row, settings.seconds, c.options,
                  shot.c_str());
    ChildResult r;
    FILE *out = popen(command, "r");
    if (!out) return r;
    char line[512];
    while (std::fgets(line, sizeof line, out)) {
        if (line[0] != '@') continue;
        r.ok = std::sscanf(line + 1, "%d %lf %lf %ld %ld %lf %lf %d %d %lld", &r.f.exchanges,
                           &r.f.seconds, &r.f.cpuSeconds, &r.f.sleeps, &r.f.frames, &r.reference,
                           &r.minimalShare, &r.width, &r.height, &r.f.pixels) == 10;
    }
    pclose(out);
    return r;
}

// The CPU share of one core varies by a third between identical runs on a busy virtual
// machine; with several runs the one of median CPU stands for the row, and the spread is shown.
struct RowRuns {
    ChildResult median;
    double lowCpu = 0.0, highCpu = 0.0; // percent
};

RowRuns RunRow(const Case &c, const char *platform, const Settings &settings) {
    std::vector<ChildResult> runs;
    Settings once = settings; // pictures are taken in the first run only
    for (int i = 0; i < settings.repeat; ++i) {
        ChildResult r = RunChild(c, platform, once);
        once.shots.clear();
        if (r.ok) runs.push_back(r);
    }
    RowRuns row;
    if (runs.empty()) return row;
    std::sort(runs.begin(), runs.end(),
              [](const ChildResult &a, const ChildResult &b) { return a.f.load() < b.f.load(); });
    row.median = runs[runs.size() / 2];
    row.lowCpu = 100.0 * runs.front().f.load();
    row.highCpu = 100.0 * runs.back().f.load();
    return row;
}

double LoadAverage() {
    double load[1] = {0.0};
    return getloadavg(load, 1) == 1 ? load[0] : -1.0;
}

int RunDisplayCases(const Settings &settings) {
    bench::XDisplay display;
    if (!display.ensure()) {
        std::fprintf(stderr, "bench_cycle: no X server (is Xvfb installed?)\n");
        return 1;
    }
    std::printf("bench_cycle --display: X server %s%s%s, %.1f s per row, load average %.2f\n\n",
                display.name().c_str(), display.ownServer() ? " (Xvfb started here)" : "",
                display.windowManager() ? " with openbox" : "", settings.seconds, LoadAverage());
    std::printf("%-13s %-6s %9s  %6s %6s | %-17s | %-44s | %5s\n", "", "", "", "", "", "offscreen",
                "X server", "");
    std::printf("%-13s %-6s %9s  %6s %6s | %7s %9s | %7s %9s %7s %9s %9s | %5s\n", "case", "row",
                "window", "ratio", "min", "cpu", "us/answer", "cpu", "us/answer", "frames/s",
                "us/frame", "kpx/frame", "goal");
    bool allMet = true;
    for (const Case &c : kCases) {
        const ChildResult off = RunRow(c, "offscreen", settings).median;
        const RowRuns xRuns = RunRow(c, "xcb", settings);
        const ChildResult &x = xRuns.median;
        if (!off.ok || !x.ok) {
            std::printf("%-13s %-6s  (the %s child failed)\n", c.name, c.row,
                        off.ok ? "X server" : "offscreen");
            allMet = false;
            continue;
        }
        const bool paced = x.reference > 0;
        const double ratio = paced ? x.f.rate() / x.reference : 0.0;
        const double cpu = 100.0 * x.f.load();
        const bool reference = c.cpuGoal <= 0.0;
        const bool met = reference || (cpu <= c.cpuGoal && (!paced || ratio >= 0.97));
        allMet = allMet && met;
        char goal[32] = "ref";
        if (!reference)
            std::snprintf(goal, sizeof goal, "%s%g%%", met ? "<=" : "MISSED ", c.cpuGoal);
        char window[32], ratioText[16] = "-", minText[16] = "-";
        std::snprintf(window, sizeof window, "%dx%d", x.width, x.height);
        if (paced) {
            std::snprintf(ratioText, sizeof ratioText, "%.3f", ratio);
            std::snprintf(minText, sizeof minText, "%.3f", x.minimalShare);
        }
        std::printf("%-13s %-6s %9s  %6s %6s | %6.2f%% %9.0f | %6.2f%% %9.0f %7.1f %9.0f %9.1f | "
                    "%s\n",
                    c.name, c.row, window, ratioText, minText, 100.0 * off.f.load(),
                    off.usPerAnswer(), cpu, x.usPerAnswer(),
                    x.f.seconds > 0 ? x.f.frames / x.f.seconds : 0.0, x.usPerFrame(),
                    x.kpxPerFrame(), goal);
        if (settings.repeat > 1)
            std::printf("%-13s %-6s %9s  %6s %6s | %17s | %6.2f%% to %.2f%% over %d runs\n", "", "",
                        "", "", "", "", xRuns.lowCpu, xRuns.highCpu, settings.repeat);
        std::fflush(stdout);
    }
    std::printf(
        "\nload average at the end %.2f. cpu: the program's CPU time over the row's wall "
        "time (share of\none core). ratio: answers/s over the line limit (goal >= 0.97); "
        "min: the minimal\nwrite-36/read-36 loop's own ratio on that line just before. "
        "us/answer and us/frame:\nCPU time per answer and per window frame painted; kpx/frame: "
        "thousands of pixels the\nwidgets painted per frame. "
        "idle: connected, no cycle; dead: RUN\non a line that never answers (2 s "
        "time-out), then idle; frame: connected, no cycle, the\nstatus line's text changed "
        "25 times a second (us/answer per text): the least a row that\npaints 25 frames a "
        "second costs here.\n",
        LoadAverage());
    return allMet ? 0 : 3;
}

// RUN at 115200 on an X server for a long time; the resident size after one minute and at
// the end tells whether anything accumulates.
int RunSoak(const Settings &settings) {
    bench::XDisplay display;
    if (!display.ensure()) {
        std::fprintf(stderr, "bench_cycle: no X server (is Xvfb installed?)\n");
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    bench::ChildSim sim;
    if (!sim.start(SimOptions(true, kBaudIndex115200))) return 1;
    SetComPortDevice(kPort, sim.path());
    if (bench::StartProgram("bench_cycle") != 0) return 1;
    ProcessSystemEventsUntil(Timer() + 1.0);
    std::printf("bench_cycle --soak: RUN at 115200 for %.0f s on %s, RSS at start %ld KiB\n",
                settings.soak, display.name().c_str(), ResidentKiB());
    std::fflush(stdout);
    const CycleFigures f = RunCycle(sim.path(), kBaudIndex115200, settings, true);
    std::printf("at the end (%.0f s): RSS %ld KiB, %d answers, cpu %.2f%% of one core, "
                "%.0f us/answer, %.0f us/frame\n",
                f.seconds, ResidentKiB(), f.exchanges, 100.0 * f.load(),
                f.exchanges ? f.cpuSeconds * 1e6 / f.exchanges : 0.0,
                f.frames ? f.cpuSeconds * 1e6 / f.frames : 0.0);
    ShutdownScope();
    return 0;
}

void Usage(int code) {
    std::fprintf(stderr,
                 "usage: bench_cycle [--seconds S] [--touch] [--hidden] "
                 "[--only 115200|19200|unpaced|draw]\n"
                 "       bench_cycle --display [--seconds S] [--repeat N] [--shots FOLDER]\n"
                 "       bench_cycle --soak S\n");
    std::exit(code);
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
        } else if (a == "--display") {
            s.display = true;
        } else if (a == "--child") {
            s.child = true;
        } else if (a == "--maximised") {
            s.maximised = true;
        } else if (a == "--platform" && i + 1 < argc) {
            s.platform = argv[++i];
        } else if (a == "--shot" && i + 1 < argc) {
            s.shot = argv[++i];
        } else if (a == "--shots" && i + 1 < argc) {
            s.shots = argv[++i];
        } else if (a == "--repeat" && i + 1 < argc) {
            s.repeat = std::clamp(std::atoi(argv[++i]), 1, 15);
        } else if (a == "--soak" && i + 1 < argc) {
            s.soak = std::max(61.0, std::atof(argv[++i]));
        } else if (a.rfind("--soak=", 0) == 0) {
            s.soak = std::max(61.0, std::atof(a.c_str() + 7));
        } else {
            Usage(a == "--help" ? 0 : 2);
        }
    }
    return s;
}

} // namespace

int main(int argc, char **argv) {
    const Settings settings = ParseArguments(argc, argv);
    std::signal(SIGPIPE, SIG_IGN);
    if (settings.display) return RunDisplayCases(settings);
    if (!settings.platform.empty()) setenv("QT_QPA_PLATFORM", settings.platform.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    bench::UseScratchHome("cycle");
    if (settings.soak > 0) return RunSoak(settings);
    if (settings.child) return RunChildCase(settings);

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
    if (bench::StartProgram("bench_cycle") != 0) {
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
    std::printf("%-12s  %9s  %11s  %11s  %7s  %11s  %9s  %9s  %8s  %8s  %9s\n", "mode", "exchanges",
                "exchanges/s", "reference/s", "ratio", "min-ratio", "cpu-load", "cpu-us/ex",
                "sleeps/ex", "frames/s", "us/frame");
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
        "context switches). frames/s and\nus/frame: window repaints per second and CPU time "
        "per repaint.\n");
    ShutdownScope();
    return 0;
}
