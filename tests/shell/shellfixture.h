// The whole program started in the test process: its own HOME and settings folder, the port
// number 1 mapped to a simulated sensor (or to nothing), start-up up to the event loop.
#pragma once

#include "panels.h"
#include "sensorsim.h"
#include "serialport.h"
#include "frontend.h"
#include "startup.h"
#include "toolkit.h"
#include "utility.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace shelltest {

// The call is repeated until Timer() passes the end, so a call that returns early does not shorten
// the wait.
inline void Pump(double seconds) {
    const double end = Timer() + seconds;
    while (Timer() < end)
        ProcessSystemEventsUntil(end);
}

inline std::string CtrlText(int panel, int control) {
    std::string text;
    GetCtrlVal(panel, control, &text);
    return text;
}

// Gives 0 whenever the get fails, because value starts at 0; PanelInt does the same.
inline int CtrlInt(int panel, int control, int attribute) {
    int value = 0;
    GetCtrlAttribute(panel, control, attribute, &value);
    return value;
}

inline int PanelInt(int panel, int attribute) {
    int value = 0;
    GetPanelAttribute(panel, attribute, &value);
    return value;
}

class ShellTest : public ::testing::Test {
  protected:
    // Each test gets a fresh temporary HOME and config folder. The settings path that GetConfigDir
    // yields therefore lies inside that folder, and tests never share a file.
    void SetUp() override {
        char tmpl[] = "/tmp/hx-shell-XXXXXX";
        home = mkdtemp(tmpl);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        std::string dir;
        ASSERT_EQ(GetConfigDir(&dir), 0);
        settingsPath = dir + "/HX-MS-Scope.ini";
    }
    // The program is shut down before the simulator stops. Port 1 is unmapped, and the whole
    // folder is removed.
    void TearDown() override {
        if (started) ShutdownScope();
        if (sim) sim->stop();
        SetComPortDevice(1, "");
        std::system(("rm -rf " + home).c_str());
    }

    // sim->start() gives 1 on success. Port 1 is then routed to the simulator's slave end.
    void startSimulator(hxsim::Options options = hxsim::optionsForFamily(1)) {
        sim = std::make_unique<hxsim::SensorSim>(options);
        ASSERT_EQ(sim->start(), 1);
        SetComPortDevice(1, sim->slavePath());
    }
    void mapPortToNothing() { SetComPortDevice(1, home + "/no-such-device"); }
    void writeSettings(const std::string &text) {
        ASSERT_EQ(WriteFileAtomically(settingsPath, text), 0);
    }
    // The 50 ms pump lets the first queued events run before the test checks anything.
    void start() {
        ASSERT_EQ(StartScope(nullptr, nullptr), 0);
        started = true;
        Pump(0.05);
    }

    std::string home;
    std::string settingsPath;
    std::unique_ptr<hxsim::SensorSim> sim;
    bool started = false;
};

} // namespace shelltest
