// A link test bench: the simulator on a pseudo-terminal, the port opened on its slave side with
// the receive notification installed, the offscreen event loop, and a recorder of the texts
// the exchanges show on the status lines.
#pragma once

#include "com232.h"
#include "sensorsim.h"
#include "serialport.h"
#include "toolkit.h"
#include "utility.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace linktest {

struct ShownText {
    int line;
    std::string text;
};

inline std::vector<ShownText> &Shown() {
    static std::vector<ShownText> shown;
    return shown;
}
inline void RecordStatus(int line, const char *text) {
    Shown().push_back({line, text});
}
inline int &TouchFront() {
    static int touch = 0;
    return touch;
}
inline int QueryTouchFront() {
    return TouchFront();
}

inline bool WasShown(int line, const std::string &text) {
    for (const ShownText &s : Shown())
        if (s.line == line && s.text == text) return true;
    return false;
}

inline double CpuSeconds() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
}

// Keeps the event loop running for `seconds`.
inline void Pump(double seconds) {
    const double end = Timer() + seconds;
    while (Timer() < end)
        ProcessSystemEventsUntil(end);
}

class LinkTest : public ::testing::Test {
  protected:
    static constexpr int kPort = 3;

    static void SetUpTestSuite() {
        // Nothing of the user's own settings may be touched.
        static std::string home = [] {
            char tmpl[] = "/tmp/hx-com232-test-XXXXXX";
            const char *dir = mkdtemp(tmpl);
            return std::string(dir ? dir : "/tmp");
        }();
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    }

    void SetUp() override {
        ASSERT_EQ(InitToolkit(), 0);
        sim = std::make_unique<hxsim::SensorSim>();
        ASSERT_EQ(sim->start(), 1);
        SetComPortDevice(kPort, sim->slavePath());
        ComPort = kPort;
        ASSERT_EQ(OpenComConfig(kPort, "", 19200, 0, 8, 1, 4096, 4096), 0);
        SetComTime(kPort, LinkTimeout);
        SetCTSMode(kPort, 0);
        ASSERT_EQ(InstallReceiveNotification(kPort), 0);
        ResponseCode = 0;
        FrameReceived = 0;
        LinkTimedOut = 0;
        StopFlag = 1;
        Shown().clear();
        TouchFront() = 0;
        SetStatusDisplay(RecordStatus);
        SetFrontEndQuery(QueryTouchFront);
    }

    void TearDown() override {
        CloseCom(kPort);
        SetComPortDevice(kPort, "");
        sim->stop();
        SetStatusDisplay(nullptr);
        SetFrontEndQuery(nullptr);
    }

    // The requests the simulator has taken off the line, waiting for at least `count`.
    std::vector<hxsim::RequestRecord> requests(std::size_t count) {
        sim->waitForRequests(count, std::chrono::milliseconds(2000));
        return sim->requests();
    }

    std::unique_ptr<hxsim::SensorSim> sim;
};

} // namespace linktest
