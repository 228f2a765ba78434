// A real X server for benchmarks that must see what painting costs on a display: the one in
// DISPLAY when there is one, otherwise a virtual 1920 x 1080 screen (Xvfb) started here, with
// a window manager when one is installed (without it a window cannot be maximised).
#pragma once

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

class XDisplay {
  public:
    XDisplay() = default;
    XDisplay(const XDisplay &) = delete;
    XDisplay &operator=(const XDisplay &) = delete;
    ~XDisplay() {
        stop(wm_);
        stop(server_);
    }

    // Leaves DISPLAY as it is when set; otherwise starts Xvfb and sets DISPLAY to it. False
    // when no server could be had.
    bool ensure() {
        const char *display = std::getenv("DISPLAY");
        if (display && *display) {
            name_ = display;
            return true;
        }
        int fds[2];
        if (pipe(fds) != 0) return false;
        server_ = fork();
        if (server_ < 0) return false;
        if (server_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            quiet();
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24",
                   "-nolisten", "tcp", static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // Xvfb writes the display number it chose once it accepts clients.
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty()) return false;
        name_ = ":" + number;
        setenv("DISPLAY", name_.c_str(), 1);
        startWindowManager();
        return true;
    }

    const std::string &name() const { return name_; }
    bool ownServer() const { return server_ > 0; }
    bool windowManager() const { return wm_ > 0; }

  private:
    static void quiet() {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
    }

    void startWindowManager() {
        if (std::system("command -v openbox >/dev/null 2>&1") != 0) return;
        wm_ = fork();
        if (wm_ == 0) {
            quiet();
            execlp("openbox", "openbox", static_cast<char *>(nullptr));
            _exit(127);
        }
        usleep(500 * 1000); // lets it take the screen before the first window maps
    }

    static void stop(pid_t &pid) {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }

    std::string name_;
    pid_t server_ = -1;
    pid_t wm_ = -1;
};

} // namespace bench
