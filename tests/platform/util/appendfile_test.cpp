// Appending to a growing file: appends accumulate, a refused append leaves nothing behind.
#include "utility.h"

#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class AppendFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/hx-append-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override { std::system(("rm -rf " + dir).c_str()); }
    std::string read(const std::string &path) {
        std::string text;
        EXPECT_EQ(ReadWholeFile(path, &text), 0);
        return text;
    }
    std::string dir;
};

TEST_F(AppendFileTest, AppendsAccumulateDurableOrNot) {
    const std::string path = dir + "/series.dat";
    ASSERT_EQ(AppendToFile(path, "head\r\n", 1), 0);
    ASSERT_EQ(AppendToFile(path, "1\t2\r\n", 0), 0);
    ASSERT_EQ(SyncFile(path), 0);
    ASSERT_EQ(AppendToFile(path, "3\t4\r\n", 1), 0);
    EXPECT_EQ(read(path), "head\r\n1\t2\r\n3\t4\r\n");
}

// For root too: a folder that is a plain file, a folder that is not there, a name that is a
// folder or a device.
TEST_F(AppendFileTest, PlacesThatCannotHoldTheFileAreRefused) {
    ASSERT_EQ(AppendToFile(dir + "/plain", "x", 1), 0);
    for (const std::string &path :
         {dir + "/plain/series.dat", dir + "/missing/series.dat", dir, std::string("/dev/null")})
        EXPECT_LT(AppendToFile(path, "line\r\n", 1), 0) << path;
    EXPECT_LT(SyncFile(dir + "/missing/series.dat"), 0);
}

// A disk that fills up mid-line (here: the file-size limit, which binds root as well) must
// not leave half a line behind. The limit is set in a child so the test process keeps its own.
TEST_F(AppendFileTest, AppendThatFailsPartWayLeavesTheFileAsItWas) {
    const std::string path = dir + "/series.dat";
    ASSERT_EQ(AppendToFile(path, "head\r\n", 1), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{10, 10};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
        _exit(AppendToFile(path, "-123456\t2000000000\r\n", 1) < 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the append must fail";
    EXPECT_EQ(read(path), "head\r\n");
}

} // namespace
