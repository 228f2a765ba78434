// The hxms-sim program: prints its terminal, serves it with the chosen identity, ends on SIGTERM.
#include "linepeer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Declared so that posix_spawn hands the test's own environment to the simulator.
extern char **environ;

namespace hxtest {
namespace {

struct Child {
    pid_t pid = -1;
    FILE *out = nullptr;
};

// Takes the arguments by value because argv needs writable char pointers into these strings, which
// must outlive the spawn call. A failed pipe gives a Child with pid -1 and no stream. A failed
// spawn gives pid -1 but still a stream.
Child spawnSim(std::vector<std::string> args) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe's write end, and the child drops the read end.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    // The program path goes in front as argv[0].
    args.insert(args.begin(), HXMS_SIM_PATH);
    std::vector<char *> argv;
    for (auto &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    Child child;
    if (posix_spawn(&child.pid, HXMS_SIM_PATH, &actions, nullptr, argv.data(), environ) != 0)
        child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its copy of the write end so that it does not hold the pipe open itself.
    close(pipeFds[1]);
    child.out = fdopen(pipeFds[0], "r");
    return child;
}

// Reads at most 511 characters and strips one trailing newline. A null stream or end of file gives
// an empty string.
std::string firstLine(FILE *out) {
    char line[512] = {};
    if (!out || !std::fgets(line, sizeof line, out)) return {};
    std::string text = line;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// Returns the exit status, or -1 if waitpid fails or the child did not exit normally, for example
// when it was killed by a signal.
int waitExit(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(SimProgram, ServesTheChosenSensorUntilSigterm) {
    Child child =
        spawnSim({"--family", "104", "--slave-head", "11001", "--paced", "--turnaround-ms", "1"});
    ASSERT_GT(child.pid, 0);
    const std::string path = firstLine(child.out);
    // rfind with position 0 is a prefix test: the first printed line must be a pseudo-terminal
    // path.
    ASSERT_EQ(path.rfind("/dev/pts/", 0), 0u) << path;
    {
        // The peer lives in its own scope, so it is destroyed before the SIGTERM is sent.
        LinePeer peer(path);
        const Bytes answer = peer.exchange(10);
        ASSERT_EQ(answer.size(), 36u);
        // Word 2 carries the --family value. Word 10 carries the --slave-head value and word 9 the
        // value one below it.
        EXPECT_EQ(wordAt(answer, 2), 104);
        EXPECT_EQ(wordAt(answer, 9), 11000);
        EXPECT_EQ(wordAt(answer, 10), 11001);
    }
    kill(child.pid, SIGTERM);
    // SIGTERM must end in a normal exit with status 0, not a death by the signal.
    EXPECT_EQ(waitExit(child.pid), 0);
    fclose(child.out);
}

TEST(SimProgram, HelpAndBadFlags) {
    Child help = spawnSim({"--help"});
    ASSERT_GT(help.pid, 0);
    EXPECT_EQ(firstLine(help.out).rfind("Usage: hxms-sim", 0), 0u);
    EXPECT_EQ(waitExit(help.pid), 0);
    fclose(help.out);

    Child version = spawnSim({"--version"});
    ASSERT_GT(version.pid, 0);
    EXPECT_EQ(firstLine(version.out).rfind("hxms-sim ", 0), 0u);
    EXPECT_EQ(waitExit(version.pid), 0);
    fclose(version.out);

    Child bad = spawnSim({"--fault", "sometimes"});
    ASSERT_GT(bad.pid, 0);
    // An unknown --fault value ends the program with status 2.
    EXPECT_EQ(waitExit(bad.pid), 2);
    fclose(bad.out);
}

} // namespace
} // namespace hxtest
