// Peak memory and time of reading a settings, ports or parameter file as the program does
// (IniText::readFromFile), for a normal file and for damaged ones: many distinct keys, below
// and far above the reader's limit, and a FIFO. Each row runs in a forked child, so that its
// peak resident size is its own.
#include "inifile.h"
#include "utility.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

double Seconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

long PeakKb() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

// "[Ports]" followed by as many distinct keys as fit into `bytes`.
std::string DistinctKeys(long bytes) {
    std::string text = "[Ports]\r\n";
    for (long i = 0;; ++i) {
        // Appended piece by piece: "K" + std::string trips g++ 12's -Wrestrict at -O3.
        std::string line = "K";
        line += std::to_string(i);
        line += '=';
        line += std::to_string(i);
        line += "\r\n";
        if (static_cast<long>(text.size() + line.size()) > bytes) return text;
        text += line;
    }
}

void Row(const char *name, const std::string &path) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        const long before = PeakKb();
        const double t0 = Seconds();
        IniText ini;
        const int rc = ini.readFromFile(path);
        const double t = Seconds() - t0;
        std::size_t entries = 0;
        for (const IniText::Section &s : ini.sections())
            entries += s.entries.size();
        std::printf("%-26s %8s %9zu %12ld %10.1f\n", name, rc == 0 ? "read" : "refused", entries,
                    PeakKb() - before, t * 1000.0);
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
}

} // namespace

int main() {
    char tmpl[] = "/tmp/hx-bench-files-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::string normal = dir + "/normal.ini";
    const std::string atLimit = dir + "/at-limit.ini";
    const std::string huge = dir + "/16mb.ini";
    const std::string fifo = dir + "/fifo.ini";
    WriteFileAtomically(normal, "[CONNECTION]\r\nCOM Port = 1\r\nBAUDRATE = 1\r\n\r\n");
    WriteFileAtomically(atLimit, DistinctKeys(IniText::MaxFileSize));
    WriteFileAtomically(huge, DistinctKeys(16L << 20));
    mkfifo(fifo.c_str(), 0600);

    std::printf("reader limit %ld bytes\n", IniText::MaxFileSize);
    std::printf("%-26s %8s %9s %12s %10s\n", "file", "result", "entries", "peak+ (kB)", "ms");
    Row("settings, normal", normal);
    Row("distinct keys, at limit", atLimit);
    Row("distinct keys, 16 MB", huge);
    Row("FIFO", fifo);
    std::system(("rm -rf " + dir).c_str());
    return 0;
}
