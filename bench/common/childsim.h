// Pieces every benchmark shares: a simulator in a child process, forked before the toolkit
// starts, so that the CPU figures of the benchmark's process are the program's own; and the
// process's CPU time.
#pragma once

#include "sensorsim.h"

#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

// CPU time of this process only (user + system, seconds); the simulators are children.
inline double CpuSeconds() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
}

// A simulator in a child process; the child serves until its control pipe closes.
class ChildSim {
  public:
    bool start(const hxsim::Options &options) {
        int pathPipe[2], controlPipe[2];
        if (pipe(pathPipe) != 0 || pipe(controlPipe) != 0) return false;
        pid_ = fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            close(pathPipe[0]);
            close(controlPipe[1]);
            serve(options, pathPipe[1], controlPipe[0]);
        }
        close(pathPipe[1]);
        close(controlPipe[0]);
        control_ = controlPipe[1];
        char buf[256] = {};
        ssize_t n = read(pathPipe[0], buf, sizeof buf - 1);
        close(pathPipe[0]);
        if (n <= 1) return false;
        path_.assign(buf, static_cast<size_t>(n));
        while (!path_.empty() && path_.back() == '\n')
            path_.pop_back();
        return true;
    }
    ~ChildSim() {
        if (control_ >= 0) close(control_);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    const std::string &path() const { return path_; }

  private:
    [[noreturn]] static void serve(const hxsim::Options &options, int pathFd, int controlFd) {
        hxsim::SensorSim sim(options);
        if (sim.start() != 1) _exit(1);
        std::string line = sim.slavePath() + "\n";
        if (write(pathFd, line.data(), line.size()) < 0) _exit(1);
        close(pathFd);
        char c;
        while (read(controlFd, &c, 1) > 0) {
        }
        sim.stop();
        _exit(0);
    }

    pid_t pid_ = -1;
    int control_ = -1;
    std::string path_;
};

} // namespace bench
