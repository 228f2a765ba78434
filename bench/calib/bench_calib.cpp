// Time of a full linearisation-table write (8 page erases, 256 frames of 8 words) into the
// simulated MASTER's flash, against the time the line itself needs for those 264 exchanges.
//
// The real program runs in this process: start-up loads the panels (offscreen), opens the port
// and identifies the sensor; then the calibration page's WRITE runs with the table option set.
// The simulator runs paced (every byte takes its bit time, turnaround 0) in a child process
// forked before the toolkit starts, so the CPU figures are the program's own. A minimal loop
// does the same 264 exchanges on the same line with blocking reads and nothing else.
//
// The sequence also pauses 0.1 s after each erase, as the electronics have always been given;
// the figures are shown with and without those 0.8 s.
//
//   bench_calib [--runs N] [--baud 115200|19200]
#include "childsim.h"
#include "com232.h"
#include "connect.h"
#include "panels.h"
#include "popup.h"
#include "program.h"
#include "rawline.h"
#include "serialport.h"
#include "startup.h"
#include "toolkit.h"
#include "utility.h"
#include "xflash.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

constexpr int kPort = 1;
constexpr int kExchanges = 8 + 256;
constexpr double kBitsPerExchange = 2 * 36 * 10.0; // request and answer, 8N1
constexpr double kSettle = 8 * XFEraseSettle;

struct Settings {
    int runs = 3;
    long baud = 115200;
};

int BaudIndexOf(long baud) {
    switch (baud) {
    case 9600:
        return 0;
    case 19200:
        return 1;
    case 38400:
        return 2;
    case 57600:
        return 3;
    default:
        return 4;
    }
}

// The same exchanges with blocking reads and the same pauses: what the line and the machine
// allow at best. Seconds for one table, or a negative value when the line failed.
double MinimalTableWrite(const std::string &path, long baud) {
    const int fd = bench::OpenRawLine(path, baud);
    if (fd < 0) return -1.0;
    const double start = Timer();
    bool ok = true;
    for (int page = 2; ok && page <= 9; ++page) {
        BuildXFEraseRequest(180, XFPageStart(page));
        ok = bench::RawExchange(fd, RequestBuffer, FrameBytes);
        Delay(XFEraseSettle);
    }
    std::uint16_t words[XFWordsPerFrame] = {};
    for (int i = 0; ok && i < 256; ++i) {
        BuildXFWriteRequest(182, static_cast<std::uint16_t>(XFTableBase + 8 * i), 8, words);
        ok = bench::RawExchange(fd, RequestBuffer, FrameBytes);
    }
    const double elapsed = Timer() - start;
    close(fd);
    return ok ? elapsed : -1.0;
}

struct Figures {
    double seconds = 0.0, cpuSeconds = 0.0;
    bool ok = false;
};

Figures ProgramTableWrite() {
    SetCalibEditMode(0);
    SetCtrlVal(CalibPanel, CALIBPANEL_BINSWmasterslave, 1);
    SetCtrlVal(CalibPanel, CALIBPANEL_BINSWWritePage1, 0);
    SetCtrlVal(CalibPanel, CALIBPANEL_BINSWWriteLinTable, 1);
    Figures f;
    const double cpu = bench::CpuSeconds();
    const double start = Timer();
    CC_BTNWriteCalibXF(CalibPanel, CALIBPANEL_BTNWriteCalibXF, EVENT_COMMIT, nullptr, 0, 0);
    f.seconds = Timer() - start;
    f.cpuSeconds = bench::CpuSeconds() - cpu;
    f.ok = std::strcmp(StatusText, "XF-master-write OK: PAGE9 ... 0x") == 0;
    return f;
}

// The file popup's answer: the benchmark's calibration file.
std::string g_benchFile;
int AnswerBenchFile(const char *, const char *, const char *, const char *, int,
                    std::string *path) {
    *path = g_benchFile;
    return VAL_EXISTING_FILE_SELECTED;
}

// A table is written only when it was loaded for the sensor: load one (values k * 31) through
// the file button, as the operator does.
bool LoadBenchTable() {
    std::string dir;
    if (GetProjectDir(&dir) != 0) return false;
    std::string text = "[HEADER]\r\nCAL-WORD-1\t1056\r\nCAL-WORD-0\t2\r\nRANGE-UM\t10000\r\n"
                       "CAL-WORD-2\t7\r\nLIN-VALUES\t2048\r\n[XFLASH]\r\n";
    for (int k = 0; k < LinTableWords; ++k)
        text += std::to_string(k * 31) + (k % 8 == 7 ? "\r\n" : "\t");
    g_benchFile = MakePathname(dir, "BENCH-XF-LINEAR.DAT");
    if (WriteFileAtomically(g_benchFile, text) != 0) return false;
    SetFileSelectPopupHook(AnswerBenchFile);
    SetCalibEditMode(0);
    SetCtrlVal(CalibPanel, CALIBPANEL_BINSWmasterslave, 1);
    CC_PICBTNSelectCalibFile(CalibPanel, CALIBPANEL_PICBTNSelectCalibFile, EVENT_COMMIT, nullptr, 0,
                             0);
    SetFileSelectPopupHook(nullptr);
    DeleteFile(g_benchFile);
    return LinTableLoaded(SENSOR_MASTER) == 1;
}

Settings ParseArguments(int argc, char **argv) {
    Settings s;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) {
            s.runs = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--baud" && i + 1 < argc) {
            s.baud = std::atol(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: bench_calib [--runs N] [--baud 115200|19200]\n");
            std::exit(a == "--help" ? 0 : 2);
        }
    }
    return s;
}

} // namespace

int main(int argc, char **argv) {
    const Settings settings = ParseArguments(argc, argv);
    bench::PrepareProcess("calib");

    hxsim::Options options = hxsim::optionsForFamily(1);
    options.baudIndex = BaudIndexOf(settings.baud);
    options.paced = true;
    options.turnaroundMs = 0.0;
    bench::ChildSim sim;
    if (!sim.start(options)) {
        std::fprintf(stderr, "bench_calib: cannot start the simulator\n");
        return 1;
    }
    SetComPortDevice(kPort, sim.path());
    if (bench::StartProgram("bench_calib") != 0) {
        std::fprintf(stderr, "bench_calib: start-up failed\n");
        return 1;
    }
    // Start-up tried the stored rate; the line runs at the benchmark's.
    CloseCom(ComPort);
    if (OpenSensorPort(kPort, static_cast<std::uint16_t>(BaudIndexOf(settings.baud))) != 0) {
        std::fprintf(stderr, "bench_calib: cannot open %s\n", sim.path().c_str());
        return 1;
    }
    if (!LoadBenchTable()) {
        std::fprintf(stderr, "bench_calib: the benchmark's calibration file did not load\n");
        return 1;
    }

    const double line = kExchanges * kBitsPerExchange / static_cast<double>(settings.baud);
    std::printf("bench_calib: a full MASTER table write (8 erases + 256 writes = %d exchanges of "
                "2 x 36 bytes) at %ld baud,\nsimulator paced, turnaround 0, in a child process; "
                "line time %.3f s, erase pauses %.1f s\n\n",
                kExchanges, settings.baud, line, kSettle);
    std::printf("%-8s  %8s  %7s  %14s  %9s  %9s\n", "run", "seconds", "ratio", "ratio-no-pause",
                "min-ratio", "cpu-load");
    double best = 1e9;
    for (int run = 1; run <= settings.runs; ++run) {
        CloseCom(ComPort);
        const double minimal = MinimalTableWrite(sim.path(), settings.baud);
        OpenSensorPort(kPort, static_cast<std::uint16_t>(BaudIndexOf(settings.baud)));
        const Figures f = ProgramTableWrite();
        best = std::min(best, f.seconds);
        std::printf("%-8d  %8.3f  %7.3f  %14.3f  %9.3f  %8.1f%%%s\n", run, f.seconds,
                    f.seconds / line, (f.seconds - kSettle) / line, (minimal - kSettle) / line,
                    f.seconds > 0 ? 100.0 * f.cpuSeconds / f.seconds : 0.0,
                    f.ok ? "" : "  (the write did not end as it should)");
    }
    std::printf("\nbest: %.3f s = %.3f x line time with the pauses, %.3f x without "
                "(goal <= 1.1)\n",
                best, best / line, (best - kSettle) / line);
    std::printf("ratio: seconds over the line time. ratio-no-pause: the same without the 0.8 s "
                "of erase pauses.\nmin-ratio: a minimal blocking loop doing the same exchanges "
                "and pauses, without the pauses.\ncpu-load: the program's CPU time over the "
                "write's wall time.\n");
    ShutdownScope();
    return 0;
}
