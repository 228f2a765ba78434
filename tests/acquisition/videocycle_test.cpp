// The video cycle, the threshold sliders, the threshold-curve reads and SAVE AUTO THRESHOLD
// against the simulated sensor: the requests on the wire, the curves the graphs hold, the
// failures that end the cycle.
#include "cyclefixture.h"

#include "graphdata.h"
#include "modes.h"
#include "paramdisplay.h"
#include "parameterset.h"
#include "paramtransfer.h"
#include "video.h"

#include <QSlider>

#include <algorithm>
#include <array>

using namespace acqtest;

namespace {

bool Dimmed(int panel, int control) {
    return CtrlInt(panel, control, ATTR_DIMMED) == 1;
}
bool Visible(int panel, int control) {
    return CtrlInt(panel, control, ATTR_VISIBLE) == 1;
}

struct Sent {
    std::uint16_t command, argument, selector;
    bool operator==(const Sent &) const = default;
};
std::ostream &operator<<(std::ostream &os, const Sent &s) {
    return os << "{" << s.command << " " << s.argument << " " << s.selector << "}";
}

std::vector<TkPlotData> Plots(int panel, int graph) {
    std::vector<TkPlotData> plots;
    GetGraphPlots(panel, graph, &plots);
    return plots;
}

// The graph holds `profile` in red and `threshold` in dark green against the x positions.
void ExpectVideoGraph(int panel, int graph, const std::uint16_t *profile,
                      const std::uint16_t *threshold) {
    const std::vector<TkPlotData> plots = Plots(panel, graph);
    ASSERT_EQ(plots.size(), 2u);
    const std::uint16_t *expected[] = {profile, threshold};
    for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(plots[p].color, p == 0 ? 0xFF0000 : 0x008000);
        ASSERT_EQ(plots[p].y.size(), 128u);
        for (int i = 0; i < VideoPointCount; ++i) {
            EXPECT_EQ(plots[p].x[i], Sensor.VideoXPositions[i]) << i;
            EXPECT_EQ(plots[p].y[i], expected[p][i]) << "plot " << p << " point " << i;
        }
    }
}

// True while the graph shows what `profile` holds now: between the end of one turn's drawing
// and the first block of the next.
bool GraphShows(int panel, int graph, const std::uint16_t *profile) {
    const std::vector<TkPlotData> plots = Plots(panel, graph);
    if (plots.empty() || plots[0].y.size() != 128u) return false;
    for (int i = 0; i < VideoPointCount; ++i)
        if (plots[0].y[i] != profile[i]) return false;
    return true;
}

using DrawnProfiles = std::array<std::array<std::uint16_t, 128>, 2>;

void KeepProfiles(DrawnProfiles &drawn) {
    for (int side = 0; side < 2; ++side)
        std::copy(VideoBuffers[side], VideoBuffers[side] + 128, drawn[side].begin());
}

// After a STOP that came while `drawn` was on the graph: blocks already queued are still read
// and a turn read whole is still drawn, so the graph shows either that turn or `drawn`, never
// a mixture.
void ExpectLastTurn(int panel, int graph, int side, const DrawnProfiles &drawn,
                    const std::uint16_t *threshold) {
    const std::uint16_t *last =
        GraphShows(panel, graph, VideoBuffers[side]) ? VideoBuffers[side] : drawn[side].data();
    ExpectVideoGraph(panel, graph, last, threshold);
}

const std::vector<Sent> kVideoTurnBlocks = {{9, 0, 0}, {9, 64, 0}, {9, 0, 1}, {9, 64, 1}};

hxsim::Fault Fault(hxsim::FaultKind kind, int arg = 0) {
    return hxsim::Fault{kind, arg};
}

class VideoCycleTest : public CycleTest {
  protected:
    std::vector<Sent> sent() const {
        std::vector<Sent> out;
        for (const hxsim::RequestRecord &r : sim->requests())
            out.push_back({r.command, r.argument, r.command == 9 ? r.data[0] : std::uint16_t(0)});
        return out;
    }
    // A sensor in dynamic threshold mode in its RAM and on the panels, as after a GET.
    void makeDynamic(SensorSide sensor, std::uint16_t percent) {
        const int frame = sensor == SENSOR_MASTER ? 1 : 2;
        hxsim::ParameterFrame words = sim->parameterFrame(hxsim::Memory::Ram, frame);
        words[7] = 1;
        words[2] = percent;
        sim->setParameterFrame(hxsim::Memory::Ram, frame, words);
        SensorParaRecord &record =
            sensor == SENSOR_MASTER ? ParameterSet.PARA1 : ParameterSet.PARA2;
        record.VideoThdMode = 1;
        record.VideoThdAuto = percent;
        ShowParameterSet();
    }
};

TEST_F(VideoCycleTest, EachTurnAsksOneMeasurementThenBothProfilesAndDrawsThem) {
    startWithSensor();
    ParameterMemory = 2;
    SetCtrlVal(MainPanel, PANEL_RBTEeprom, 1);
    SetCtrlVal(MainPanel, PANEL_RBTRam, 0);
    bool dimmedWhileRunning = false, graphsShown = false;
    // STOP after the second turn, at a moment when the graphs show the buffers.
    DrawnProfiles drawn{};
    const auto turnDrawn = [&] {
        return sim->requests().size() >= 1 + 2 * 5 &&
               GraphShows(MainPanel, PANEL_GRAPHVideoMaster, VideoBuffers[VIDEO_MASTER_PROFILE]) &&
               GraphShows(MainPanel, PANEL_GRAPHVideoSlave, VideoBuffers[VIDEO_SLAVE_PROFILE]);
    };
    whenCommands(turnDrawn, [&] {
        dimmedWhileRunning = true;
        for (int control :
             {PANEL_BTNRun, PANEL_BTNVideo, PANEL_ButtonTeach, PANEL_ButtonReset, PANEL_BTNSend,
              PANEL_BTNGet, PANEL_RBTRam, PANEL_RBTEeprom, PANEL_RBTFile})
            dimmedWhileRunning = dimmedWhileRunning && Dimmed(MainPanel, control);
        graphsShown = Visible(MainPanel, PANEL_GRAPHVideoMaster) &&
                      Visible(MainPanel, PANEL_GRAPHVideoSlave) &&
                      !Visible(MainPanel, PANEL_CHARTHistory);
        KeepProfiles(drawn);
        click(MainPanel, PANEL_BTNStop);
    });
    runCycle(MainPanel, PANEL_BTNVideo);

    const std::vector<Sent> log = sent();
    ASSERT_GE(log.size(), 11u);
    std::vector<Sent> expected = {{0, 0, 0}, {8, 0, 0}};
    expected.insert(expected.end(), kVideoTurnBlocks.begin(), kVideoTurnBlocks.end());
    expected.push_back({18, 0, 0});
    expected.insert(expected.end(), kVideoTurnBlocks.begin(), kVideoTurnBlocks.end());
    EXPECT_EQ(std::vector<Sent>(log.begin(), log.begin() + 11), expected);
    // The measurement requests carry no stale payload the electronics would take for PARA0.
    for (const hxsim::RequestRecord &r : sim->requests())
        if (r.command == 8 || r.command == 18) {
            EXPECT_TRUE(std::all_of(r.data.begin(), r.data.end(), [](auto w) { return w == 0; }));
        }

    EXPECT_TRUE(dimmedWhileRunning);
    EXPECT_TRUE(graphsShown);
    EXPECT_EQ(ParameterMemory, 1);
    EXPECT_EQ(CtrlValue(MainPanel, PANEL_RBTRam), 1);
    EXPECT_EQ(CtrlValue(MainPanel, PANEL_RBTEeprom), 0);
    EXPECT_EQ(CtrlValue(TsdPanel, TSDPANEL_RBTRam), 1);
    EXPECT_EQ(VideoArmed, 0); // STOP disarmed it
    EXPECT_EQ(StopFlag, 1);
    // Static thresholds: each graph shows its profile against its static line, 25 % of 256.
    EXPECT_EQ(StaticThresholdLines[SENSOR_MASTER][17], 64);
    ExpectLastTurn(MainPanel, PANEL_GRAPHVideoMaster, VIDEO_MASTER_PROFILE, drawn,
                   StaticThresholdLines[SENSOR_MASTER]);
    ExpectLastTurn(MainPanel, PANEL_GRAPHVideoSlave, VIDEO_SLAVE_PROFILE, drawn,
                   StaticThresholdLines[SENSOR_SLAVE]);
    EXPECT_NE(drawn[VIDEO_MASTER_PROFILE][0], drawn[VIDEO_MASTER_PROFILE][64]);
    EXPECT_GT(shownAt(STATUS_MAIN, CycleStoppedText), 0.0);
    for (int control : {PANEL_BTNRun, PANEL_BTNVideo, PANEL_ButtonTeach, PANEL_BTNGet})
        EXPECT_FALSE(Dimmed(MainPanel, control));
}

// Failures end the cycle at once with the block's own text; the panel stays dimmed until STOP.
TEST_F(VideoCycleTest, AFailedExchangeEndsTheCycle) {
    struct Case {
        const char *name;
        hxsim::Fault fault;
        int command;
        std::vector<Sent> requests;
        const char *text;
    };
    const Case cases[] = {
        {"first block silent",
         Fault(hxsim::FaultKind::NoAnswer),
         9,
         {{0, 0, 0}, {8, 0, 0}, {9, 0, 0}},
         "Timeout-RS232 while reading 64 data-words!"},
        {"measurement silent",
         Fault(hxsim::FaultKind::NoAnswer),
         8,
         {{0, 0, 0}, {8, 0, 0}},
         CycleTimeoutText},
        {"block too long",
         Fault(hxsim::FaultKind::Surplus, 4),
         9,
         {{0, 0, 0}, {8, 0, 0}, {9, 0, 0}},
         "RS232 read-length < 64 data-words!"},
    };
    startWithSensor();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sim->clearFaults();
        sim->injectFault(c.fault, 1, c.command);
        sim->clearRequests();
        runCycle(MainPanel, PANEL_BTNVideo);
        EXPECT_EQ(sent(), c.requests);
        EXPECT_EQ(CtrlText(MainPanel, PANEL_TEXTStatus), c.text);
        EXPECT_EQ(StopFlag, 1);
        EXPECT_TRUE(Dimmed(MainPanel, PANEL_BTNRun));
        click(MainPanel, PANEL_BTNStop);
        Pump(0.1);
        EXPECT_FALSE(Dimmed(MainPanel, PANEL_BTNRun));
    }
}

TEST_F(VideoCycleTest, StopDuringABlockEndsTheReadAtOnce) {
    startWithSensor();
    sim->injectFault(Fault(hxsim::FaultKind::Late, 30000), hxsim::Forever, 9);
    whenRequests(1 + 2, [&] { after(0.2, [&] { click(MainPanel, PANEL_BTNStop); }); });
    runCycle(MainPanel, PANEL_BTNVideo);

    EXPECT_EQ(sent(), (std::vector<Sent>{{0, 0, 0}, {8, 0, 0}, {9, 0, 0}}));
    EXPECT_EQ(LinkTimedOut, 0);
    EXPECT_GT(shownAt(STATUS_MAIN, VideoBlockStoppedText), 0.0);
    EXPECT_LT(shownAt(STATUS_MAIN, VideoBlockTimeoutText), 0.0);
    EXPECT_EQ(StopFlag, 1);
}

TEST_F(VideoCycleTest, TouchScreenShowsTheVideoViewAndDimsTheRowButStop) {
    startWithSensor(true);
    SetCtrlVal(TsdPanel, TSDPANEL_TTOGG_Num, 1);
    DisplayPanel(TsdPara1Panel);
    bool rowDimmed = false, stopFree = false;
    int videoColour = 0;
    DrawnProfiles drawn{};
    const auto turnDrawn = [&] {
        return sim->requests().size() >= 1 + 5 &&
               GraphShows(TsdVideoPanel, TSDVIDEOPANEL_GRAPHVideoSlave,
                          VideoBuffers[VIDEO_SLAVE_PROFILE]);
    };
    whenCommands(turnDrawn, [&] {
        rowDimmed = true;
        for (int control :
             {TSDPANEL_BTNRun, TSDPANEL_BTNVideo, TSDPANEL_ButtonTeach, TSDPANEL_ButtonReset,
              TSDPANEL_BTNSend, TSDPANEL_BTNGet, TSDPANEL_RBTRam, TSDPANEL_RBTEeprom})
            rowDimmed = rowDimmed && Dimmed(TsdPanel, control);
        stopFree = !Dimmed(TsdPanel, TSDPANEL_BTNStop);
        videoColour = CtrlInt(TsdPanel, TSDPANEL_BTNVideo, ATTR_TEXT_BGCOLOR);
        KeepProfiles(drawn);
        click(TsdPanel, TSDPANEL_BTNStop);
    });
    runCycle(TsdPanel, TSDPANEL_BTNVideo);

    const std::vector<Sent> log = sent();
    ASSERT_GE(log.size(), 5u);
    std::vector<Sent> expected = {{8, 0, 0}}; // no dummy frame from the touch screen
    expected.insert(expected.end(), kVideoTurnBlocks.begin(), kVideoTurnBlocks.end());
    EXPECT_EQ(std::vector<Sent>(log.begin(), log.begin() + 5), expected);
    EXPECT_TRUE(rowDimmed);
    EXPECT_TRUE(stopFree);
    EXPECT_EQ(videoColour, TsdVideoRunningColour);
    EXPECT_EQ(PanelInt(TsdVideoPanel, ATTR_PANEL_VISIBLE), 1);
    EXPECT_EQ(PanelInt(TsdValuePanel, ATTR_PANEL_VISIBLE), 1);
    EXPECT_EQ(PanelInt(TsdNumPanel, ATTR_PANEL_VISIBLE), 0);
    EXPECT_EQ(PanelInt(TsdPara1Panel, ATTR_PANEL_VISIBLE), 0);
    EXPECT_EQ(CtrlValue(TsdPanel, TSDPANEL_TTOGG_Num), 0);
    ExpectLastTurn(TsdVideoPanel, TSDVIDEOPANEL_GRAPHVideoSlave, VIDEO_SLAVE_PROFILE, drawn,
                   StaticThresholdLines[SENSOR_SLAVE]);
}

// ---- sliders ------------------------------------------------------------------------------

TEST_F(VideoCycleTest, SliderPreviewsAndOnlyItsMouseDownInDynamicModeAsksTheSensor) {
    startWithSensor();
    QSlider *slider = qobject_cast<QSlider *>(widget(Para1Panel, PARA1PANEL_SLIDEVideoTHD_A));
    ASSERT_NE(slider, nullptr);
    DisplayPanel(Para1Panel);

    // Static mode: the line moves with the slider, the sensor hears nothing.
    slider->setValue(50);
    Pump(0.1);
    QTest::mousePress(slider, Qt::LeftButton);
    QTest::mouseRelease(slider, Qt::LeftButton);
    Pump(0.1);
    EXPECT_TRUE(sim->requests().empty());
    const unsigned level = CtrlValue(Para1Panel, PARA1PANEL_SLIDEVideoTHD_A) * 256u / 100u;
    EXPECT_EQ(StaticThresholdLines[SENSOR_MASTER][0], level);
    EXPECT_TRUE(Visible(MainPanel, PANEL_GRAPHVideoMaster));
    EXPECT_FALSE(Visible(MainPanel, PANEL_CHARTHistory));
    ExpectVideoGraph(MainPanel, PANEL_GRAPHVideoMaster, VideoBuffers[VIDEO_MASTER_PROFILE],
                     StaticThresholdLines[SENSOR_MASTER]);

    // Dynamic mode: the mouse-down reads a fresh profile and leaves the program idle; moving
    // the slider only scales it.
    makeDynamic(SENSOR_MASTER, 75);
    sim->clearRequests();
    QTest::mousePress(slider, Qt::LeftButton);
    Pump(0.1);
    EXPECT_EQ(sent(), (std::vector<Sent>{{9, 0, 0}, {9, 64, 0}}));
    EXPECT_EQ(StopFlag, 1);
    slider->setValue(40);
    Pump(0.1);
    QTest::mouseRelease(slider, Qt::LeftButton);
    Pump(0.1);
    EXPECT_EQ(sim->requests().size(), 2u);

    const int percent = CtrlValue(Para1Panel, PARA1PANEL_SLIDEVideoTHD_A);
    const std::vector<TkPlotData> plots = Plots(MainPanel, PANEL_GRAPHVideoMaster);
    ASSERT_EQ(plots.size(), 3u);
    EXPECT_EQ(plots[2].plotStyle, VAL_THIN_LINE);
    EXPECT_EQ(plots[2].color, 0x008000);
    for (int i = 0; i < VideoPointCount; ++i) {
        const unsigned scaled = VideoBuffers[VIDEO_MASTER_PROFILE][i] * unsigned(percent) / 100u;
        EXPECT_EQ(ThresholdPreviews[SENSOR_MASTER][i], scaled) << i;
        EXPECT_EQ(plots[2].y[i], scaled) << i;
        EXPECT_EQ(plots[0].y[i], VideoBuffers[VIDEO_MASTER_PROFILE][i]) << i;
        EXPECT_EQ(plots[1].y[i], VideoBuffers[VIDEO_MASTER_CURVE][i]) << i;
    }
}

// ---- threshold curves ---------------------------------------------------------------------

TEST_F(VideoCycleTest, CurveReadRestoresStopFlagAndDrawsTheCurveOfTheChosenMode) {
    startWithSensor();
    makeDynamic(SENSOR_SLAVE, 60);
    for (int before : {0, 1, -1}) {
        SCOPED_TRACE(before);
        sim->clearRequests();
        StopFlag = before;
        EXPECT_EQ(ReadThresholdCurveSlave(), 0);
        EXPECT_EQ(StopFlag, before);
        EXPECT_EQ(sent(), (std::vector<Sent>{{9, 0, 3}, {9, 64, 3}}));
    }
    StopFlag = 1;
    const auto curve = sim->videoBuffer(3);
    EXPECT_TRUE(std::equal(curve.begin(), curve.end(), VideoBuffers[VIDEO_SLAVE_CURVE]));
    ExpectVideoGraph(MainPanel, PANEL_GRAPHVideoSlave, VideoBuffers[VIDEO_SLAVE_PROFILE],
                     VideoBuffers[VIDEO_SLAVE_CURVE]);

    // A silent sensor: the read gives up after its first block and leaves the curve alone.
    sim->injectFault(Fault(hxsim::FaultKind::NoAnswer), 1, 9);
    sim->clearRequests();
    VideoBuffers[VIDEO_SLAVE_CURVE][5] = 4321;
    ReadThresholdCurveSlave();
    EXPECT_EQ(sent(), (std::vector<Sent>{{9, 0, 3}}));
    EXPECT_EQ(VideoBuffers[VIDEO_SLAVE_CURVE][5], 4321);
    EXPECT_EQ(StopFlag, 1);
}

TEST_F(VideoCycleTest, GetReadsTheCurvesOfDynamicSensorsIntoTheirPreviews) {
    startWithSensor();
    makeDynamic(SENSOR_MASTER, 80);
    makeDynamic(SENSOR_SLAVE, 30);
    sim->clearRequests();
    click(MainPanel, PANEL_BTNGet);
    Pump(3.0 * 0.1 + 0.5);
    const std::vector<Sent> log = sent();
    const std::vector<Sent> tail = {{9, 0, 2}, {9, 64, 2}, {9, 0, 3}, {9, 64, 3}};
    ASSERT_GE(log.size(), 8u);
    EXPECT_EQ(std::vector<Sent>(log.end() - 4, log.end()), tail);
    for (SensorSide s : {SENSOR_MASTER, SENSOR_SLAVE}) {
        const auto curve = sim->videoBuffer(2 + s);
        EXPECT_TRUE(std::equal(curve.begin(), curve.end(), VideoBuffers[2 + s]));
        EXPECT_TRUE(std::equal(curve.begin(), curve.end(), ThresholdPreviews[s]));
    }
}

// SAVE AUTO THRESHOLD stores the slider's value in the sensor and shows the curve it now
// applies; while VIDEO runs it ends the cycle first, so that its acknowledge is seen.
TEST_F(VideoCycleTest, SaveAutoThresholdStoresTheValueAndReadsTheNewCurve) {
    startWithSensor();
    makeDynamic(SENSOR_MASTER, 75);
    SetConfirmPopupHook([](const char *, const char *) { return 1; });
    for (bool duringVideo : {false, true}) {
        SCOPED_TRACE(duringVideo);
        const int percent = duringVideo ? 35 : 55;
        // The ring's commit (on a focus change) sets the slider from the set: both agree.
        ParameterSet.PARA1.VideoThdAuto = static_cast<std::uint16_t>(percent);
        SetCtrlVal(Para1Panel, PARA1PANEL_SLIDEVideoTHD_A, percent);
        sim->clearRequests();
        g_status.clear();
        if (duringVideo) {
            whenRequests(1 + 3, [&] { click(Para1Panel, PARA1PANEL_CBTNSaveVideoThresholdA); });
            runCycle(MainPanel, PANEL_BTNVideo);
        } else {
            click(Para1Panel, PARA1PANEL_CBTNSaveVideoThresholdA);
            // The save, its pause and the curve read run from the commit: wait for the curve.
            const auto curveRead = [&] {
                const auto curve = sim->videoBuffer(2);
                return std::equal(curve.begin(), curve.end(), VideoBuffers[VIDEO_MASTER_CURVE]);
            };
            for (const double end = Timer() + 20.0; !curveRead() && Timer() < end;)
                Pump(0.05);
            Pump(0.1);
        }
        const std::vector<Sent> log = sent();
        const auto save = std::find(log.begin(), log.end(), Sent{13, std::uint16_t(percent), 0});
        ASSERT_NE(save, log.end()) << ::testing::PrintToString(log);
        EXPECT_EQ(std::vector<Sent>(save + 1, log.end()),
                  (std::vector<Sent>{{9, 0, 2}, {9, 64, 2}}));
        EXPECT_EQ(sim->parameterFrame(hxsim::Memory::Eeprom, 1)[2], percent);
        EXPECT_EQ(ParameterSet.PARA1.VideoThdAuto, percent);
        EXPECT_GT(shownAt(STATUS_MAIN, "Auto video-threshold saved in EEPROM!"), 0.0);
        const auto curve = sim->videoBuffer(2);
        EXPECT_TRUE(std::equal(curve.begin(), curve.end(), VideoBuffers[VIDEO_MASTER_CURVE]));
        EXPECT_EQ(StopFlag, 1);
        click(MainPanel, PANEL_BTNStop);
    }
    SetConfirmPopupHook(nullptr);
}

// The save and the slider's mouse-down end a running VIDEO cycle wherever its turn stands: an
// answer the cycle asked for (held back here) comes in before they write their own request, so
// it can neither spoil nor hide theirs, and the cycle ends without a time-out.
TEST_F(VideoCycleTest, SaveAndSliderTakeTheLineFromTheVideoCycleWhereverItWaits) {
    startWithSensor();
    makeDynamic(SENSOR_MASTER, 75);
    SetConfirmPopupHook([](const char *, const char *) { return 1; });
    QSlider *slider = qobject_cast<QSlider *>(widget(Para1Panel, PARA1PANEL_SLIDEVideoTHD_A));
    ASSERT_NE(slider, nullptr);
    DisplayPanel(Para1Panel);
    struct Moment {
        const char *name;
        std::uint16_t lateCommand;
        std::vector<Sent> cycle; // the cycle's requests up to the one whose answer is late
    };
    const Moment moments[] = {
        {"in a block read", 9, {{0, 0, 0}, {8, 0, 0}, {9, 0, 0}}},
        {"in the measurement wait",
         18,
         {{0, 0, 0}, {8, 0, 0}, {9, 0, 0}, {9, 64, 0}, {9, 0, 1}, {9, 64, 1}, {18, 0, 0}}},
    };
    for (const Moment &m : moments)
        for (bool save : {true, false}) {
            SCOPED_TRACE(std::string(m.name) + (save ? ", save" : ", slider"));
            sim->clearRequests();
            g_status.clear();
            sim->injectFault(Fault(hxsim::FaultKind::Late, 300), 1, m.lateCommand);
            whenRequests(m.cycle.size(), [&] {
                if (save) {
                    click(Para1Panel, PARA1PANEL_CBTNSaveVideoThresholdA);
                } else {
                    QTest::mousePress(slider, Qt::LeftButton);
                    QTest::mouseRelease(slider, Qt::LeftButton);
                }
            });
            runCycle(MainPanel, PANEL_BTNVideo);

            std::vector<Sent> expected = m.cycle;
            const std::vector<Sent> own =
                save ? std::vector<Sent>{{13, 75, 0}, {9, 0, 2}, {9, 64, 2}}
                     : std::vector<Sent>{{9, 0, 0}, {9, 64, 0}};
            expected.insert(expected.end(), own.begin(), own.end());
            EXPECT_EQ(sent(), expected);
            if (save) {
                EXPECT_GT(shownAt(STATUS_MAIN, "Auto video-threshold saved in EEPROM!"), 0.0);
                const auto curve = sim->videoBuffer(2);
                EXPECT_TRUE(
                    std::equal(curve.begin(), curve.end(), VideoBuffers[VIDEO_MASTER_CURVE]));
            }
            EXPECT_LT(shownAt(STATUS_MAIN, "Timeout RS232-Line!"), 0.0);
            EXPECT_EQ(LinkTimedOut, 0);
            EXPECT_EQ(StopFlag, 1);
            EXPECT_EQ(VideoCycleRunning(), 0);
            click(MainPanel, PANEL_BTNStop);
            Pump(0.4); // the late answer, should it still come, is no business of the next case
        }
    SetConfirmPopupHook(nullptr);
}

} // namespace
