// Nothing stale looks live: after a time-out or a hang-up the live displays of both front ends
// are greyed until the next good answer; the texts and panels after a cycle ended by something
// other than STOP; the history chart during a recording.
#include "recorderfixture.h"

#include "historychart.h"
#include "staledisplay.h"

using namespace rectest;

namespace {

// A few live displays of each front end, greyed or not together.
const std::vector<std::pair<int *, int>> &SomeLiveDisplays() {
    static const std::vector<std::pair<int *, int>> displays = {
        {&MainPanel, PANEL_NDISPmmValue},
        {&MainPanel, PANEL_GRAPHBarMaster},
        {&MainPanel, PANEL_CHARTHistory},
        {&TsdNumPanel, TSDNUMPANEL_NDISPmmValue},
        {&TsdValuePanel, TSDVALUEPANEL_NDISPmmValue},
        {&TsdPanel, TSDPANEL_GRAPHBarSlave},
        {&TsdGraphPanel, TSDGRAPHPANEL_LEDTolIn},
    };
    return displays;
}

std::vector<int> Greyed() {
    std::vector<int> out;
    for (const auto &d : SomeLiveDisplays())
        out.push_back(CtrlInt(*d.first, d.second, ATTR_DIMMED));
    return out;
}

std::vector<int> All(int value) {
    return std::vector<int>(SomeLiveDisplays().size(), value);
}

class StaleDisplayTest : public RecorderTest {};

struct StaleCase {
    const char *name;
    bool touch;  // the touch-screen cycle (else the main panel's)
    bool hangUp; // the line hangs up (else the sensor stops answering)
};

// The answers stop mid-run: the displays grey at the time-out, and (while the sensor is still
// there) the next run's first answer makes them live again.
TEST_F(StaleDisplayTest, TimeoutOrHangUpGreysTheLiveDisplaysUntilTheNextAnswer) {
    const StaleCase cases[] = {
        {"main panel, time-out", false, false},
        {"touch screen, time-out", true, false},
        {"main panel, hang-up", false, true},
    };
    for (const StaleCase &c : cases) {
        SCOPED_TRACE(c.name);
        startWithSensor(c.touch);
        const int panel = c.touch ? TsdPanel : MainPanel;
        const int run = c.touch ? int{TSDPANEL_BTNRun} : int{PANEL_BTNRun};
        const int stop = c.touch ? int{TSDPANEL_BTNStop} : int{PANEL_BTNStop};
        std::vector<int> whileLive;
        whenRequests(5, [&] {
            whileLive = Greyed();
            if (c.hangUp)
                sim->hangUp();
            else
                sim->injectFault(hxsim::Fault{hxsim::FaultKind::NoAnswer, 0}, hxsim::Forever);
        });
        runCycle(panel, run);
        EXPECT_EQ(whileLive, All(0));
        EXPECT_EQ(Greyed(), All(1));
        EXPECT_EQ(LiveDisplaysStale(), 1);
        if (!c.hangUp) {
            click(panel, stop);
            Pump(0.05);
            EXPECT_EQ(Greyed(), All(1)) << "STOP does not make old values live";
            sim->clearFaults();
            sim->clearRequests();
            whenRequests(4, [&] { click(panel, stop); });
            runCycle(panel, run);
            EXPECT_EQ(Greyed(), All(0));
        }
        TearDown();
        SetUp();
    }
}

// CONNECT opened while RUN runs ends RUN and says so.
TEST_F(StaleDisplayTest, ConnectDuringRunSaysTheTransferStopped) {
    startWithSensor();
    whenRequests(4, [&] { click(MainPanel, PANEL_TOGGBTNConnect); });
    runCycle(MainPanel, PANEL_BTNRun);
    EXPECT_EQ(CtrlText(MainPanel, PANEL_TEXTStatus), "RS232 data-transfer stopped!");
    HidePanel(ConnectPanel);
}

// RUN, then the switch to the touch screen and back: the main panel is left as STOP leaves it.
TEST_F(StaleDisplayTest, RunThenTouchPanelAndExitLeavesTheMainPanelIdle) {
    startWithSensor();
    whenRequests(4, [&] { click(MainPanel, PANEL_TOGGBTNtouchpanel); });
    runCycle(MainPanel, PANEL_BTNRun);
    ASSERT_EQ(TsdMode, 1);
    click(TsdPanel, TSDPANEL_BTNexittouch);
    Pump(0.1);
    ASSERT_EQ(TsdMode, 0);
    EXPECT_FALSE(Dimmed(MainPanel, PANEL_BTNVideo));
    EXPECT_FALSE(Dimmed(MainPanel, PANEL_BTNRun));
    EXPECT_FALSE(Dimmed(RecorderPanel, RECORDERPANEL_CBTNStartRecord));
    EXPECT_EQ(CtrlText(MainPanel, PANEL_TEXTStatus), "RS232 data-transfer stopped!");
}

// The touch-screen status line's red after a time-out ends with STOP.
TEST_F(StaleDisplayTest, StopEndsTheRedTouchStatusLine) {
    startWithSensor(true);
    whenRequests(3, [&] {
        sim->injectFault(hxsim::Fault{hxsim::FaultKind::NoAnswer, 0}, hxsim::Forever);
    });
    runCycle(TsdPanel, TSDPANEL_BTNRun);
    EXPECT_EQ(CtrlInt(TsdPanel, TSDPANEL_TSDTEXTStatus, ATTR_TEXT_BGCOLOR), 0xFF0000);
    click(TsdPanel, TSDPANEL_BTNStop);
    Pump(0.05);
    EXPECT_EQ(CtrlInt(TsdPanel, TSDPANEL_TSDTEXTStatus, ATTR_TEXT_BGCOLOR), 0xF0F0F0);
}

// The main panel's recorder draws what it records into the history chart.
TEST_F(StaleDisplayTest, RecordedValuesAppearOnTheHistoryChart) {
    startRecorder(0.0, 3);
    double &newestValue = HistoryBuffer[HistoryValues - HistoryTraces + 1];
    newestValue = 99.0;
    record();
    EXPECT_EQ(StopFlag, RECORDER_COMPLETED);
    EXPECT_DOUBLE_EQ(newestValue, -0.007) << "VAL of the held sample, in mm";
}

} // namespace
