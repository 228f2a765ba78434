// Throughput and CPU cost of the main panel's recorder against the simulated sensor.
//
// The real program runs in this process: start-up loads the panels (offscreen), opens the port
// and identifies the sensor; then the recorder page's own Start callback records into a file of
// a scratch folder, every line appended and put on the disk as in normal use. The simulators
// run in child processes forked before the toolkit starts, so the CPU figures are the
// program's own.
//
// Rows:
// - timed, increment 0, paced at 115200 baud: samples as fast as the link allows, compared
//   with the line-rate limit (72 bytes of 10 bits per sample exchange, 160/s) and with a
//   minimal loop (write 36 bytes, read 36, nothing else) on the same line just before;
// - the RUN cycle on the same line right after, and the recorder's rate as a share of it;
// - timed, increment 1 s: the CPU share of a recording that mostly waits;
// - external trigger at 25, 50 and 100 samples/s: rows written over the samples the sensor
//   sent (a simulator in this process, so that its count can be read).
//
//   bench_recorder [--seconds S] [--slow-samples N] [--hidden] [--only fast|slow|trigger]
#include "acquisition.h"
#include "childsim.h"
#include "com232.h"
#include "connect.h"
#include "countwindow.h"
#include "panels.h"
#include "program.h"
#include "rawline.h"
#include "recorder.h"
#include "sensorsim.h"
#include "serialport.h"
#include "startup.h"
#include "toolkit.h"
#include "utility.h"

#include <QTimer>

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
constexpr double kBitsPerExchange = 2.0 * FrameBytes * 10.0; // 8N1: 10 bits per byte

struct Settings {
    double seconds = 5.0;
    int slowSamples = 10;
    bool hidden = false;
    std::string only;
    bool wants(const char *row) const { return only.empty() || only == row; }
};

hxsim::Options SimOptions() {
    hxsim::Options options = hxsim::optionsForFamily(1);
    options.baudIndex = kBaudIndex115200;
    options.paced = true;
    options.turnaroundMs = 0.0;
    return options;
}

// ---- the recorder ----------------------------------------------------------------------------

// The status hook sees "Data-Recorder active!   Sample: N" once per sample written; it counts
// them, keeps the figures of the window and ends a timed run when its time is up.
bench::CountWindow g_window; // length 0: let the recording complete by itself

void CountingStatusLine(int line, const char *text) {
    if (line == STATUS_MAIN) SetCtrlVal(MainPanel, PANEL_TEXTStatus, text);
    if (std::strncmp(text, RecorderActivePrefix, sizeof RecorderActivePrefix - 1) != 0) return;
    if (g_window.tick(Timer()) && g_window.length > 0)
        StopFlag = RECORDER_STOPPED; // the recording ends at its next turn
}

int AnswerYes(const char *, const char *) {
    return 1;
}

struct RecordFigures {
    int samples = 0;      // samples between the first and the last counted one
    double seconds = 0.0; // from the first sample to the last
    double cpuSeconds = 0.0;
    double wholeSeconds = 0.0, wholeCpu = 0.0; // from Start to the end of the recording
    long fileLines = 0;
    std::string endBox;
    double rate() const { return seconds > 0 ? samples / seconds : 0.0; }
};

long CountLines(const std::string &path) {
    std::string text;
    if (ReadWholeFile(path, &text) != 0) return -1;
    return static_cast<long>(std::count(text.begin(), text.end(), '\n'));
}

RecordFigures Record(double increment, int samples, double length) {
    SetCtrlVal(RecorderPanel, RECORDERPANEL_RINGRS232Mode, 0);
    SetCtrlVal(RecorderPanel, RECORDERPANEL_NEDITRecTime, increment);
    SetCtrlVal(RecorderPanel, RECORDERPANEL_NEDITRecSamples, samples);
    g_window = bench::CountWindow{};
    g_window.length = length;
    SetStatusDisplay(CountingStatusLine);
    const double cpu0 = bench::CpuSeconds(), t0 = Timer();
    CC_CBTNStartRecord(RecorderPanel, RECORDERPANEL_CBTNStartRecord, EVENT_COMMIT, nullptr, 0, 0);
    RecordFigures f;
    f.wholeSeconds = Timer() - t0;
    f.wholeCpu = bench::CpuSeconds() - cpu0;
    InstallStatusLines();
    f.samples = std::max(0, g_window.count - 1);
    f.seconds = g_window.lastTime - g_window.firstTime;
    f.cpuSeconds = g_window.lastCpu - g_window.firstCpu;
    f.fileLines = CountLines(RecorderFilePath);
    GetCtrlVal(RecorderPanel, RECORDERPANEL_TEXTRecStatus, &f.endBox);
    return f;
}

// ---- the RUN cycle on the same line --------------------------------------------------------

// The main cycle shows its spinner once per request; counted like the recorder's samples.
bench::CountWindow g_cycle;

void CountingCycleStatus(int line, const char *text) {
    if (line == STATUS_MAIN) SetCtrlVal(MainPanel, PANEL_TEXTStatus, text);
    if (std::strncmp(text, RequestTextPrefix, sizeof RequestTextPrefix - 1) != 0) return;
    if (g_cycle.tick(Timer())) StopFlag = 1;
}

// Requests per second of the main panel's RUN cycle for `seconds`.
double RunCycleRate(double seconds) {
    g_cycle = bench::CountWindow{};
    g_cycle.length = seconds;
    SetStatusDisplay(CountingCycleStatus);
    SendDummyFrame(ComPort);
    RunMeasurementCycle();
    InstallStatusLines();
    CC_BTNStop(MainPanel, PANEL_BTNStop, EVENT_COMMIT, nullptr, 0, 0);
    const double span = g_cycle.lastTime - g_cycle.firstTime;
    return span > 0 ? (g_cycle.count - 1) / span : 0.0;
}

void FastRow(const std::string &path, const Settings &settings) {
    CloseCom(ComPort);
    const double limit = 115200.0 / kBitsPerExchange;
    const double minimal = bench::MinimalLoopRate(path, 115200, settings.seconds, 19);
    SetComPortDevice(kPort, path);
    OpenSensorPort(kPort, kBaudIndex115200);
    const RecordFigures f = Record(0.0, 65535, settings.seconds);
    const double perSample = f.samples ? 1e6 * f.cpuSeconds / f.samples : 0.0;
    std::printf("%-26s  %8d  %9.1f  %9.1f  %6.3f  %9.3f  %8.1f%%  %10.0f  %s, %ld lines\n",
                "increment 0, paced 115200", f.samples, f.rate(), limit, f.rate() / limit,
                minimal / limit, f.seconds > 0 ? 100.0 * f.cpuSeconds / f.seconds : 0.0, perSample,
                f.endBox.c_str(), f.fileLines);
    const double run = RunCycleRate(settings.seconds);
    std::printf("%-26s  %8s  %9.1f  %9.1f  %6.3f  %9s  %9s  %10s  recorder/RUN %.3f\n",
                "RUN cycle, same line", "-", run, limit, run / limit, "-", "-", "-",
                run > 0 ? f.rate() / run : 0.0);
}

// ---- external trigger ---------------------------------------------------------------------------

// Rows the recorder wrote in external-trigger mode over the samples the sensor sent, with the
// sensor triggered every `periodMs` for `seconds`. The trigger goes on once the recorder
// waits and off before the recording is stopped, so every sample sent had its chance.
void TriggerRow(int periodMs, double seconds) {
    hxsim::Options options = SimOptions();
    options.triggerPeriodMs = periodMs;
    hxsim::SensorSim sim(options);
    if (sim.start() != 1) return;
    CloseCom(ComPort);
    SetComPortDevice(kPort, sim.slavePath());
    OpenSensorPort(kPort, kBaudIndex115200);
    const auto triggerOn = [&sim](bool on) {
        hxsim::ParameterFrame words = sim.parameterFrame(hxsim::Memory::Ram, 1);
        words[9] = on ? 1 : 0; // RS-232-Mode
        sim.setParameterFrame(hxsim::Memory::Ram, 1, words);
    };
    std::uint64_t sentOn = 0, sentOff = 0;
    QTimer on, off, stop;
    for (QTimer *t : {&on, &off, &stop})
        t->setSingleShot(true);
    QObject::connect(&on, &QTimer::timeout, [&] {
        sentOn = sim.counters().triggered;
        triggerOn(true);
    });
    QObject::connect(&off, &QTimer::timeout, [&] {
        triggerOn(false);
        sentOff = sim.counters().triggered;
    });
    // A recorder that fell behind on a loaded machine has samples still queued at the end of
    // the trigger: it is stopped once it has written as many as were sent, or after 3 s.
    const double stopBy = Timer() + 0.2 + seconds + 3.0;
    QObject::connect(&stop, &QTimer::timeout, [&] {
        unsigned written = 0;
        GetCtrlVal(RecorderPanel, RECORDERPANEL_NDISPRecSamples, &written);
        if (written >= sentOff - sentOn || Timer() >= stopBy) StopFlag = RECORDER_STOPPED;
    });
    stop.setSingleShot(false);
    stop.setInterval(50);
    on.start(200);
    off.start(200 + static_cast<int>(seconds * 1000));
    QTimer::singleShot(200 + static_cast<int>(seconds * 1000) + 400, [&stop] { stop.start(); });
    SetCtrlVal(RecorderPanel, RECORDERPANEL_RINGRS232Mode, 1);
    SetCtrlVal(RecorderPanel, RECORDERPANEL_NEDITRecSamples, 65535);
    const double cpu0 = bench::CpuSeconds(), t0 = Timer();
    CC_CBTNStartRecord(RecorderPanel, RECORDERPANEL_CBTNStartRecord, EVENT_COMMIT, nullptr, 0, 0);
    const double wall = Timer() - t0, cpu = bench::CpuSeconds() - cpu0;
    SetCtrlVal(RecorderPanel, RECORDERPANEL_RINGRS232Mode, 0);
    std::string endBox;
    GetCtrlVal(RecorderPanel, RECORDERPANEL_TEXTRecStatus, &endBox);
    const long rows = CountLines(RecorderFilePath) - 9; // header without a samples line
    const auto sent = static_cast<long>(sentOff - sentOn);
    char name[40];
    std::snprintf(name, sizeof name, "ext. trigger %d/s", 1000 / periodMs);
    std::printf("%-26s  %8ld  %9.1f  %9s  %6.3f  %9s  %8.1f%%  %10s  %s, rows/sent %ld/%ld\n", name,
                rows, seconds > 0 ? rows / seconds : 0.0, "-",
                sent > 0 ? static_cast<double>(rows) / sent : 0.0, "-",
                wall > 0 ? 100.0 * cpu / wall : 0.0, "-", endBox.c_str(), rows, sent);
    CloseCom(ComPort);
    sim.stop();
}

void SlowRow(const Settings &settings) {
    const RecordFigures f = Record(1.0, settings.slowSamples, 0.0);
    std::printf(
        "%-26s  %8d  %9.2f  %9s  %6s  %9s  %8.2f%%  %10.0f  %s, %ld lines\n", "increment 1 s",
        g_window.count, f.wholeSeconds > 0 ? g_window.count / f.wholeSeconds : 0.0, "-", "-", "-",
        f.wholeSeconds > 0 ? 100.0 * f.wholeCpu / f.wholeSeconds : 0.0,
        g_window.count ? 1e6 * f.wholeCpu / g_window.count : 0.0, f.endBox.c_str(), f.fileLines);
}

Settings ParseArguments(int argc, char **argv) {
    Settings s;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc) {
            s.seconds = std::max(0.5, std::atof(argv[++i]));
        } else if (a == "--slow-samples" && i + 1 < argc) {
            s.slowSamples = std::clamp(std::atoi(argv[++i]), 1, 65535);
        } else if (a == "--hidden") {
            s.hidden = true;
        } else if (a == "--only" && i + 1 < argc) {
            s.only = argv[++i];
        } else {
            std::fprintf(stderr, "usage: bench_recorder [--seconds S] [--slow-samples N] "
                                 "[--hidden] [--only fast|slow|trigger]\n");
            std::exit(a == "--help" ? 0 : 2);
        }
    }
    return s;
}

} // namespace

int main(int argc, char **argv) {
    const Settings settings = ParseArguments(argc, argv);
    const std::string home = bench::PrepareProcess("recorder");

    bench::ChildSim paced;
    if (!paced.start(SimOptions())) {
        std::fprintf(stderr, "bench_recorder: cannot start the simulator\n");
        return 1;
    }
    SetComPortDevice(kPort, paced.path());
    if (bench::StartProgram("bench_recorder") != 0) {
        std::fprintf(stderr, "bench_recorder: start-up failed\n");
        return 1;
    }
    SetConfirmPopupHook(AnswerYes); // each row replaces the last row's file
    DisplayPanel(RecorderPanel);
    if (settings.hidden) HidePanel(MainPanel);

    std::printf("bench_recorder: the main-panel recorder in timed mode into %s%s\n",
                RecorderFilePath.c_str(), settings.hidden ? ", panels hidden (no painting)" : "");
    std::printf("every line appended and put on the disk; simulator in a child process, "
                "turnaround 0\n\n");
    std::printf("%-26s  %8s  %9s  %9s  %6s  %9s  %9s  %10s  %s\n", "row", "samples", "samples/s",
                "limit/s", "ratio", "min-ratio", "cpu-load", "cpu-us/smp", "end");
    if (settings.wants("fast")) FastRow(paced.path(), settings);
    if (settings.wants("slow")) SlowRow(settings);
    if (settings.wants("trigger"))
        for (int periodMs : {40, 20, 10})
            TriggerRow(periodMs, settings.seconds);
    std::printf("\nlimit/s: 115200 baud over 72 bytes of 10 bits per sample exchange. ratio: "
                "samples/s over it\n(recorder/RUN target >= 0.97; ext. trigger: rows over samples "
                "sent, target 1.000). min-ratio: a minimal write-36/read-36 "
                "loop's own ratio on that line.\ncpu-load: the program's CPU time over the "
                "wall time (target at 1 s: < 1 %%).\n");
    ShutdownScope();
    std::string cleanup = "rm -rf '" + home + "'";
    if (home.rfind("/tmp/bench-recorder-", 0) == 0 && std::system(cleanup.c_str()) != 0) return 1;
    return 0;
}
