#include "utility.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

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

// A write killed before its rename leaves its temporary file; the next write in the folder
// removes it, unless a writer still holds it. Other files with similar names stay.
TEST(Utility, AtomicWriteRemovesTemporariesThatAKilledWriteLeft) {
    const std::string dir = makeTempDir();
    for (const char *name : {".hx-ms-scope-tmp-a1B2c3", ".tmp-Zx9Qw1", ".tmp-longer-name",
                             ".hx-ms-scope-tmp-held00", "notes.tmp-abcdef"})
        std::ofstream(dir + "/" + name) << "partial";
    const int held = open((dir + "/.hx-ms-scope-tmp-held00").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0); // a write at work in another process

    ASSERT_EQ(WriteFileAtomically(dir + "/file.ini", "x"), 0);
    close(held);
    std::set<std::string> left;
    for (const auto &entry : std::filesystem::directory_iterator(dir))
        left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"file.ini", ".tmp-longer-name",
                                           ".hx-ms-scope-tmp-held00", "notes.tmp-abcdef"}));
}

TEST(Utility, AtomicWriteKeepsPermissionBitsAndWritesThroughSymbolicLinks) {
    const std::string dir = makeTempDir();
    const std::string path = dir + "/settings.ini";
    for (mode_t mode : {0600, 0640, 0664}) {
        ASSERT_EQ(WriteFileAtomically(path, "old"), 0);
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        ASSERT_EQ(WriteFileAtomically(path, "new"), 0);
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
    }

    // A link to a link to the real file, in another folder, relative and absolute.
    ASSERT_EQ(mkdir((dir + "/kept").c_str(), 0755), 0);
    const std::string real = dir + "/kept/real.ini";
    ASSERT_EQ(WriteFileAtomically(real, "old"), 0);
    ASSERT_EQ(chmod(real.c_str(), 0600), 0);
    ASSERT_EQ(symlink("kept/real.ini", (dir + "/middle.ini").c_str()), 0);
    ASSERT_EQ(symlink((dir + "/middle.ini").c_str(), (dir + "/link.ini").c_str()), 0);
    ASSERT_EQ(WriteFileAtomically(dir + "/link.ini", "new"), 0);
    struct stat st {};
    ASSERT_EQ(lstat((dir + "/link.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(lstat((dir + "/middle.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    std::string text;
    ASSERT_EQ(ReadWholeFile(real, &text), 0);
    EXPECT_EQ(text, "new");
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// Nothing but a regular file is ever replaced, neither directly nor at the end of a link: a
// FIFO, a character device (made here, never a system one), a folder and a link loop stay as
// they are and the write says so. A link to a file not there yet makes the file.
TEST(Utility, AtomicWriteReplacesOnlyRegularFiles) {
    const std::string dir = makeTempDir();
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
    const bool haveDevice = mknod((dir + "/null").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    ASSERT_EQ(mkdir((dir + "/folder").c_str(), 0755), 0);
    ASSERT_EQ(symlink("loop-b", (dir + "/loop-a").c_str()), 0);
    ASSERT_EQ(symlink("loop-a", (dir + "/loop-b").c_str()), 0);
    struct Case {
        const char *target;
        mode_t type;
    };
    std::vector<Case> cases = {{"fifo", S_IFIFO}, {"folder", S_IFDIR}, {"loop-a", S_IFLNK}};
    if (haveDevice) cases.push_back({"null", S_IFCHR});
    for (const Case &c : cases) {
        const std::string target = dir + "/" + c.target;
        const std::string link = dir + "/link-to-" + c.target + ".ini";
        ASSERT_EQ(symlink(c.target, link.c_str()), 0);
        for (const std::string &path : {target, link}) {
            EXPECT_EQ(WriteFileAtomically(path, "data"), WriteRefusedNotRegular) << path;
            struct stat st {};
            ASSERT_EQ(lstat(target.c_str(), &st), 0) << path;
            EXPECT_EQ(st.st_mode & S_IFMT, c.type) << path << " left as it was";
            ASSERT_EQ(lstat(link.c_str(), &st), 0);
            EXPECT_TRUE(S_ISLNK(st.st_mode)) << path;
        }
    }
    // No temporary file left behind by the refusals.
    for (const auto &entry : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().rfind(".hx-ms-scope-tmp-", 0), std::string::npos)
            << entry.path();

    ASSERT_EQ(symlink("new.ini", (dir + "/link-to-new.ini").c_str()), 0);
    EXPECT_EQ(WriteFileAtomically(dir + "/link-to-new.ini", "made"), 0);
    std::string text;
    ASSERT_EQ(ReadWholeFile(dir + "/new.ini", &text), 0);
    EXPECT_EQ(text, "made");
    std::filesystem::remove_all(dir);
}

// Only regular files are read; a FIFO fails at once instead of waiting for a writer, and a
// file beyond the caller's limit is refused.
TEST(Utility, ReadWholeFileReadsRegularFilesWithinTheLimitOnly) {
    const std::string dir = makeTempDir();
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
    std::string text = "unchanged";
    EXPECT_LT(ReadWholeFile(dir + "/fifo", &text), 0);
    EXPECT_LT(ReadWholeFile(dir, &text), 0);
    ASSERT_EQ(WriteFileAtomically(dir + "/file", std::string(1000, 'x')), 0);
    EXPECT_LT(ReadWholeFile(dir + "/file", &text, 999), 0);
    EXPECT_EQ(text, "unchanged");
    ASSERT_EQ(ReadWholeFile(dir + "/file", &text, 1000), 0);
    EXPECT_EQ(text.size(), 1000u);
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
