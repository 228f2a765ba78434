// The on-screen keyboard toggle, with a stand-in keyboard program on PATH and with none.
#include "touchfixture.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace touchtest;

namespace {

// kill with signal 0 only checks that the process exists; a zombie still passes, so false here
// also means it was reaped. The pid > 0 guard keeps 0 and negative values, which kill reads as
// process groups, from counting.
bool Alive(pid_t pid) {
    return pid > 0 && kill(pid, 0) == 0;
}

class KeyboardTest : public TouchTest {
  protected:
    void SetUp() override {
        TouchTest::SetUp();
        const char *path = std::getenv("PATH");
        // An unset PATH is saved as empty, so TearDown restores an empty PATH rather than
        // unsetting it.
        savedPath_ = path ? path : "";
        bin_ = home + "/bin";
        pids_ = home + "/keyboard.pids";
        ASSERT_EQ(mkdir(bin_.c_str(), 0755), 0);
        // The stand-in notes its process id and waits, as a keyboard would.
        const std::string script = bin_ + "/" + KeyboardProgram;
        // The script appends its own id, then exec keeps that id for sleep, so the noted pid is
        // the very process the tests check and kill.
        std::ofstream(script) << "#!/bin/sh\necho $$ >> '" << pids_ << "'\nexec /bin/sleep 60\n";
        ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    }
    void TearDown() override {
        setenv("PATH", savedPath_.c_str(), 1);
        TouchTest::TearDown();
        for (pid_t pid : startedPids())
            if (Alive(pid)) kill(pid, SIGKILL);
    }
    void usePath(const std::string &path) { setenv("PATH", path.c_str(), 1); }

    // The keyboard processes started so far, once each has noted itself.
    std::vector<pid_t> startedPids(std::size_t expected = 0) const {
        std::vector<pid_t> pids;
        // Polls the file for up to 5 s, pumping events, until it holds at least the expected ids;
        // with 0 expected the first read ends it. On time-out it returns what it read, so callers
        // check the size.
        const double deadline = Timer() + 5.0;
        do {
            pids.clear();
            std::ifstream in(pids_);
            for (pid_t pid; in >> pid;)
                pids.push_back(pid);
            if (pids.size() >= expected) break;
            Pump(0.01);
        } while (Timer() < deadline);
        return pids;
    }

    std::string bin_, pids_, savedPath_;
};

TEST_F(KeyboardTest, ToggleStartsTheKeyboardFromPathAndEndsTheProcessItStarted) {
    usePath(bin_ + ":/usr/bin:/bin");
    startTouch();
    tap(TsdPanel, TSDPANEL_TTOGG_Keyboard);
    EXPECT_EQ(CtrlValue(TsdPanel, TSDPANEL_TTOGG_Keyboard), 1);
    EXPECT_EQ(TouchKeyboardRunning(), 1);
    const std::vector<pid_t> pids = startedPids(1);
    ASSERT_EQ(pids.size(), 1u);
    EXPECT_TRUE(Alive(pids[0]));

    tap(TsdPanel, TSDPANEL_TTOGG_Keyboard);
    EXPECT_EQ(CtrlValue(TsdPanel, TSDPANEL_TTOGG_Keyboard), 0);
    EXPECT_EQ(TouchKeyboardRunning(), 0);
    EXPECT_FALSE(Alive(pids[0])); // ended and reaped, no zombie left
}

TEST_F(KeyboardTest,
       ExitLeavesTheKeyboardRunningTheNextSwitchOnStartsNoSecondOneAndTheEndOfTheProgramEndsIt) {
    usePath(bin_);
    startTouch();
    tap(TsdPanel, TSDPANEL_TTOGG_Keyboard);
    ASSERT_EQ(startedPids(1).size(), 1u);
    tap(TsdPanel, TSDPANEL_BTNexittouch);
    EXPECT_EQ(CtrlValue(TsdPanel, TSDPANEL_TTOGG_Keyboard), 0);
    EXPECT_EQ(TouchKeyboardRunning(), 1);

    tap(MainPanel, PANEL_TOGGBTNtouchpanel);
    tap(TsdPanel, TSDPANEL_TTOGG_Keyboard);
    EXPECT_EQ(TouchKeyboardRunning(), 1);
    // Gives a wrongly started second keyboard time to note itself, so one id shows that none was
    // started.
    Pump(0.2);
    const std::vector<pid_t> pids = startedPids(1);
    ASSERT_EQ(pids.size(), 1u);

    ShutdownScope();
    started = false;
    EXPECT_FALSE(Alive(pids[0]));
}

TEST_F(KeyboardTest, AMissingKeyboardIsReportedAndTheToggleGoesBackOff) {
    // An empty PATH and a missing folder both leave the program unfindable; the second pass reuses
    // the panel started in the first.
    for (const std::string &path : {std::string{}, std::string{"/nonexistent"}}) {
        SCOPED_TRACE("PATH=" + path);
        usePath(path);
        if (!started) startTouch();
        g_status.clear();
        tap(TsdPanel, TSDPANEL_TTOGG_Keyboard);
        EXPECT_EQ(CtrlValue(TsdPanel, TSDPANEL_TTOGG_Keyboard), 0);
        EXPECT_EQ(TouchKeyboardRunning(), 0);
        EXPECT_EQ(texts(STATUS_TSD), std::vector<std::string>{KeyboardMissingText});
    }
    EXPECT_TRUE(startedPids().empty());
}

} // namespace
