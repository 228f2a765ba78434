// Process statistics, two questions.
//
// 1. Opening a recording of a million rows: the time from the call until the chart has been
//    drawn once, and the resident memory it added, beside the time awk needs to sum the same
//    VAL column of the same file (the floor any reader of the text has to meet).
// 2. The live statistics at 115200 baud: the RUN rate with the statistics attached but the
//    STATS page hidden, and with the page shown, each as a ratio to RUN without statistics.
//    The three runs are interleaved a few times and the medians taken, so that a passing load
//    on the machine falls on all three alike.
//
//   bench_stats [--rows N] [--seconds S] [--repeat R] [--only open|live]
#include "acquisition.h"
#include "childsim.h"
#include "com232.h"
#include "connect.h"
#include "countwindow.h"
#include "feed.h"
#include "graphdata.h"
#include "panels.h"
#include "program.h"
#include "recording.h"
#include "recordingview.h"
#include "serialport.h"
#include "startup.h"
#include "statspage.h"
#include "toolkit.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kPort = 1;
constexpr int kBaudIndex115200 = 4;

struct Settings {
    long rows = 1000000;
    double seconds = 4.0;
    int repeat = 3;
    std::string only;
    bool wants(const char *what) const { return only.empty() || only == what; }
};

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// A recording as the program writes it: timed, 0.01 s apart, VAL around 50 mm.
std::string WriteRecording(const std::string &folder, long rows) {
    const std::string path = folder + "/bench-stats.dat";
    std::ofstream out(path, std::ios::binary);
    out << "Date:\t12-17-2026\r\nTime:\t08:00:00\r\nTime-Increment[s]:\t0.010000\r\n"
           "Number of Samples:\t"
        << rows
        << "\r\nSetpoint-Value [\xB5m]:\t50000\r\nSlope-MA [\xB5m/pix]:\t2.441406\r\n"
           "Slope-SL [\xB5m/pix]:\t2.441406\r\nRange-Master [\xB5m]:\t10000\r\n"
           "Range-Slave [\xB5m]:\t10000\r\nMA[\xB5m]\tSL[\xB5m]\tVAL[\xB5m]\tMA-E\tSL-E\tMA-PIX\t"
           "SL-PIX\tVAL-PIX\r\n";
    unsigned seed = 12345;
    char line[128];
    for (long i = 0; i < rows; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int noise = static_cast<int>((seed >> 16) % 21) - 10;
        const int n = std::snprintf(line, sizeof line, "%d\t%d\t%d\t2\t2\t%d\t%d\t%d\r\n",
                                    4000 + noise, 6000 - noise, 50000 + noise + int(i % 1000) / 100,
                                    1638 + noise, 2457 - noise, 2048 + noise);
        out.write(line, n);
    }
    return path;
}

void OpenRow(const Settings &settings, const std::string &folder) {
    const std::string path = WriteRecording(folder, settings.rows);
    // awk first, so the file is in the page cache for both.
    const std::string awk = "awk -F'\\t' 'NR>10{s+=$3} END{print s}' '" + path + "' >/dev/null";
    std::system(awk.c_str());
    double t0 = Now();
    std::system(awk.c_str());
    const double awkSeconds = Now() - t0;

    // The reader alone, for the split of the time below.
    double readSeconds = 0.0;
    {
        Recording alone;
        const double r0 = Now();
        ReadRecording(path, &alone);
        readSeconds = Now() - r0;
    }
    ProcessSystemEventsUntil(Timer() + 0.3);
    const long rss0 = ResidentKiB();
    const int paints0 = GetGraphPaintCount(StatsViewPanel, STATSVIEWPANEL_GRAPHViewChart);
    t0 = Now();
    OpenRecordingView(path);
    while (GetGraphPaintCount(StatsViewPanel, STATSVIEWPANEL_GRAPHViewChart) == paints0 &&
           Now() - t0 < 30.0)
        ProcessSystemEventsUntil(Timer() + 0.001);
    const double firstChart = Now() - t0;
    const long rss1 = ResidentKiB();
    std::printf("open %ld rows: first chart drawn %.3f s (goal <= 1 s; reading alone %.3f s), "
                "resident +%.1f MB (goal <= 100 MB); awk summing VAL %.3f s (ratio %.2f)\n",
                settings.rows, firstChart, readSeconds, (rss1 - rss0) / 1024.0, awkSeconds,
                awkSeconds > 0 ? firstChart / awkSeconds : 0.0);
    CloseRecordingView();
    std::remove(path.c_str());
}

// ---- live statistics ----------------------------------------------------------------------

bench::CountWindow g_window;

void CountingStatusLine(int line, const char *text) {
    if (line == STATUS_MAIN) SetCtrlVal(MainPanel, PANEL_TEXTStatus, text);
    if (std::strncmp(text, RequestTextPrefix, sizeof RequestTextPrefix - 1) != 0) return;
    if (g_window.tick(Timer())) StopFlag = 1;
}

enum class Mode { Without, Hidden, Shown };

struct Run {
    double rate = 0.0;         // answers per second
    double cpuPerAnswer = 0.0; // µs of this process's CPU per answer
};

Run RunRate(const std::string &simPath, Mode mode, double seconds) {
    DetachMeasurementConsumer(&ProcessStatistics());
    if (mode != Mode::Without) AttachMeasurementConsumer(&ProcessStatistics());
    SetCtrlAttribute(StatsPanel, STATSPANEL_TIMERStatDisplay, ATTR_ENABLED, mode != Mode::Without);
    if (mode == Mode::Shown) {
        HidePanel(Para0Panel);
        DisplayPanel(StatsPanel);
    } else {
        HidePanel(StatsPanel);
        DisplayPanel(Para0Panel);
    }
    CloseCom(ComPort);
    SetComPortDevice(kPort, simPath);
    if (OpenSensorPort(kPort, kBaudIndex115200) != 0) {
        std::fprintf(stderr, "bench_stats: cannot open %s\n", simPath.c_str());
        std::exit(1);
    }
    ProcessSystemEventsUntil(Timer() + 0.2);
    g_window = bench::CountWindow{};
    g_window.length = seconds;
    SetStatusDisplay(CountingStatusLine);
    CC_BTNRun(MainPanel, PANEL_BTNRun, EVENT_LEFT_CLICK, nullptr, 0, 0);
    CC_BTNRun(MainPanel, PANEL_BTNRun, EVENT_COMMIT, nullptr, 0, 0);
    CC_BTNStop(MainPanel, PANEL_BTNStop, EVENT_COMMIT, nullptr, 0, 0);
    InstallStatusLines();
    const double span = g_window.lastTime - g_window.firstTime;
    const int answers = g_window.count - 1;
    Run run;
    run.rate = span > 0 ? answers / span : 0.0;
    run.cpuPerAnswer = answers > 0 ? (g_window.lastCpu - g_window.firstCpu) * 1e6 / answers : 0.0;
    return run;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void LiveRow(const Settings &settings, const std::string &simPath) {
    std::vector<double> rate[3], cpu[3];
    // One warm-up run, then the three modes in an order that turns with every round, so
    // that no mode always runs first after the others.
    RunRate(simPath, Mode::Without, 1.0);
    const Mode modes[3] = {Mode::Without, Mode::Hidden, Mode::Shown};
    for (int r = 0; r < settings.repeat; ++r) {
        for (int k = 0; k < 3; ++k) {
            const int m = (r + k) % 3;
            const Run run = RunRate(simPath, modes[m], settings.seconds);
            rate[m].push_back(run.rate);
            cpu[m].push_back(run.cpuPerAnswer);
        }
    }
    const double base = Median(rate[0]);
    std::printf("RUN at 115200, medians of %d runs of %.0f s:\n", settings.repeat,
                settings.seconds);
    const char *names[3] = {"without statistics", "STATS page hidden", "STATS page shown"};
    const char *goals[3] = {"", "goal >= 0.99", "goal >= 0.98"};
    for (int m = 0; m < 3; ++m)
        std::printf("  %-19s %7.1f answers/s  ratio %.3f %-13s  CPU %6.0f us/answer\n", names[m],
                    Median(rate[m]), base > 0 ? Median(rate[m]) / base : 0.0, goals[m],
                    Median(cpu[m]));
}

hxsim::Options SimOptions() {
    hxsim::Options options = hxsim::optionsForFamily(1);
    options.baudIndex = kBaudIndex115200;
    options.paced = true;
    options.turnaroundMs = 0.0;
    return options;
}

void WriteStartSettings() {
    const char *config = std::getenv("XDG_CONFIG_HOME");
    if (!config) return;
    const std::string dir = std::string(config) + "/hx-ms-scope";
    std::system(("mkdir -p '" + dir + "'").c_str());
    std::ofstream ini(dir + "/HX-MS-Scope.ini", std::ios::binary);
    ini << "[CONNECTION]\r\nCOM Port = " << kPort << "\r\nBaudrate = " << kBaudIndex115200
        << "\r\n\r\n";
}

} // namespace

int main(int argc, char **argv) {
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--rows" && more)
            settings.rows = std::atol(argv[++i]);
        else if (a == "--seconds" && more)
            settings.seconds = std::atof(argv[++i]);
        else if (a == "--repeat" && more)
            settings.repeat = std::max(1, std::atoi(argv[++i]));
        else if (a == "--only" && more)
            settings.only = argv[++i];
        else {
            std::fprintf(stderr, "usage: bench_stats [--rows N] [--seconds S] [--repeat R] "
                                 "[--only open|live]\n");
            return 2;
        }
    }
    const std::string home = bench::PrepareProcess("bench_stats");
    bench::ChildSim sim; // forked before the toolkit starts
    if (!sim.start(SimOptions())) return 1;
    WriteStartSettings();
    SetComPortDevice(kPort, sim.path());
    if (bench::StartProgram("bench_stats") != 0) return 1;
    ProcessSystemEventsUntil(Timer() + 1.0);
    if (settings.wants("open")) OpenRow(settings, home);
    if (settings.wants("live")) LiveRow(settings, sim.path());
    ShutdownScope();
    return 0;
}
