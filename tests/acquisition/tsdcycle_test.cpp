// The touch-screen measurement cycle: what it sends, where it draws, how it ends by time-out,
// and the touch-screen recorder's seam.
#include "cyclefixture.h"

#include "measurement.h"

#include <algorithm>
#include <cmath>

using namespace acqtest;

namespace {

int BgColour(int panel, int control) {
    return CtrlInt(panel, control, ATTR_TEXT_BGCOLOR);
}

bool Dimmed(int panel, int control) {
    return CtrlInt(panel, control, ATTR_DIMMED) == 1;
}

// An empty block also counts as all zero, since all_of is true for an empty range.
bool AllZero(const hxsim::DataBlock &data) {
    return std::all_of(data.begin(), data.end(), [](std::uint16_t w) { return w == 0; });
}

class TsdCycleTest : public CycleTest {
  protected:
    // A failing ASSERT here only returns from startTouch; the calling test continues.
    void startTouch() {
        startWithSensor(true);
        ASSERT_EQ(TsdMode, 1);
    }
    void checkTimeoutRestoresThePanel(std::uint16_t silentCommand,
                                      const std::vector<std::uint16_t> &sent);
};

// Every default is the opposite of the value the test expects, so if the mid-run callback never
// fires the checks fail; for example teachDimmed starts true but must be false, and recordValue -1
// is far from shownValue 0.
struct RunningLook {
    bool runDimmed = false, videoDimmed = false, getDimmed = false, teachDimmed = true;
    int runColour = 0, statusColour = 0, idleVisible = 1;
    int numShown = 0, valueStripShown = 1, paraShown = 1, para0Toggle = 1, numToggle = 0;
    int lampsOn = 0;
    double shownValue = 0.0, recordValue = -1.0;
};

TEST_F(TsdCycleTest, SendsZeroWordsAndDrawsOnTheTouchPanel) {
    startTouch();
    // A parameter view is open: RUN's mouse-down closes it and the cycle falls back to Num.
    SetCtrlVal(TsdPanel, TSDPANEL_TTOGG_Num, 0);
    SetCtrlVal(TsdPanel, TSDPANEL_TTOGG_Para0, 1);
    HidePanel(TsdNumPanel);
    DisplayPanel(TsdPara0Panel);
    // Whatever the last answer left in the payload must not go out as request data.
    std::fill(std::begin(FramePayload), std::end(FramePayload), 0x1234);

    RunningLook look;
    // After eight requests, the look is sampled in mid-run and STOP is pressed from the same
    // callback.
    whenRequests(8, [&] {
        look.runDimmed = Dimmed(TsdPanel, TSDPANEL_BTNRun);
        look.videoDimmed = Dimmed(TsdPanel, TSDPANEL_BTNVideo);
        look.getDimmed = Dimmed(TsdPanel, TsdCycleDimmedServiceButton);
        look.teachDimmed = Dimmed(TsdPanel, TSDPANEL_ButtonTeach);
        look.runColour = BgColour(TsdPanel, TSDPANEL_BTNRun);
        look.statusColour = BgColour(TsdPanel, TSDPANEL_TSDTEXTStatus);
        look.idleVisible = CtrlInt(TsdPanel, TSDPANEL_TEXTIdle, ATTR_VISIBLE);
        look.numShown = PanelInt(TsdNumPanel, ATTR_PANEL_VISIBLE);
        look.valueStripShown = PanelInt(TsdValuePanel, ATTR_PANEL_VISIBLE);
        look.paraShown = PanelInt(TsdPara0Panel, ATTR_PANEL_VISIBLE);
        look.para0Toggle = CtrlValue(TsdPanel, TSDPANEL_TTOGG_Para0);
        look.numToggle = CtrlValue(TsdPanel, TSDPANEL_TTOGG_Num);
        // Adds the values of the three lamps; a total of 1 means exactly one lamp is on.
        for (int lamp : {TSDNUMPANEL_LEDTolAbove, TSDNUMPANEL_LEDTolIn, TSDNUMPANEL_LEDTolBelow})
            look.lampsOn += CtrlValue(TsdNumPanel, lamp);
        GetCtrlVal(TsdNumPanel, TSDNUMPANEL_NDISPmmValue, &look.shownValue);
        // The record holds µm while the display shows mm; the 0.0006 tolerance allows for display
        // rounding.
        look.recordValue = UmToMm(MeasurementRecord.VAL);
        click(TsdPanel, TSDPANEL_BTNStop);
    });
    runCycle(TsdPanel, TSDPANEL_BTNRun);

    const std::vector<hxsim::RequestRecord> log = sim->requests();
    ASSERT_GE(log.size(), 8u);
    for (std::size_t i = 0; i < log.size(); ++i) {
        // Touch mode sends no dummy frame, so the log starts at 8 and then alternates 8, 18, 8, …
        EXPECT_EQ(log[i].command, i % 2 ? 18 : 8) << "request " << i; // no dummy frame
        EXPECT_TRUE(AllZero(log[i].data)) << "request " << i;
    }
    const std::vector<std::string> shown = texts(STATUS_TSD);
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0], "Line Ok!");
    EXPECT_EQ(shown[1], std::string(RequestTextPrefix) + "-->");
    EXPECT_EQ(shown[2], std::string(RequestTextPrefix) + "<--");

    EXPECT_TRUE(look.runDimmed && look.videoDimmed && look.getDimmed);
    EXPECT_FALSE(look.teachDimmed);
    EXPECT_EQ(look.runColour, TsdRunningColour);
    EXPECT_EQ(look.statusColour, TsdStatusNeutralColour);
    EXPECT_EQ(look.idleVisible, 0);
    EXPECT_EQ(look.numShown, 1);
    EXPECT_EQ(look.valueStripShown, 0);
    EXPECT_EQ(look.paraShown, 0);
    EXPECT_EQ(look.para0Toggle, 0);
    EXPECT_EQ(look.numToggle, 1);
    EXPECT_EQ(look.lampsOn, 1); // the bar graph lit one tolerance lamp
    EXPECT_NEAR(look.shownValue, look.recordValue, 0.0006);

    // STOP's commit has restored the button row and the neutral look.
    EXPECT_EQ(StopFlag, 1);
    // After STOP, every control in the button row is undimmed.
    for (int control :
         {TSDPANEL_BTNRun, TSDPANEL_BTNVideo, TSDPANEL_ButtonTeach, TSDPANEL_ButtonReset,
          TSDPANEL_BTNSend, TSDPANEL_BTNGet, TSDPANEL_RBTRam, TSDPANEL_RBTEeprom})
        EXPECT_FALSE(Dimmed(TsdPanel, control)) << control;
    EXPECT_EQ(BgColour(TsdPanel, TSDPANEL_BTNRun), TsdIdleButtonColour);
    EXPECT_EQ(BgColour(TsdPanel, TSDPANEL_BTNVideo), TsdIdleButtonColour);
    EXPECT_EQ(CtrlInt(TsdPanel, TSDPANEL_TEXTIdle, ATTR_VISIBLE), 1);
    EXPECT_EQ(BgColour(TsdNumPanel, TSDNUMPANEL_NDISPmmValue), TsdNumValueNeutralColour);
    EXPECT_EQ(BgColour(TsdValuePanel, TSDVALUEPANEL_NDISPpixValue), TsdStripValueNeutralColour);
    for (int lamp : {TSDNUMPANEL_LEDTolAbove, TSDNUMPANEL_LEDTolIn, TSDNUMPANEL_LEDTolBelow})
        EXPECT_EQ(CtrlValue(TsdNumPanel, lamp), 0);
    EXPECT_EQ(CtrlText(TsdPanel, TSDPANEL_TSDTEXTStatus), CycleStoppedText);
}

// Whether the first request or a later one goes unanswered, RUN is usable again at once and
// the status line says why the measurement ended.
TEST_F(TsdCycleTest, TimeoutRestoresThePanelOnARedStatusLineAndTurnsArmedIndicatorsRed) {
    struct Case {
        std::uint16_t silentCommand;
        std::vector<std::uint16_t> sent;
    };
    // A silent 8 ends the cycle at its first request; with a silent 18, the 8 is answered first,
    // so both go out.
    for (const Case &c : {Case{8, {8}}, Case{18, {8, 18}}}) {
        SCOPED_TRACE(c.silentCommand);
        // Each case starts its own touch session, so the previous case's scope and simulator are
        // stopped first; sim may still be null on the first pass.
        if (started) {
            ShutdownScope();
            started = false;
        }
        if (sim) sim->stop();
        checkTimeoutRestoresThePanel(c.silentCommand, c.sent);
    }
}

void TsdCycleTest::checkTimeoutRestoresThePanel(std::uint16_t silentCommand,
                                                const std::vector<std::uint16_t> &sent) {
    startTouch();
    // The recorder is marked armed through the link, so its indicators take part in the running
    // and alarm colours.
    int armed = 1;
    TouchPanelLink link;
    link.recorderArmed = &armed;
    ConnectTouchPanel(link);
    sim->injectFault(hxsim::Fault{hxsim::FaultKind::NoAnswer, 0}, hxsim::Forever, silentCommand);
    int indicatorWhileRunning = 0;
    // Samples the indicator as soon as the first request is on the line.
    whenRequests(1, [&] { indicatorWhileRunning = BgColour(TsdPanel, TSDPANEL_TEXTRecIndicator); });
    runCycle(TsdPanel, TSDPANEL_BTNRun);

    EXPECT_EQ(indicatorWhileRunning, TsdRunningColour);
    EXPECT_EQ(commands(), sent);
    EXPECT_EQ(CtrlText(TsdPanel, TSDPANEL_TSDTEXTStatus), CycleTimeoutText);
    EXPECT_EQ(BgColour(TsdPanel, TSDPANEL_TSDTEXTStatus), TsdAlarmColour);
    EXPECT_EQ(StopFlag, 1);
    EXPECT_EQ(LinkTimedOut, 1);
    // RUN is usable at once after the time-out, without a STOP click.
    EXPECT_FALSE(Dimmed(TsdPanel, TSDPANEL_BTNRun));
    EXPECT_FALSE(Dimmed(TsdPanel, TSDPANEL_BTNVideo));
    EXPECT_EQ(BgColour(TsdPanel, TSDPANEL_BTNRun), TsdIdleButtonColour);
    EXPECT_EQ(CtrlInt(TsdPanel, TSDPANEL_TEXTIdle, ATTR_VISIBLE), 1);
    EXPECT_EQ(BgColour(TsdPanel, TSDPANEL_TEXTRecIndicator), TsdAlarmColour);
    EXPECT_EQ(BgColour(TsdRecorderPanel, TSDRECORDERPANEL_TEXTRecIndicator), TsdAlarmColour);
}

int g_samples = 0;
std::uint16_t g_sampleCode = 0;
// Stores ResponseCode at the moment of the callback; the test expects 19, the sample request's
// command.
void countSample() {
    ++g_samples;
    g_sampleCode = static_cast<std::uint16_t>(ResponseCode);
}

TEST_F(TsdCycleTest, RecorderSampleRequestTakesThePlaceOfOneMeasurementRequest) {
    startTouch();
    int armed = 1, append = 0;
    g_samples = 0;
    TouchPanelLink link;
    link.recorderArmed = &armed;
    link.recorderAppendRequest = &append;
    link.onRecorderSample = countSample;
    ConnectTouchPanel(link);
    // Asked for before RUN: on a fast line the whole run can pass between two timer ticks, so
    // a request for a sample made from a timer might only arrive after STOP.
    append = 1;
    whenRequests(8, [&] { click(TsdPanel, TSDPANEL_BTNStop); });
    runCycle(TsdPanel, TSDPANEL_BTNRun);

    const std::vector<hxsim::RequestRecord> log = sim->requests();
    const auto sample = std::find_if(log.begin(), log.end(),
                                     [](const hxsim::RequestRecord &r) { return r.command == 19; });
    ASSERT_NE(sample, log.end());
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const hxsim::RequestRecord &r) { return r.command == 19; }),
              1);
    EXPECT_TRUE(AllZero(sample->data));
    ASSERT_NE(sample + 1, log.end());
    // The sample takes the place of one measurement request, and the 8/18 alternation continues
    // after it.
    EXPECT_EQ((sample + 1)->command, 8); // the alternation resumes with 8
    EXPECT_EQ(append, 0);
    EXPECT_EQ(g_samples, 1);
    EXPECT_EQ(g_sampleCode, 19);
    std::string line;
    GetTextBoxLine(TsdRecorderPanel, TSDRECORDERPANEL_TBOXRecorder, 1, &line);
    EXPECT_EQ(line, RecorderAppendText);
    // The spinner turns once per measurement request after the first, not for the sample.
    const std::vector<std::string> shown = texts(STATUS_TSD);
    const auto spins = std::count_if(shown.begin(), shown.end(), [](const std::string &t) {
        // rfind with position 0 only matches at the start of the string, so this is a starts-with
        // test.
        return t.rfind(RequestTextPrefix, 0) == 0;
    });
    // The first measurement request and the sample add no spin: for 9 requests including one 19, 7
    // spins are expected.
    EXPECT_EQ(spins, static_cast<long>(log.size()) - 2);
}

} // namespace
