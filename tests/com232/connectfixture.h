// A connection test bench: every panel of both front ends loaded (offscreen), the status lines
// wired to them, the simulated sensor on a pseudo-terminal under port number kPort, and the
// settings folders in a temporary directory.
#pragma once

#include "com232.h"
#include "connect.h"
#include "identify.h"
#include "internal.h"
#include "panels.h"
#include "paramdisplay.h"
#include "parameterset.h"
#include "sensorsim.h"
#include "serialport.h"
#include "frontend.h"
#include "startup.h"
#include "toolkit.h"
#include "utility.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace connecttest {

inline constexpr int kPort = 3;      // the simulated sensor
inline constexpr int kOtherPort = 4; // a second line, when a test needs one

// Keeps the event loop running for `seconds`.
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
inline int CtrlInt(int panel, int control) {
    int value = 0;
    GetCtrlVal(panel, control, &value);
    return value;
}
inline int CtrlAttr(int panel, int control, int attribute) {
    int value = 0;
    GetCtrlAttribute(panel, control, attribute, &value);
    return value;
}
inline double CtrlAttrD(int panel, int control, int attribute) {
    double value = 0;
    GetCtrlAttribute(panel, control, attribute, &value);
    return value;
}
inline int PanelVisible(int panel) {
    int visible = 0;
    GetPanelAttribute(panel, ATTR_PANEL_VISIBLE, &visible);
    return visible;
}
inline std::string CalibLine(int line) {
    std::string text;
    GetTextBoxLine(CalibPanel, CALIBPANEL_TBOXCalibration, line, &text);
    return text;
}

// The four status lines: TEXTStatus, TSDTEXTStatus and TEXTComStatus of both popups.
struct StatusLines {
    std::string main, tsd, comMain, comTsd;
};
inline StatusLines ShownStatus() {
    return {CtrlText(MainPanel, PANEL_TEXTStatus), CtrlText(TsdPanel, TSDPANEL_TSDTEXTStatus),
            CtrlText(ConnectPanel, CONNECTPANEL_TEXTComStatus),
            CtrlText(TsdConnectPanel, TSDCONNECTPANEL_TEXTComStatus)};
}
inline void ExpectOnAllStatusLines(const std::string &text) {
    const StatusLines shown = ShownStatus();
    EXPECT_EQ(shown.main, text);
    EXPECT_EQ(shown.tsd, text);
    EXPECT_EQ(shown.comMain, text);
    EXPECT_EQ(shown.comTsd, text);
}

// The output speed the terminal `path` is set to, or 0 when it cannot be looked at (another
// user's process cannot open a terminal held exclusively).
inline speed_t TerminalSpeed(const std::string &path) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return 0;
    termios t{};
    const int rc = tcgetattr(fd, &t);
    close(fd);
    return rc == 0 ? cfgetospeed(&t) : 0;
}

// A click with the real mouse on a control; the commit that follows runs from the event loop.
inline void Click(int panel, int control, Qt::MouseButton button = Qt::LeftButton) {
    QWidget *w = tkControlWidget(panel, control);
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, button, Qt::NoModifier, w->rect().center());
    Pump(0.05);
}

class ConnectTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Nothing of the user's own settings or port map may be touched.
        static std::string home = [] {
            char tmpl[] = "/tmp/hx-connect-test-XXXXXX";
            const char *dir = mkdtemp(tmpl);
            return std::string(dir ? dir : "/tmp");
        }();
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        ASSERT_EQ(InitToolkit(), 0);
        if (MainPanel <= 0) {
            ASSERT_EQ(LoadAllPanels(), 0);
        }
        InstallStatusLines();
        DisplayPanel(MainPanel);
    }

    void SetUp() override {
        SetParameterDefaults();
        ResetSensorIdentity();
        ResetConnectionState();
        TsdMode = 0;
        StopFlag = 1;
        ComPort = kPort;
        ResponseCode = 0;
        FrameReceived = 0;
        LinkTimedOut = 0;
        // Both popups closed and showing the sensor's port, as after an accepted connection.
        HidePanel(ConnectPanel);
        HidePanel(TsdConnectPanel);
        SetCtrlVal(MainPanel, PANEL_TOGGBTNConnect, 0);
        SetCtrlVal(TsdPanel, TSDPANEL_TTOGG_Connect, 0);
        for (int panel : {ConnectPanel, TsdConnectPanel}) {
            const bool main = panel == ConnectPanel;
            SetCtrlVal(panel, main ? CONNECTPANEL_NUMrs232comport : TSDCONNECTPANEL_NUMrs232comport,
                       kPort);
            SetCtrlVal(panel, main ? CONNECTPANEL_DROPBaudRate : TSDCONNECTPANEL_DROPBaudRate, 1);
        }
        SetCtrlAttribute(ConnectPanel, CONNECTPANEL_TEXTComHelp, ATTR_VISIBLE, 0);
        SetCtrlAttribute(MainPanel, PANEL_TEXTHelp, ATTR_VISIBLE, 0);
        SetCommandButtonsDimmed(0);
    }

    void TearDown() override {
        for (int port : {kPort, kOtherPort}) {
            CloseCom(port);
            SetComPortDevice(port, "");
        }
        for (auto &s : sims)
            s->stop();
        sims.clear();
    }

    // Starts a simulated sensor and maps `port` to its terminal.
    hxsim::SensorSim &StartSim(hxsim::Options options = {}, int port = kPort) {
        sims.push_back(std::make_unique<hxsim::SensorSim>(std::move(options)));
        hxsim::SensorSim &sim = *sims.back();
        EXPECT_EQ(sim.start(), 1);
        SetComPortDevice(port, sim.slavePath());
        return sim;
    }

    std::vector<std::unique_ptr<hxsim::SensorSim>> sims;
};

} // namespace connecttest
