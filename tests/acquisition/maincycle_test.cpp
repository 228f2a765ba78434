// The main panel's measurement cycle against the simulated sensor: the requests on the wire,
// the spinner, STOP inside the loop, both time-outs and a line that hangs up mid-run.
#include "cyclefixture.h"

#include "measurement.h"
#include "parameterset.h"
#include "serialport.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <atomic>
#include <sys/resource.h>

using namespace acqtest;

namespace {

const std::string kSpin1 = std::string(RequestTextPrefix) + "-->";
const std::string kSpin2 = std::string(RequestTextPrefix) + "<--";
const std::string kSpin3 = std::string(RequestTextPrefix) + "<-";
const std::string kSpin0 = std::string(RequestTextPrefix) + "->";

bool Dimmed(int panel, int control) {
    return CtrlInt(panel, control, ATTR_DIMMED) == 1;
}

class MainCycleTest : public CycleTest {};

TEST_F(MainCycleTest, AlternatesEightAndEighteenWithPara0AndTurnsTheSpinner) {
    startWithSensor();
    bool runDimmed = false, videoDimmed = false, recordDimmed = false, videoGraphShown = true;
    whenRequests(1 + 9, [&] {
        runDimmed = Dimmed(MainPanel, PANEL_BTNRun);
        videoDimmed = Dimmed(MainPanel, PANEL_BTNVideo);
        recordDimmed = Dimmed(RecorderPanel, RECORDERPANEL_CBTNStartRecord);
        videoGraphShown = CtrlInt(MainPanel, PANEL_GRAPHVideoMaster, ATTR_VISIBLE) == 1;
        click(MainPanel, PANEL_BTNStop);
    });
    runCycle(MainPanel, PANEL_BTNRun);

    EXPECT_TRUE(runDimmed && videoDimmed && recordDimmed);
    EXPECT_FALSE(videoGraphShown);

    const std::vector<hxsim::RequestRecord> log = sim->requests();
    ASSERT_GE(log.size(), 10u);
    EXPECT_EQ(log[0].command, 0); // the dummy frame of RUN's mouse-down
    std::array<std::uint16_t, 16> para0{};
    PackParameterFrame(0, para0);
    for (std::size_t i = 1; i < log.size(); ++i) {
        EXPECT_EQ(log[i].command, i % 2 ? 8 : 18) << "request " << i;
        for (std::size_t w = 0; w < log[i].data.size(); ++w) {
            // The first request carries what the dummy frame left: zero words.
            const std::uint16_t expected = i == 1 ? 0 : para0[w];
            EXPECT_EQ(log[i].data[w], expected) << "request " << i << " word " << w;
        }
    }

    const std::vector<std::string> shown = texts(STATUS_MAIN);
    const std::vector<std::string> start = {
        "Writing RS-232 dummy frame ok!", "Line Ok!", kSpin1, kSpin2, kSpin3, kSpin0, kSpin1};
    ASSERT_GE(shown.size(), start.size() + 1);
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 7), start);
    EXPECT_EQ(shown.back(), CycleStoppedText);

    // Both kinds of answer were decoded with their own request's layout.
    EXPECT_NE(MeasurementRecord.MA, 0);     // response 18 only
    EXPECT_NE(MeasurementRecord.MAPIX, 0u); // response 8 only
    EXPECT_EQ(StopFlag, 1);
    for (int control : {PANEL_BTNRun, PANEL_BTNVideo, PANEL_ButtonTeach, PANEL_BTNGet})
        EXPECT_FALSE(Dimmed(MainPanel, control)) << control;
    EXPECT_FALSE(Dimmed(RecorderPanel, RECORDERPANEL_CBTNStartRecord));
}

// A key on the focused STOP stops like a click but restores nothing; the outstanding answer
// is not waited for.
TEST_F(MainCycleTest, KeyOnStopWhileAnAnswerIsOutstandingEndsTheCycleAtOnce) {
    startWithSensor();
    sim->injectFault(hxsim::Fault{hxsim::FaultKind::NoAnswer, 0}, hxsim::Forever, 18);
    whenRequests(1 + 2, [&] {
        after(0.3, [] { QTest::keyClick(widget(MainPanel, PANEL_BTNStop), Qt::Key_A); });
    });
    runCycle(MainPanel, PANEL_BTNRun);

    EXPECT_EQ(commands(), (std::vector<std::uint16_t>{0, 8, 18}));
    EXPECT_LT(shownAt(STATUS_MAIN, CycleTimeoutText), 0.0);
    EXPECT_EQ(StopFlag, 1);
    EXPECT_FALSE(Dimmed(MainPanel, PANEL_BTNRun));
    EXPECT_TRUE(Dimmed(MainPanel, PANEL_BTNVideo));
}

TEST_F(MainCycleTest, NoAnswerToTheFirstRequestTimesOutAfterTheLinkTimeout) {
    startWithSensor();
    sim->injectFault(hxsim::Fault{hxsim::FaultKind::NoAnswer, 0}, hxsim::Forever);
    runCycle(MainPanel, PANEL_BTNRun);

    // The cycle ends on its first turn after the start exchange gave up, not at its own limit:
    // the start exchange leaves StopFlag 1 where the cycle's own time-out leaves -1.
    EXPECT_EQ(commands(), (std::vector<std::uint16_t>{0, 8}));
    const double sent = shownAt(STATUS_MAIN, "Line Ok!");
    const double timedOut = shownAt(STATUS_MAIN, CycleTimeoutText);
    ASSERT_GT(sent, 0.0);
    EXPECT_GE(timedOut - sent, LinkTimeout - 0.05);
    EXPECT_GT(shownAt(STATUS_TSD, CycleTimeoutText), 0.0);
    EXPECT_EQ(LinkTimedOut, 1);
    EXPECT_EQ(StopFlag, 1);
    EXPECT_FALSE(Dimmed(MainPanel, PANEL_BTNRun)); // RUN is usable again at once
    EXPECT_TRUE(Dimmed(MainPanel, PANEL_BTNVideo));
}

TEST_F(MainCycleTest, UnansweredLaterRequestEndsTheCycleAfterTheCycleLimitUntilStop) {
    startWithSensor();
    sim->injectFault(hxsim::Fault{hxsim::FaultKind::NoAnswer, 0}, hxsim::Forever, 18);
    runCycle(MainPanel, PANEL_BTNRun);

    EXPECT_EQ(commands(), (std::vector<std::uint16_t>{0, 8, 18}));
    const double sent = shownAt(STATUS_MAIN, kSpin1); // request 18
    const double timedOut = shownAt(STATUS_MAIN, CycleTimeoutText);
    ASSERT_GT(sent, 0.0);
    EXPECT_GE(timedOut - sent, CycleTimeout - 0.05);
    EXPECT_EQ(StopFlag, -1);
    EXPECT_FALSE(Dimmed(MainPanel, PANEL_BTNRun));
    EXPECT_TRUE(Dimmed(MainPanel, PANEL_BTNVideo));
    EXPECT_TRUE(Dimmed(RecorderPanel, RECORDERPANEL_CBTNStartRecord));

    click(MainPanel, PANEL_BTNStop);
    Pump(0.1);
    EXPECT_EQ(StopFlag, 1);
    EXPECT_FALSE(Dimmed(MainPanel, PANEL_BTNVideo));
    EXPECT_FALSE(Dimmed(RecorderPanel, RECORDERPANEL_CBTNStartRecord));
    EXPECT_EQ(CtrlText(MainPanel, PANEL_TEXTStatus), CycleStoppedText);
}

// An answer later than the link time-out but within the cycle's limit keeps the cycle going.
// It comes just past the link time-out: a busy machine's delays only make it later, so the
// room is left on the side of the cycle's limit.
TEST_F(MainCycleTest, LateAnswerWithinTheCycleLimitIsTaken) {
    startWithSensor();
    sim->injectFault(hxsim::Fault{hxsim::FaultKind::Late, 2300}, 1, 18);
    whenRequests(1 + 5, [&] { click(MainPanel, PANEL_BTNStop); });
    runCycle(MainPanel, PANEL_BTNRun);

    const std::vector<std::uint16_t> sent = commands();
    ASSERT_GE(sent.size(), 6u);
    EXPECT_EQ(std::vector<std::uint16_t>(sent.begin(), sent.begin() + 6),
              (std::vector<std::uint16_t>{0, 8, 18, 8, 18, 8}));
    EXPECT_LT(shownAt(STATUS_MAIN, CycleTimeoutText), 0.0);
    EXPECT_GT(shownAt(STATUS_MAIN, kSpin2) - shownAt(STATUS_MAIN, kSpin1), LinkTimeout);
}

std::atomic<int> g_hangUpReports{0};
QtMessageHandler g_previousHandler = nullptr;
void countHangUps(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (message.contains(QStringLiteral("hung up"))) ++g_hangUpReports;
    if (g_previousHandler) g_previousHandler(type, context, message);
}

double CpuSeconds() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
}

TEST_F(MainCycleTest, HangUpMidRunTimesOutOnceAndTheDeadLineCostsNothing) {
    startWithSensor();
    g_hangUpReports = 0;
    g_previousHandler = qInstallMessageHandler(countHangUps);
    whenRequests(1 + 4, [&] { sim->hangUp(); });
    runCycle(MainPanel, PANEL_BTNRun);

    // Not a bare time-out: the operator learns that the device is gone and what to do.
    EXPECT_EQ(CtrlText(MainPanel, PANEL_TEXTStatus), DeviceGoneText);
    EXPECT_EQ(StopFlag, -1);
    EXPECT_FALSE(Dimmed(MainPanel, PANEL_BTNRun));
    EXPECT_EQ(ComHungUp(ComPort), 1);

    // An idle program on a dead line sleeps.
    const double cpu0 = CpuSeconds();
    Pump(1.0);
    EXPECT_LT(CpuSeconds() - cpu0, 0.3);

    click(MainPanel, PANEL_BTNStop);
    Pump(0.1);
    EXPECT_FALSE(Dimmed(MainPanel, PANEL_BTNVideo));
    // RUN again on the dead line: the dummy frame fails, the first request times out.
    runCycle(MainPanel, PANEL_BTNRun);
    EXPECT_EQ(CtrlText(MainPanel, PANEL_TEXTStatus), DeviceGoneText);
    EXPECT_EQ(StopFlag, 1);
    EXPECT_EQ(g_hangUpReports.load(), 1);
    qInstallMessageHandler(g_previousHandler);
}

struct HelpCase {
    int button;
    const char *text;
};

TEST_F(MainCycleTest, RightClickTogglesTheHelpTextBesideRunAndStop) {
    mapPortToNothing();
    start();
    for (const HelpCase &c : {HelpCase{PANEL_BTNRun, RunHelpText}, {PANEL_BTNStop, StopHelpText}}) {
        int top = 0, left = 0, height = 0, width = 0;
        GetCtrlBoundingRect(MainPanel, c.button, &top, &left, &height, &width);
        click(MainPanel, c.button, Qt::RightButton);
        Pump(0.05);
        EXPECT_EQ(CtrlInt(MainPanel, PANEL_TEXTHelp, ATTR_VISIBLE), 1);
        EXPECT_EQ(CtrlText(MainPanel, PANEL_TEXTHelp), c.text);
        EXPECT_EQ(CtrlInt(MainPanel, PANEL_TEXTHelp, ATTR_LEFT), left + width + HelpGap);
        EXPECT_EQ(CtrlInt(MainPanel, PANEL_TEXTHelp, ATTR_TOP), top - HelpRise);
        click(MainPanel, c.button, Qt::RightButton);
        Pump(0.05);
        EXPECT_EQ(CtrlInt(MainPanel, PANEL_TEXTHelp, ATTR_VISIBLE), 0);
    }
    EXPECT_EQ(StopFlag, 1); // a right click starts and stops nothing
}

} // namespace

// SEND does not stop a running cycle: its frames go out between two measurement requests and
// the cycle goes on, on either front end.
TEST_F(MainCycleTest, SendWhileRunningLeavesTheCycleRunning) {
    struct Side {
        bool touchScreen;
        int *panel;
        int run, send;
    };
    const Side sides[] = {{false, &MainPanel, PANEL_BTNRun, PANEL_BTNSend},
                          {true, &TsdPanel, TSDPANEL_BTNRun, TSDPANEL_BTNSend}};
    for (const Side &s : sides) {
        SCOPED_TRACE(s.touchScreen ? "touch screen" : "main panel");
        if (started) ShutdownScope(), started = false;
        if (sim) sim->stop();
        startWithSensor(s.touchScreen);
        const int panel = *s.panel;
        whenRequests(3, [&] { click(panel, s.send); });
        // STOP once three measurement requests followed the three frames of SEND.
        const auto measuredAfterSend = [](const std::vector<std::uint16_t> &sent) {
            const auto firstSend = std::find(sent.begin(), sent.end(), 1);
            if (sent.end() - firstSend < 3) return 0L;
            return static_cast<long>(std::count_if(
                firstSend + 3, sent.end(), [](std::uint16_t c) { return c == 8 || c == 18; }));
        };
        whenCommands([&] { return measuredAfterSend(commands()) >= 3; }, [] { StopFlag = 1; });
        runCycle(panel, s.run);

        const std::vector<std::uint16_t> sent = commands();
        const auto firstSend = std::find(sent.begin(), sent.end(), 1);
        ASSERT_NE(firstSend, sent.end());
        ASSERT_GE(sent.end() - firstSend, 3);
        EXPECT_EQ(std::vector<std::uint16_t>(firstSend, firstSend + 3),
                  (std::vector<std::uint16_t>{1, 1, 1}));
        EXPECT_GE(measuredAfterSend(sent), 3) << "the cycle went on after SEND";
        EXPECT_LT(shownAt(STATUS_MAIN, CycleTimeoutText), 0.0);
        EXPECT_LT(shownAt(STATUS_TSD, CycleTimeoutText), 0.0);
    }
}

// GET from the keyboard has no mouse-down to stop the cycle; its commit does, so that no
// parameter answer is taken for a measurement.
TEST_F(MainCycleTest, GetFromTheKeyboardWhileRunningEndsTheCycleFirst) {
    startWithSensor();
    const std::uint16_t masterTeach = ParameterSet.PARA1.TeachValuePix;
    whenRequests(3, [] {
        QWidget *get = widget(MainPanel, PANEL_BTNGet);
        get->setFocus();
        QTest::keyClick(get, Qt::Key_Space);
    });
    runCycle(MainPanel, PANEL_BTNRun);
    Pump(0.5);

    const std::vector<std::uint16_t> sent = commands();
    const auto firstGet = std::find(sent.begin(), sent.end(), 2);
    ASSERT_NE(firstGet, sent.end());
    EXPECT_EQ(std::vector<std::uint16_t>(firstGet, sent.end()),
              (std::vector<std::uint16_t>{2, 2, 2}))
        << "nothing follows the three frames of GET";
    EXPECT_EQ(StopFlag, 1);
    EXPECT_EQ(ParameterSet.PARA1.TeachValuePix, masterTeach);
}
