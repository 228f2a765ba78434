#include "utility.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string makeTempDir() {
    char tmpl[] = "/tmp/hx-util-XXXXXX";
    return mkdtemp(tmpl);
}

TEST(Utility, DateAndTimeTextsHaveFixedForm) {
    EXPECT_TRUE(std::regex_match(DateStr(), std::regex(R"(\d\d-\d\d-\d\d\d\d)")));
    EXPECT_TRUE(std::regex_match(TimeStr(), std::regex(R"(\d\d:\d\d:\d\d)")));
}

TEST(Utility, TimerIsMonotonicAndDelaySleeps) {
    double t0 = Timer();
    Delay(0.05);
    double dt = Timer() - t0;
    EXPECT_GE(dt, 0.049);
}

TEST(Utility, FoldersFollowHomeAndXdgConfig) {
    std::string tmp = makeTempDir();
    setenv("HOME", tmp.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (tmp + "/cfg").c_str(), 1);
    std::string project, config;
    ASSERT_EQ(GetProjectDir(&project), 0);
    ASSERT_EQ(GetConfigDir(&config), 0);
    EXPECT_EQ(project, tmp + "/HX-MS-Scope");
    EXPECT_EQ(config, tmp + "/cfg/hx-ms-scope");
    EXPECT_EQ(GetFileInfo(config), 1);
    EXPECT_EQ(MakePathname(project, "RECORD.DAT"), project + "/RECORD.DAT");
    EXPECT_EQ(GetFileInfo(project + "/absent"), 0);
}

TEST(Utility, AtomicWriteReplacesWholeFileAndLeavesNoTemporary) {
    std::string dir = makeTempDir();
    std::string path = dir + "/file.ini";
    ASSERT_EQ(WriteFileAtomically(path, "old\r\n"), 0);
    ASSERT_EQ(WriteFileAtomically(path, "new\r\n"), 0);
    std::string text;
    ASSERT_EQ(ReadWholeFile(path, &text), 0);
    EXPECT_EQ(text, "new\r\n");
    // A target in a folder that does not exist fails and creates nothing.
    EXPECT_LT(WriteFileAtomically(dir + "/no/such/file", "x"), 0);
    EXPECT_EQ(system(("test $(ls -A " + dir + " | wc -l) -eq 1").c_str()), 0)
        << "a temporary file was left behind";
}

TEST(Utility, LaunchFindsProgramsThroughAbsolutePathEntriesOnly) {
    std::string dir = makeTempDir();
    std::string planted = dir + "/planted-tool";
    std::ofstream(planted) << "#!/bin/sh\nexit 0\n";
    chmod(planted.c_str(), 0755);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    std::string oldPath = getenv("PATH");
    setenv("PATH", (".::" + oldPath).c_str(), 1);

    int handle = 0;
    EXPECT_LT(LaunchExecutableEx("planted-tool", 0, &handle), 0);
    EXPECT_LT(LaunchExecutableEx("./planted-tool", 0, &handle), 0);
    ASSERT_EQ(LaunchExecutableEx("true", 0, &handle), 0);
    for (int i = 0; i < 200 && ExecutableHasTerminated(handle) == 0; ++i)
        Delay(0.01);
    EXPECT_EQ(ExecutableHasTerminated(handle), 1);
    EXPECT_EQ(TerminateExecutable(handle), 0);
    EXPECT_LT(ExecutableHasTerminated(handle), 0);

    setenv("PATH", oldPath.c_str(), 1);
    ASSERT_EQ(chdir(cwd), 0);
}

} // namespace
