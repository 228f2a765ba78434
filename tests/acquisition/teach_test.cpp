// TEACH and RESET against the simulated sensor, idle and nested inside a running measurement
// cycle, with an answering and with a silent sensor.
#include "cyclefixture.h"

#include "parameterset.h"
#include "service.h"
#include "teach.h"

#include <algorithm>
#include <array>

using namespace acqtest;

namespace {

// Both coordinates start at zero so the returned pair is defined even if the call writes neither,
// and callers can compare it with std::make_pair in a single EXPECT_EQ.
std::pair<double, double> Cursor(int panel, int graph, int cursor) {
    double x = 0, y = 0;
    GetGraphCursor(panel, graph, cursor, &x, &y);
    return {x, y};
}

// Adds helpers over CycleTest's request log (commands()) and the cursor positions of the bar
// graphs.
class TeachTest : public CycleTest {
  protected:
    // The requests from the first `command` on.
    std::vector<std::uint16_t> from(std::uint16_t command) const {
        const std::vector<std::uint16_t> all = commands();
        // If `command` was never sent, find yields end() and the result is empty rather than an
        // error; for a log {0, 6, 2, 11}, from(6) gives {6, 2, 11}.
        const auto first = std::find(all.begin(), all.end(), command);
        return std::vector<std::uint16_t>(first, all.end());
    }
    // Cursor 1 must sit at (teach pixel, TeachMarkUpper) and cursor 2 at the same x on
    // TeachMarkLower, on both graphs; the x values come from ParameterSet at call time, so call
    // this only after any read-back has updated PARA1 and PARA2.
    void expectTeachMarks(int panel, int masterGraph, int slaveGraph) {
        const double master = ParameterSet.PARA1.TeachValuePix;
        const double slave = ParameterSet.PARA2.TeachValuePix;
        EXPECT_EQ(Cursor(panel, masterGraph, 1), std::make_pair(master, TeachMarkUpper));
        EXPECT_EQ(Cursor(panel, masterGraph, 2), std::make_pair(master, TeachMarkLower));
        EXPECT_EQ(Cursor(panel, slaveGraph, 1), std::make_pair(slave, TeachMarkUpper));
        EXPECT_EQ(Cursor(panel, slaveGraph, 2), std::make_pair(slave, TeachMarkLower));
    }
};

TEST_F(TeachTest, TeachTakesThePresentEdgesReadsThemBackMarksThemAndResets) {
    // One pass for the main panel and one for the touch-screen panel; each pass starts its own
    // sensor and shuts everything down at its end, so the second pass starts fresh.
    for (bool touch : {false, true}) {
        SCOPED_TRACE(touch);
        startWithSensor(touch);
        const int panel = touch ? TsdPanel : MainPanel;
        const int line = touch ? STATUS_TSD : STATUS_MAIN;
        // Zero-initialised, then filled with frame 0 of the set the panels show; the teach
        // request's payload is compared against it word for word.
        std::array<std::uint16_t, 16> para0{};
        PackParameterFrame(0, para0); // the panels show the set: the teach request carries it
        click(panel, touch ? TSDPANEL_ButtonTeach : PANEL_ButtonTeach);
        Pump(0.2);

        // The run of 2 requests between the teach (6) and the reset (11) is the read-back that the
        // next checks depend on; a different count means the teach path changed.
        EXPECT_EQ(commands(), (std::vector<std::uint16_t>{0, 6, 2, 2, 2, 11}));
        // Index 1 is the 6 request, as the log checked just above proves.
        const hxsim::RequestRecord teach = sim->requests()[1];
        EXPECT_TRUE(std::equal(teach.data.begin(), teach.data.end(), para0.begin()));
        // The sensor's new teach pixels are the program's now.
        EXPECT_EQ(ParameterSet.PARA1.TeachValuePix, sim->parameterFrame(hxsim::Memory::Ram, 1)[3]);
        EXPECT_EQ(ParameterSet.PARA2.TeachValuePix, sim->parameterFrame(hxsim::Memory::Ram, 2)[3]);
        if (touch)
            expectTeachMarks(TsdPanel, TSDPANEL_GRAPHBarMaster, TSDPANEL_GRAPHBarSlave);
        else
            expectTeachMarks(MainPanel, PANEL_GRAPHBarMaster, PANEL_GRAPHBarSlave);
        const std::vector<std::string> shown = texts(line);
        ASSERT_FALSE(shown.empty());
        // Only the first and last messages are pinned; the teaching and reset messages may appear
        // anywhere in between.
        EXPECT_EQ(shown.front(), "Writing RS-232 dummy frame ok!");
        EXPECT_NE(std::find(shown.begin(), shown.end(), TeachingText), shown.end());
        EXPECT_NE(std::find(shown.begin(), shown.end(), ResetMaxMinOkText), shown.end());
        EXPECT_EQ(shown.back(), TeachedText);
        // StopFlag back at 1 means the program is idle again after the sequence.
        EXPECT_EQ(StopFlag, 1);
        ShutdownScope();
        // Cleared together with the manual ShutdownScope so the fixture's bookkeeping matches the
        // scope that was just shut down.
        started = false;
        sim->stop();
    }
}

TEST_F(TeachTest, TeachWithASilentSensorTimesOutMarksAnywayAndStillResets) {
    startWithSensor();
    // Forever makes every later request go unanswered, the dummy frame's answer having already
    // been taken during start-up.
    sim->injectFault(hxsim::Fault{hxsim::FaultKind::NoAnswer, 0}, hxsim::Forever);
    // Snapshot before the teach, so the check below can prove that no read-back changed the set.
    const hxsim::ParameterFrame ram1 = sim->parameterFrame(hxsim::Memory::Ram, 1);
    click(MainPanel, PANEL_ButtonTeach);
    Pump(0.2);

    // No 2 requests follow the silent teach, yet the reset (11) is still sent.
    EXPECT_EQ(commands(), (std::vector<std::uint16_t>{0, 6, 11}));
    const std::vector<std::string> main = texts(STATUS_MAIN);
    const std::vector<std::string> expected = {"Writing RS-232 dummy frame ok!",
                                               TeachingText,
                                               CycleTimeoutText,
                                               ResetMaxMinWaitText,
                                               "Timeout-RS-232...",
                                               "Timeout-RS-232..."};
    EXPECT_EQ(main, expected);
    EXPECT_EQ(texts(STATUS_TSD), std::vector<std::string>{CycleTimeoutText});
    const double asked = shownAt(STATUS_MAIN, TeachingText);
    // The time-out may not come sooner than the settle time plus one link time-out after the teach
    // message; 0.05 s of slack absorbs timer granularity.
    EXPECT_GE(shownAt(STATUS_MAIN, CycleTimeoutText) - asked, TeachSettleTime + LinkTimeout - 0.05);
    EXPECT_EQ(ParameterSet.PARA1.TeachValuePix, ram1[3]); // nothing was read back
    // The marks are drawn even without a read-back, from the unchanged set.
    expectTeachMarks(MainPanel, PANEL_GRAPHBarMaster, PANEL_GRAPHBarSlave);
    EXPECT_EQ(StopFlag, 1);
}

TEST_F(TeachTest, ResetAloneAsksOnceAndReports) {
    startWithSensor();
    click(MainPanel, PANEL_ButtonReset);
    Pump(0.2);
    // Without a teach, only the dummy frame and a single reset request go out.
    EXPECT_EQ(commands(), (std::vector<std::uint16_t>{0, 11}));
    EXPECT_EQ(texts(STATUS_MAIN),
              (std::vector<std::string>{"Writing RS-232 dummy frame ok!", ResetMaxMinWaitText,
                                        ResetMaxMinOkText}));
    EXPECT_EQ(StopFlag, 1);
    EXPECT_EQ(ResponseCode, 1);
}

// Pressed while RUN runs, TEACH and RESET run nested inside the cycle's wait; the cycle goes on
// afterwards — unless the teach found the line silent, which ends it.
TEST_F(TeachTest, TeachAndResetDuringRunLetTheCycleGoOnUnlessTheLineIsSilent) {
    struct Case {
        const char *name;
        int button;
        bool silentTeach;
        std::vector<std::uint16_t> service; // the service requests in the middle of the run
        bool goesOn;
    };
    const Case cases[] = {
        {"teach", PANEL_ButtonTeach, false, {6, 2, 2, 2, 11}, true},
        {"reset", PANEL_ButtonReset, false, {11}, true},
        {"silent teach", PANEL_ButtonTeach, true, {6, 11}, false},
    };
    // One sensor for all three cases; each case clears faults, the request log and the status
    // history before its run.
    startWithSensor();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sim->clearFaults();
        // One NoAnswer for command 6 only; the reset and the cycle's own requests stay answered.
        if (c.silentTeach) sim->injectFault(hxsim::Fault{hxsim::FaultKind::NoAnswer, 0}, 1, 6);
        sim->clearRequests();
        g_status.clear();
        std::size_t pressedAt = 0;
        // After five requests of the run the button is pressed; pressedAt records the log length
        // at that moment. The nested trigger waits for the service requests plus five more before
        // pressing STOP; c is copied into the callback because the callback runs later.
        whenRequests(1 + 4, [&, c] {
            // The mouse-down's dummy frame and the release's procedure, as a click gives them.
            pressedAt = sim->requests().size();
            click(MainPanel, c.button);
            whenRequests(pressedAt + c.service.size() + 1 + 4,
                         [&] { click(MainPanel, PANEL_BTNStop); });
        });
        runCycle(MainPanel, PANEL_BTNRun);

        const std::vector<std::uint16_t> all = commands();
        ASSERT_GT(all.size(), pressedAt + c.service.size())
            << pressedAt << " " << ::testing::PrintToString(all) << " "
            << ::testing::PrintToString(texts(STATUS_MAIN));
        // The dummy frame of the mouse-down, then the service requests.
        const auto service =
            std::find(all.begin() + static_cast<long>(pressedAt), all.end(), c.service.front());
        ASSERT_NE(service, all.end());
        EXPECT_EQ(
            std::vector<std::uint16_t>(service, service + static_cast<long>(c.service.size())),
            c.service);
        const std::vector<std::uint16_t> after(service + static_cast<long>(c.service.size()),
                                               all.end());
        if (c.goesOn) {
            EXPECT_GE(after.size(), 2u) << "the cycle went on";
            // After a nested service the cycle may send only its measurement requests 8 and 18.
            for (std::uint16_t command : after)
                EXPECT_TRUE(command == 8 || command == 18) << command;
            EXPECT_EQ(texts(STATUS_MAIN).back(), CycleStoppedText);
        } else {
            // A silent teach ends the cycle: nothing follows its 11.
            EXPECT_TRUE(after.empty());
            EXPECT_GT(shownAt(STATUS_MAIN, CycleTimeoutText), 0.0);
        }
        // Ends whatever is still running so the next case starts from idle.
        click(MainPanel, PANEL_BTNStop);
        Pump(0.1);
    }
}

struct HelpCase {
    int button;
    const char *text;
};

TEST_F(TeachTest, RightClickTogglesTheHelpTextsOfVideoTeachAndReset) {
    // No sensor is attached; the test exercises only the help texts.
    mapPortToNothing();
    start();
    for (int step = 0; step < 3; ++step) {
        const int button = std::array{PANEL_BTNVideo, PANEL_ButtonTeach, PANEL_ButtonReset}[step];
        int top = 0, left = 0, height = 0, width = 0;
        GetCtrlBoundingRect(MainPanel, button, &top, &left, &height, &width);
        // The help text goes 10 px right of the VIDEO and RESET buttons but 200 px left of TEACH;
        // it is 20 px above the first two buttons and 60 px above RESET.
        const int expectedLeft = std::array{left + width + 10, left - 200, left + width + 10}[step];
        const int expectedTop = std::array{top - 20, top - 20, top - 60}[step];
        // The first right-click shows the help text and the second hides it again.
        click(MainPanel, button, Qt::RightButton);
        Pump(0.05);
        EXPECT_EQ(CtrlInt(MainPanel, PANEL_TEXTHelp, ATTR_VISIBLE), 1);
        EXPECT_EQ(CtrlInt(MainPanel, PANEL_TEXTHelp, ATTR_LEFT), expectedLeft);
        EXPECT_EQ(CtrlInt(MainPanel, PANEL_TEXTHelp, ATTR_TOP), expectedTop);
        click(MainPanel, button, Qt::RightButton);
        Pump(0.05);
        EXPECT_EQ(CtrlInt(MainPanel, PANEL_TEXTHelp, ATTR_VISIBLE), 0);
    }
    // The text box still holds the text of the last help shown, RESET's.
    EXPECT_EQ(CtrlText(MainPanel, PANEL_TEXTHelp), ResetHelpText);
    // Right-clicks start nothing: the program stays idle.
    EXPECT_EQ(StopFlag, 1);
}

} // namespace
