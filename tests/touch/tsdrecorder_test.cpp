// The touch-screen recorder against the simulated sensor: ticks with and without a running
// cycle, the file it writes, the time-out and the link after it, the sample cap, the interval
// and the questions before a file is replaced. The timer's ticks are given by calling its
// callback, so that a test does not wait whole seconds for them.
#include "recorderfixture.h"

#include "historychart.h"
#include "measurement.h"
#include "parameterset.h"
#include "sensoridentity.h"
#include "service.h"
#include "touch.h"
#include "tsdrecorder.h"

#include <algorithm>
#include <cstdio>
#include <regex>

using namespace rectest;

namespace {

std::string Line(int line) {
    std::string text;
    GetTextBoxLine(TsdRecorderPanel, TSDRECORDERPANEL_TBOXRecorder, line, &text);
    return text;
}

int TimerEnabled() {
    return CtrlInt(TsdRecorderPanel, TSDRECORDERPANEL_TIMER1interrupt, ATTR_ENABLED);
}

double TimerInterval() {
    double interval = 0.0;
    GetCtrlAttribute(TsdRecorderPanel, TSDRECORDERPANEL_TIMER1interrupt, ATTR_INTERVAL, &interval);
    return interval;
}

int IndicatorColour(int panel) {
    return CtrlInt(panel,
                   panel == TsdPanel ? int{TSDPANEL_TEXTRecIndicator}
                                     : int{TSDRECORDERPANEL_TEXTRecIndicator},
                   ATTR_TEXT_BGCOLOR);
}
void ExpectIndicators(int colour) {
    EXPECT_EQ(IndicatorColour(TsdPanel), colour);
    EXPECT_EQ(IndicatorColour(TsdRecorderPanel), colour);
    EXPECT_EQ(CtrlInt(TsdPanel, TSDPANEL_TEXTRecIndicator, ATTR_VISIBLE), 1);
    EXPECT_EQ(CtrlInt(TsdRecorderPanel, TSDRECORDERPANEL_TEXTRecIndicator, ATTR_VISIBLE), 1);
}

// The sensor's calibration and setpoint as the header shows them.
void KnownSensor() {
    Sensor.Calib[SENSOR_MASTER].ScaleFactor = 1024;
    Sensor.Calib[SENSOR_SLAVE].ScaleFactor = 2048;
    Sensor.Calib[SENSOR_MASTER].Range = 12000;
    Sensor.Calib[SENSOR_SLAVE].Range = 30000;
    ParameterSet.PARA0.MeasurementMode = 1;
    ParameterSet.PARA0.umSetpoint = 42000;
}

// The touch-screen header of a file written now: increment as given, never a sample count.
std::string Header(const std::string &file, const std::string &increment) {
    std::smatch m;
    const bool stamped = std::regex_search(
        file, m, std::regex("^Date:\t(\\d\\d-\\d\\d-\\d{4})\r\nTime:\t(\\d\\d:\\d\\d:\\d\\d)\r\n"));
    EXPECT_TRUE(stamped) << file.substr(0, 40);
    if (!stamped) return {};
    return HeaderFixture{m[1], m[2], increment, "", "42000", "1.0", "2.0", "12000", "30000"}
        .bytes();
}

std::vector<std::uint16_t> Commands(const hxsim::SensorSim &sim) {
    std::vector<std::uint16_t> out;
    for (const hxsim::RequestRecord &r : sim.requests())
        out.push_back(r.command);
    return out;
}

const char kFileFailure[] = "Data-Recorder error - cannot write the file!";

class TouchRecorderTest : public RecorderTest {
  protected:
    void SetUp() override {
        RecorderTest::SetUp();
        ResetTouchRecorder();
    }
    void TearDown() override {
        ResetTouchRecorder();
        RecorderTest::TearDown();
    }

    // The touch-screen front end against the simulator, the sensor holding HeldMeasurement,
    // the recorder view shown and its file in the home.
    void startTouchRecorder() {
        startWithSensor(true);
        ASSERT_EQ(TsdMode, 1);
        sim->holdMeasurement(HeldMeasurement());
        KnownSensor();
        HidePanel(TsdNumPanel);
        DisplayPanel(TsdRecorderPanel);
        path = home + "/touch.dat";
        RecorderFilePath = path;
        SetCtrlVal(TsdRecorderPanel, TSDRECORDERPANEL_TBOXRecFile, path);
    }

    // START pressed and released. The real timer is switched off again once it was seen
    // running: the test gives the ticks itself.
    void arm() {
        click(TsdRecorderPanel, TSDRECORDERPANEL_TBTN_TSDStartRecord);
        Pump(0.05);
        timerWasOn = TimerEnabled();
        SetCtrlAttribute(TsdRecorderPanel, TSDRECORDERPANEL_TIMER1interrupt, ATTR_ENABLED, 0);
    }
    void stop() {
        click(TsdRecorderPanel, TSDRECORDERPANEL_PICBTN_TSDStopRecord);
        Pump(0.2);
    }
    static void tick() {
        CC_TIMER1interrupt(TsdRecorderPanel, TSDRECORDERPANEL_TIMER1interrupt, EVENT_TIMER_TICK,
                           nullptr, 0, 0);
    }
    void outputToFile(bool on) {
        if (CtrlValue(TsdRecorderPanel, TSDRECORDERPANEL_RBToutfile) != (on ? 1 : 0))
            click(TsdRecorderPanel, TSDRECORDERPANEL_RBToutfile);
        Pump(0.05);
    }

    std::string path;
    int timerWasOn = 0;
};

TEST_F(TouchRecorderTest, TicksWithoutACycleWriteTheFileAndDrawUntilStop) {
    startTouchRecorder();
    arm();
    EXPECT_EQ(timerWasOn, 1);
    EXPECT_EQ(RecorderArmed, 1);
    EXPECT_EQ(RecorderToFile, 1);
    EXPECT_DOUBLE_EQ(TimerInterval(), 1.0);
    EXPECT_EQ(CtrlText(TsdPanel, TSDPANEL_TSDTEXTStatus), RecArmedStatus);
    EXPECT_TRUE(Dimmed(TsdRecorderPanel, TSDRECORDERPANEL_TBTN_TSDStartRecord));
    for (int control : {TSDRECORDERPANEL_NEDITRecTime, TSDRECORDERPANEL_RINGRecTimeAdd,
                        TSDRECORDERPANEL_PICBTNinctimeUP, TSDRECORDERPANEL_PICBTNinctimeDOWN,
                        TSDRECORDERPANEL_TSD_PICBTNrecfile, TSDRECORDERPANEL_RBToutfile})
        EXPECT_TRUE(Dimmed(TsdRecorderPanel, control)) << control;
    EXPECT_EQ(Line(3), std::string(RecStartDatePrefix) + DateStr());
    EXPECT_TRUE(std::regex_match(Line(4), std::regex("START-TIME: \\d\\d:\\d\\d:\\d\\d")));

    for (int i = 0; i < 3; ++i)
        tick();

    const std::string file = ReadFile(path);
    EXPECT_EQ(file, Header(file, "1.0") + Rows(3));
    ASSERT_EQ(sim->requests().size(), 3u);
    for (const hxsim::RequestRecord &r : sim->requests()) {
        EXPECT_EQ(r.command, RecorderSampleRequest);
        EXPECT_TRUE(std::all_of(r.data.begin(), r.data.end(), [](auto w) { return w == 0; }));
    }
    EXPECT_EQ(RecorderSampleCount, 3u);
    EXPECT_EQ(Line(0), RecActiveText);
    EXPECT_EQ(Line(1), RecWriteDataText);
    EXPECT_EQ(Line(2), "SAMPLES: 3");
    ExpectIndicators(RecorderIndicatorActive);
    // Newest time shown; the oldest of the last 100 stays empty until there are 100.
    EXPECT_TRUE(std::regex_match(CtrlText(TsdRecorderPanel, TSDRECORDERPANEL_TEXTRecTimeNewest),
                                 std::regex("\\d\\d:\\d\\d:\\d\\d")));
    EXPECT_EQ(CtrlText(TsdRecorderPanel, TSDRECORDERPANEL_TEXTRecTimeOldest), "");
    // The chart's newest sample is the held value, in mm, beside the setpoint.
    EXPECT_DOUBLE_EQ(RecHistoryBuffer[RecHistoryValues - RecHistoryTraces + 1], UmToMm(-7));
    EXPECT_DOUBLE_EQ(RecHistoryBuffer[RecHistoryValues - RecHistoryTraces], UmToMm(42000));

    stop();
    EXPECT_EQ(RecorderArmed, 0);
    EXPECT_EQ(TimerEnabled(), 0);
    EXPECT_EQ(Line(0), RecStoppedText);
    EXPECT_EQ(Line(1), "");
    EXPECT_EQ(Line(2), "SAMPLES: 3");
    EXPECT_EQ(CtrlInt(TsdPanel, TSDPANEL_TEXTRecIndicator, ATTR_VISIBLE), 0);
    EXPECT_EQ(CtrlInt(TsdRecorderPanel, TSDRECORDERPANEL_TEXTRecIndicator, ATTR_VISIBLE), 0);
    EXPECT_FALSE(Dimmed(TsdRecorderPanel, TSDRECORDERPANEL_TBTN_TSDStartRecord));
    EXPECT_EQ(CtrlValue(TsdRecorderPanel, TSDRECORDERPANEL_TBTN_TSDStartRecord), 0);
    EXPECT_FALSE(Dimmed(TsdRecorderPanel, TSDRECORDERPANEL_NEDITRecTime));
    EXPECT_EQ(CtrlText(TsdPanel, TSDPANEL_TSDTEXTStatus), RecStoppedStatus);
    // A tick already queued when the recorder stopped makes no exchange.
    tick();
    EXPECT_EQ(sim->requests().size(), 3u);
}

TEST_F(TouchRecorderTest, WithoutOutputFileOnlyTheChartAndCountersMove) {
    startTouchRecorder();
    outputToFile(false);
    EXPECT_EQ(CtrlText(TsdRecorderPanel, TSDRECORDERPANEL_TBOXRecFile), RecNoFileText);
    EXPECT_TRUE(Dimmed(TsdRecorderPanel, TSDRECORDERPANEL_TSD_PICBTNrecfile));
    EXPECT_TRUE(Dimmed(TsdRecorderPanel, TSDRECORDERPANEL_TBOXRecFile));
    RecHistoryBuffer[RecHistoryValues - RecHistoryTraces + 1] = 99.0; // until redrawn

    arm();
    EXPECT_EQ(RecorderArmed, 1);
    EXPECT_EQ(RecorderToFile, 0);
    tick();
    tick();

    EXPECT_FALSE(Exists(path));
    EXPECT_TRUE(g_popups.confirmCalls.empty());
    EXPECT_EQ(sim->requests().size(), 2u);
    EXPECT_EQ(Line(1), RecDataValidText);
    EXPECT_EQ(Line(2), "SAMPLES: 2");
    EXPECT_DOUBLE_EQ(RecHistoryBuffer[RecHistoryValues - RecHistoryTraces + 1], UmToMm(-7));
    EXPECT_FALSE(NewestRecorderSampleTime().empty());

    stop();
    outputToFile(true);
    EXPECT_EQ(CtrlText(TsdRecorderPanel, TSDRECORDERPANEL_TBOXRecFile), path);
    EXPECT_FALSE(Dimmed(TsdRecorderPanel, TSDRECORDERPANEL_TSD_PICBTNrecfile));
    EXPECT_FALSE(Dimmed(TsdRecorderPanel, TSDRECORDERPANEL_TBOXRecFile));
}

// While RUN runs, a tick makes no exchange of its own: the cycle slips one request 19 into its
// 8/18 alternation and hands the answer to the recorder.
TEST_F(TouchRecorderTest, TickDuringTheTouchCycleInterleavesOneSampleRequest) {
    startTouchRecorder();
    arm();
    bool ticked = false;
    whenRequests(4, [&] {
        ticked = true;
        tick();
    });
    whenCommands(
        [this] {
            const auto c = Commands(*sim);
            const auto at = std::find(c.begin(), c.end(), RecorderSampleRequest);
            return at != c.end() && c.end() - at >= 5;
        },
        [&] { click(TsdPanel, TSDPANEL_BTNStop); });
    runCycle(TsdPanel, TSDPANEL_BTNRun);

    ASSERT_TRUE(ticked);
    const std::vector<std::uint16_t> c = Commands(*sim);
    ASSERT_EQ(std::count(c.begin(), c.end(), RecorderSampleRequest), 1) << c.size();
    const auto at = std::find(c.begin(), c.end(), RecorderSampleRequest) - c.begin();
    ASSERT_GE(at, 4);
    for (long i = 0; i < static_cast<long>(c.size()); ++i) {
        if (i == at) continue;
        const std::uint16_t expected = i < at ? (i % 2 ? 18 : 8) : ((i - at - 1) % 2 ? 18 : 8);
        EXPECT_EQ(c[i], expected) << "request " << i;
    }
    EXPECT_EQ(RecorderAppendRequest, 0);
    EXPECT_EQ(RecorderSampleCount, 1u);
    const std::string file = ReadFile(path);
    EXPECT_EQ(file, Header(file, "1.0") + Rows(1));
    EXPECT_EQ(Line(0), RecActiveText);
    EXPECT_EQ(Line(1), RecDataValidText);
    EXPECT_EQ(Line(2), "SAMPLES: 1");
}

// A sample the tick asked a running cycle for is withdrawn by STOP, and an answer to it that
// still comes in is not recorded after the stop.
TEST_F(TouchRecorderTest, StopWithdrawsTheSampleAskedOfTheCycle) {
    startTouchRecorder();
    arm();
    int asked = -1;
    whenRequests(2, [&] {
        tick();
        asked = RecorderAppendRequest;
        // The recorder's stop, pressed while RUN goes on; then RUN's own STOP.
        CC_PICBTN_TSDStopRecord(TsdRecorderPanel, TSDRECORDERPANEL_PICBTN_TSDStopRecord,
                                EVENT_LEFT_CLICK, nullptr, 0, 0);
        CC_PICBTN_TSDStopRecord(TsdRecorderPanel, TSDRECORDERPANEL_PICBTN_TSDStopRecord,
                                EVENT_COMMIT, nullptr, 0, 0);
        whenRequests(6, [&] { click(TsdPanel, TSDPANEL_BTNStop); });
    });
    runCycle(TsdPanel, TSDPANEL_BTNRun);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(RecorderAppendRequest, 0);
    const std::vector<std::uint16_t> c = Commands(*sim);
    EXPECT_EQ(std::count(c.begin(), c.end(), RecorderSampleRequest), 0);
    TakeCycleRecorderSample();
    EXPECT_EQ(RecorderSampleCount, 0u);
    const std::string file = ReadFile(path);
    EXPECT_EQ(file, Header(file, "1.0"));
}

// An unanswered sample request: the wait sleeps out its 2 s and the indicators turn red. The
// next tick tries again (red and "TIMEOUT RS232" while nothing answers), the first answer
// makes them green again, and the receive notification is back so that RUN works.
TEST_F(TouchRecorderTest, TimeoutTurnsTheIndicatorsRedAndTheNextTickTriesAgain) {
    startTouchRecorder();
    outputToFile(false);
    arm();
    sim->injectFault(hxsim::Fault{hxsim::FaultKind::NoAnswer, 0}, 2, RecorderSampleRequest);
    const double cpu0 = CpuSeconds(), wall0 = Timer();
    tick();
    const double cpu = CpuSeconds() - cpu0, wall = Timer() - wall0;
    EXPECT_EQ(Line(1), RecTimeoutText);
    EXPECT_EQ(LinkTimedOut, 1);
    EXPECT_EQ(RecorderArmed, 1);
    ExpectIndicators(RecorderIndicatorAlarm);
    EXPECT_EQ(CtrlText(TsdPanel, TSDPANEL_TSDTEXTStatus), CycleTimeoutText);
    EXPECT_GE(wall, LinkTimeout);
    EXPECT_LT(cpu, 0.5 * wall) << "cpu " << cpu << " s in " << wall << " s";

    tick();
    EXPECT_EQ(sim->requests().size(), 2u) << "the tick after a time-out asks again";
    EXPECT_EQ(Line(1), RecTimeoutText);
    ExpectIndicators(RecorderIndicatorAlarm);
    EXPECT_EQ(RecorderSampleCount, 0u);

    tick();
    EXPECT_EQ(sim->requests().size(), 3u);
    EXPECT_EQ(Line(0), RecActiveText);
    EXPECT_EQ(Line(1), RecDataValidText);
    EXPECT_EQ(RecorderSampleCount, 1u);
    EXPECT_EQ(LinkTimedOut, 0);
    ExpectIndicators(RecorderIndicatorActive);

    sim->clearRequests();
    g_status.clear();
    whenRequests(6, [&] { click(TsdPanel, TSDPANEL_BTNStop); });
    runCycle(TsdPanel, TSDPANEL_BTNRun);
    EXPECT_GE(sim->requests().size(), 6u);
    EXPECT_LT(shownAt(STATUS_TSD, CycleTimeoutText), 0.0) << "RUN got its answers";
}

// A tick that cannot sample because another sequence has the line says so instead of going
// on as "RECORDER ACTIVE"; an end state a main-panel recording left behind is an idle line.
TEST_F(TouchRecorderTest, TickWhileVideoRunsSaysPausedAndAfterAMainRecordingSamples) {
    startTouchRecorder();
    outputToFile(false);
    arm();
    std::string line0, line1;
    whenRequests(4, [&] {
        tick();
        line0 = Line(0);
        line1 = Line(1);
        click(TsdPanel, TSDPANEL_BTNStop);
    });
    runCycle(TsdPanel, TSDPANEL_BTNVideo);
    EXPECT_EQ(line0, RecPausedText);
    EXPECT_EQ(line1, RecPausedVideo);
    EXPECT_EQ(RecorderSampleCount, 0u);

    StopFlag = 2; // what a completed main-panel recording leaves
    sim->clearRequests();
    tick();
    EXPECT_EQ(Commands(*sim), std::vector<std::uint16_t>{RecorderSampleRequest});
    EXPECT_EQ(Line(0), RecActiveText);
    EXPECT_EQ(RecorderSampleCount, 1u);
}

struct AnswerCase {
    const char *name;
    hxsim::FaultKind fault;
    const char *line1; // what the tick says
    int timedOut;      // LinkTimedOut after it
};

// Only the electronics' 36-byte answer to request 19 is a sample; anything else is skipped and
// only a missing answer counts as a time-out.
TEST_F(TouchRecorderTest, AnswersThatAreNoSampleAreSkipped) {
    startTouchRecorder();
    arm();
    const AnswerCase cases[] = {
        {"wrong response code", hxsim::FaultKind::WrongCode, RecNoDataText, 0},
        {"line noise", hxsim::FaultKind::Garbage, RecNoDataText, 0},
        {"short answer", hxsim::FaultKind::Partial, RecTimeoutText, 1},
    };
    for (const AnswerCase &c : cases) {
        SCOPED_TRACE(c.name);
        LinkTimedOut = 0;
        sim->injectFault(hxsim::Fault{c.fault, hxsim::defaultFaultArg(c.fault)}, 1,
                         RecorderSampleRequest);
        tick();
        EXPECT_EQ(Line(1), c.line1);
        EXPECT_EQ(LinkTimedOut, c.timedOut);
        EXPECT_EQ(RecorderSampleCount, 0u);
    }
    const std::string file = ReadFile(path);
    EXPECT_EQ(file, Header(file, "1.0"));
    LinkTimedOut = 0;
    tick();
    EXPECT_EQ(Line(1), RecWriteDataText);
    EXPECT_EQ(RecorderSampleCount, 1u);
}

// The timer control itself drives the recorder once it is armed.
TEST_F(TouchRecorderTest, ArmedTimerSamplesByItself) {
    startTouchRecorder();
    outputToFile(false);
    click(TsdRecorderPanel, TSDRECORDERPANEL_TBTN_TSDStartRecord);
    Pump(2.5);
    EXPECT_GE(RecorderSampleCount, 1u);
    EXPECT_GE(sim->requests().size(), 1u);
    stop();
    const std::size_t sent = sim->requests().size();
    Pump(1.5);
    EXPECT_EQ(sim->requests().size(), sent) << "the timer stopped with the recorder";
}

// The oldest of the last 100 sample times appears with the 100th sample.
TEST_F(TouchRecorderTest, OldestTimeAppearsWithTheHundredthSample) {
    startTouchRecorder();
    outputToFile(false);
    arm();
    for (int i = 0; i < 99; ++i)
        TakeCycleRecorderSample();
    EXPECT_EQ(CtrlText(TsdRecorderPanel, TSDRECORDERPANEL_TEXTRecTimeOldest), "");
    TakeCycleRecorderSample();
    EXPECT_EQ(RecorderSampleCount, 100u);
    EXPECT_EQ(Line(2), "SAMPLES: 100");
    EXPECT_TRUE(std::regex_match(CtrlText(TsdRecorderPanel, TSDRECORDERPANEL_TEXTRecTimeOldest),
                                 std::regex("\\d\\d:\\d\\d:\\d\\d")));
    EXPECT_EQ(OldestRecorderSampleTime(),
              CtrlText(TsdRecorderPanel, TSDRECORDERPANEL_TEXTRecTimeOldest));
}

// The sample that fills the series to 30000 ends the recording, and the view says the file is
// full; nothing is sampled, written or drawn after it.
TEST_F(TouchRecorderTest, SampleCapEndsTheRecordingWithAFullFile) {
    startTouchRecorder();
    arm();
    RecorderSampleCount = RecorderSampleCap - 1;
    tick();
    EXPECT_EQ(RecorderSampleCount, RecorderSampleCap);
    EXPECT_EQ(RecorderArmed, 0);
    EXPECT_EQ(TimerEnabled(), 0);
    EXPECT_EQ(Line(0), RecFullText);
    EXPECT_EQ(Line(1), RecFullDetail);
    EXPECT_EQ(Line(2), "SAMPLES: 30000");
    EXPECT_EQ(CtrlText(TsdPanel, TSDPANEL_TSDTEXTStatus), RecFullStatus);
    const std::string full = ReadFile(path);
    EXPECT_EQ(full, Header(full, "1.0") + Rows(1));

    RecHistoryBuffer[RecHistoryValues - RecHistoryTraces + 1] = 99.0; // would be redrawn
    tick();
    FramePayload[2] = 5; // a sample through the cycle's hand-over
    TakeCycleRecorderSample();
    EXPECT_EQ(sim->requests().size(), 1u);
    EXPECT_EQ(RecorderSampleCount, RecorderSampleCap);
    EXPECT_EQ(ReadFile(path), full);
    EXPECT_EQ(RecHistoryBuffer[RecHistoryValues - RecHistoryTraces + 1], 99.0);
}

struct IntervalCase {
    const char *name;
    double increment; // on the time-increment control before
    int added;        // seconds of the added interval
    int button;       // 0: START, else the increment button pressed
    double shown;     // the time-increment control after
    double interval;  // RecorderInterval and the timer after START (0: not checked)
};

TEST_F(TouchRecorderTest, IntervalAndIncrementButtonsKeepTheirBounds) {
    startTouchRecorder();
    outputToFile(false);
    // The form stops the control at 1 s; an increment below it must still not speed up the timer.
    SetCtrlAttribute(TsdRecorderPanel, TSDRECORDERPANEL_NEDITRecTime, ATTR_MIN_VALUE, 0.0);
    const int UP = TSDRECORDERPANEL_PICBTNinctimeUP, DOWN = TSDRECORDERPANEL_PICBTNinctimeDOWN;
    const IntervalCase cases[] = {
        {"sum below one second", 0.4, 0, 0, 1.0, 1.0},
        {"added interval", 2.0, 60, 0, 2.0, 62.0},
        {"up", 5.0, 0, UP, 6.0, 0},
        {"up at the top", 60.0, 0, UP, 60.0, 0},
        {"down", 5.0, 0, DOWN, 4.0, 0},
        {"down at the bottom", 1.0, 0, DOWN, 1.0, 0},
    };
    for (const IntervalCase &c : cases) {
        SCOPED_TRACE(c.name);
        SetCtrlVal(TsdRecorderPanel, TSDRECORDERPANEL_NEDITRecTime, c.increment);
        SetCtrlVal(TsdRecorderPanel, TSDRECORDERPANEL_RINGRecTimeAdd, c.added);
        if (c.button == 0) {
            arm();
            EXPECT_DOUBLE_EQ(RecorderInterval, c.interval);
            EXPECT_DOUBLE_EQ(TimerInterval(), c.interval);
            stop();
        } else {
            click(TsdRecorderPanel, c.button);
            Pump(0.05);
        }
        double shown = 0.0;
        GetCtrlVal(TsdRecorderPanel, TSDRECORDERPANEL_NEDITRecTime, &shown);
        EXPECT_DOUBLE_EQ(shown, c.shown);
    }
}

// START on an existing file asks first; no leaves the file alone and arms nothing, yes starts
// a fresh file. The file button replaces an agreed file and writes its header at once.
TEST_F(TouchRecorderTest, ExistingFileIsReplacedOnlyWhenTheOperatorAgrees) {
    startTouchRecorder();
    WriteFile(path, "an earlier series\r\n");
    g_popups.confirmAnswer = 0;
    arm();
    ASSERT_EQ(g_popups.confirmCalls.size(), 1u);
    EXPECT_EQ(g_popups.confirmCalls[0], "ATTENTION !|File already exist - overwrite ?");
    EXPECT_EQ(ReadFile(path), "an earlier series\r\n");
    EXPECT_EQ(RecorderArmed, 0);
    EXPECT_EQ(timerWasOn, 0);
    EXPECT_EQ(CtrlValue(TsdRecorderPanel, TSDRECORDERPANEL_TBTN_TSDStartRecord), 0);
    EXPECT_TRUE(Dimmed(TsdRecorderPanel, TSDRECORDERPANEL_NEDITRecTime)); // until STOP
    stop();

    g_popups.confirmAnswer = 1;
    arm();
    EXPECT_EQ(RecorderArmed, 1);
    tick();
    std::string file = ReadFile(path);
    EXPECT_EQ(file, Header(file, "1.0") + Rows(1));
    stop();

    // The file button on the same file: no keeps it, yes gives it a fresh header at once.
    for (int yes : {0, 1}) {
        SCOPED_TRACE(yes);
        g_popups.confirmCalls.clear();
        g_popups.filePath = path;
        g_popups.fileResult = VAL_EXISTING_FILE_SELECTED;
        g_popups.confirmAnswer = yes;
        click(TsdRecorderPanel, TSDRECORDERPANEL_TSD_PICBTNrecfile);
        Pump(0.05);
        ASSERT_EQ(g_popups.confirmCalls.size(), 1u);
        EXPECT_EQ(g_popups.confirmCalls[0], "ATTENTION!|Output-File already exist! - Overwrite ?");
        file = ReadFile(path);
        EXPECT_EQ(file, Header(file, "1.0") + (yes ? "" : Rows(1)));
        EXPECT_EQ(CtrlText(TsdRecorderPanel, TSDRECORDERPANEL_TBOXRecFile), path);
    }
}

void ExpectFileFailureShown() {
    EXPECT_EQ(RecorderArmed, 0);
    EXPECT_EQ(TimerEnabled(), 0);
    EXPECT_EQ(Line(0), "REC. ERROR-FILE!");
    EXPECT_EQ(CtrlText(TsdPanel, TSDPANEL_TSDTEXTStatus), kFileFailure);
    ExpectIndicators(RecorderIndicatorAlarm);
}

// A folder that is a plain file cannot take the recorder file, for root too.
TEST_F(TouchRecorderTest, FileThatCannotBeWrittenIsReportedAtStart) {
    startTouchRecorder();
    WriteFile(home + "/plain", "not a folder\n");
    RecorderFilePath = home + "/plain/touch.dat";
    arm();
    ExpectFileFailureShown();
    EXPECT_EQ(timerWasOn, 0);
    tick();
    EXPECT_TRUE(sim->requests().empty());
}

// The folder goes away mid-series (a pulled stick): the recording ends at the first line that
// cannot be written, the lines before stay whole, and later ticks make no exchange.
TEST_F(TouchRecorderTest, WriteFailureMidSeriesEndsTheRecordingAndKeepsTheLines) {
    startTouchRecorder();
    ASSERT_EQ(mkdir((home + "/stick").c_str(), 0755), 0);
    RecorderFilePath = home + "/stick/touch.dat";
    arm();
    tick();
    ASSERT_EQ(std::rename((home + "/stick").c_str(), (home + "/pulled").c_str()), 0);
    WriteFile(home + "/stick", "");
    tick();

    ExpectFileFailureShown();
    const std::string file = ReadFile(home + "/pulled/touch.dat");
    EXPECT_EQ(file, Header(file, "1.0") + Rows(1));
    tick();
    EXPECT_EQ(sim->requests().size(), 2u);
    stop();
    EXPECT_FALSE(Dimmed(TsdRecorderPanel, TSDRECORDERPANEL_TBTN_TSDStartRecord));
}

// EXIT ends a touch-screen recording as its stop button does: the series keeps the rows it
// has, and nothing lands in the file the main panel's dialog chooses afterwards.
TEST_F(TouchRecorderTest, ExitEndsTheRecordingAndItsFileStaysWhole) {
    startTouchRecorder();
    arm();
    tick();
    tick();
    click(TsdPanel, TSDPANEL_BTNexittouch);
    Pump(0.2);
    EXPECT_EQ(TsdMode, 0);
    EXPECT_EQ(RecorderArmed, 0);
    EXPECT_EQ(TimerEnabled(), 0);
    EXPECT_EQ(Line(0), RecStoppedText);
    EXPECT_EQ(Line(2), "SAMPLES: 2");
    EXPECT_EQ(CtrlInt(TsdPanel, TSDPANEL_TEXTRecIndicator, ATTR_VISIBLE), 0);
    EXPECT_EQ(CtrlValue(TsdRecorderPanel, TSDRECORDERPANEL_TBTN_TSDStartRecord), 0);

    const std::string other = home + "/main.dat";
    g_popups.filePath = other;
    g_popups.fileResult = VAL_NEW_FILE_SELECTED;
    DisplayPanel(RecorderPanel);
    click(RecorderPanel, RECORDERPANEL_PICBTNrecfile);
    Pump(0.05);
    ASSERT_EQ(RecorderFilePath, other);
    tick();
    Pump(1.5); // the real timer, had it been left on
    EXPECT_FALSE(Exists(other));
    const std::string file = ReadFile(path);
    EXPECT_EQ(file, Header(file, "1.0") + Rows(2));
}

struct GoneCase {
    const char *name;
    bool replace; // another file takes the name (else the file is only deleted)
    const char *status;
};

// The file deleted or replaced under a running series: the next row finds out, the recording
// ends naming the cause, and neither a new headless file nor the other file gets the row.
TEST_F(TouchRecorderTest, FileDeletedOrReplacedEndsTheRecordingNamingTheCause) {
    const GoneCase cases[] = {
        {"deleted", false, "Data-Recorder error - the file was deleted!"},
        {"replaced", true, "Data-Recorder error - the file was replaced by another file!"},
    };
    startTouchRecorder();
    for (const GoneCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(path.c_str());
        arm();
        tick();
        ASSERT_EQ(RecorderSampleCount, 1u);
        ASSERT_EQ(std::remove(path.c_str()), 0);
        if (c.replace) WriteFile(path, "another series\r\n");
        tick();
        EXPECT_EQ(RecorderArmed, 0);
        EXPECT_EQ(Line(0), "REC. ERROR-FILE!");
        EXPECT_EQ(CtrlText(TsdPanel, TSDPANEL_TSDTEXTStatus), c.status);
        EXPECT_EQ(RecorderSampleCount, 1u) << "the counter counts rows written";
        if (c.replace)
            EXPECT_EQ(ReadFile(path), "another series\r\n");
        else
            EXPECT_FALSE(Exists(path));
        stop();
    }
}

} // namespace

// The armed timer fires while RESET waits for a late acknowledge: the tick leaves that exchange
// alone instead of flushing the acknowledge away with a request of its own.
TEST_F(TouchRecorderTest, TickWaitsWhileAnotherRequestAwaitsItsAnswer) {
    startTouchRecorder();
    outputToFile(false);
    click(TsdRecorderPanel, TSDRECORDERPANEL_TBTN_TSDStartRecord); // the real 1 s timer runs
    Pump(0.05);
    sim->clearRequests();
    sim->injectFault(hxsim::Fault{hxsim::FaultKind::Late, 1500}, 1, ResetMaxMinRequest);
    const double start = Timer();
    ResetMaxMin();
    EXPECT_GE(Timer() - start, 1.2) << "the acknowledge came late, after a timer tick";
    EXPECT_EQ(StatusText, std::string(ResetMaxMinOkText));
    const auto requests = sim->requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().command, ResetMaxMinRequest);
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                            [](const auto &r) { return r.command == RecorderSampleRequest; }),
              0);
    Pump(1.2);
    EXPECT_GE(RecorderSampleCount, 1u) << "the next tick samples again";
    stop();
}
