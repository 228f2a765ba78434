// Starting and ending helper programs (the on-screen keyboard).
#include "utility.h"

#include <csignal>
#include <cstdlib>
#include <map>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// posix_spawn hands this environment on, so a helper sees the program's own variables.
extern char **environ;

namespace {

struct Child {
    pid_t pid = -1;
    bool ended = false;
};
// Handles map to children; nextHandle only grows, so a handle is never reused after its entry is
// erased.
std::map<int, Child> children;
int nextHandle = 1;

// Looks the program up in the absolute folders of PATH only: an empty or relative entry
// would mean the current directory, where anything could be lying.
std::string findInPath(const std::string &program) {
    if (program.empty() || program.find('/') != std::string::npos) return {};
    const char *env = std::getenv("PATH");
    // With PATH unset, these three folders are searched instead.
    std::string path = env ? env : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    // The <= lets the empty entry after a trailing colon be seen; it is then skipped like any
    // relative one, e.g. "/usr/bin:" tries only /usr/bin.
    while (start <= path.size()) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        std::string folder = path.substr(start, end - start);
        start = end + 1;
        if (folder.empty() || folder.front() != '/') continue;
        std::string candidate = folder + "/" + program;
        struct stat st {};
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// WNOHANG makes this a non-blocking check; once the child is reaped, its pid is never waited for
// again.
void reap(Child &child) {
    if (child.ended) return;
    int status = 0;
    if (waitpid(child.pid, &status, WNOHANG) == child.pid) child.ended = true;
}

} // namespace

int LaunchExecutableEx(const std::string &program, int, int *handle) {
    std::string full = findInPath(program);
    if (full.empty()) return -1;
    char *argv[] = {full.data(), nullptr};
    pid_t pid = -1;
    // argv holds only the program's path; the window state argument is not used.
    if (posix_spawn(&pid, full.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
    // A handle is given out only after a successful spawn.
    int h = nextHandle++;
    children[h] = Child{pid, false};
    if (handle) *handle = h;
    return 0;
}

int ExecutableHasTerminated(int handle) {
    auto it = children.find(handle);
    if (it == children.end()) return -1;
    reap(it->second);
    return it->second.ended ? 1 : 0;
}

int TerminateExecutable(int handle) {
    auto it = children.find(handle);
    if (it == children.end()) return -1;
    Child &child = it->second;
    reap(child);
    // After SIGTERM, up to 50 polls 0.01 s apart allow about half a second before SIGKILL.
    if (!child.ended) {
        kill(child.pid, SIGTERM);
        // Give it a moment to leave, then make sure it does.
        for (int i = 0; i < 50 && !child.ended; ++i) {
            Delay(0.01);
            reap(child);
        }
        if (!child.ended) {
            kill(child.pid, SIGKILL);
            // The blocking wait reaps the killed child so no zombie remains.
            waitpid(child.pid, nullptr, 0);
        }
    }
    // The entry is dropped in every case, so later calls with this handle return -1.
    children.erase(it);
    return 0;
}
