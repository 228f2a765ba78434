// Real mouse and keyboard input on a shown panel, translated into callbacks.
#include "fixture.h"

#include <csignal>

#include <QAbstractSpinBox>
#include <QTimer>

#include <algorithm>

namespace {

using InputTest = PanelTest;

TEST_F(InputTest, ClickGivesLeftClickAtOnceAndCommitFromTheLoop) {
    QTest::mousePress(widget(TESTPANEL_BTNGo), Qt::LeftButton, {}, QPoint(5, 7));
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].event, EVENT_LEFT_CLICK);
    EXPECT_EQ(g_events[0].control, TESTPANEL_BTNGo);
    EXPECT_EQ(g_events[0].data1, 10 + 7); // y in the panel
    EXPECT_EQ(g_events[0].data2, 10 + 5); // x in the panel
    QTest::mouseRelease(widget(TESTPANEL_BTNGo), Qt::LeftButton, {}, QPoint(5, 7));
    EXPECT_EQ(g_events.size(), 1u); // the commit waits for the event loop
    settle();
    ASSERT_EQ(g_events.size(), 2u);
    EXPECT_EQ(g_events[1].event, EVENT_COMMIT);
    EXPECT_EQ(g_events[1].control, TESTPANEL_BTNGo);
}

TEST_F(InputTest, ClickIsDeliveredInsideAnotherCallbacksWait) {
    // GO runs a cycle that waits for STOP, as RUN does; STOP is clicked during the wait.
    static bool stopSeenInside = false;
    stopSeenInside = false;
    g_goCommitAction = [](int) {
        g_stopFlag = 0;
        const double deadline = Timer() + 5.0;
        while (g_stopFlag == 0 && Timer() < deadline)
            ProcessSystemEvents();
        stopSeenInside = g_stopFlag == 1;
    };
    QWidget *stop = widget(TESTPANEL_BTNStop);
    QTimer::singleShot(50, [stop] { QTest::mouseClick(stop, Qt::LeftButton); });
    QTest::mouseClick(widget(TESTPANEL_BTNGo), Qt::LeftButton);
    settle(0.1);
    EXPECT_TRUE(stopSeenInside);
    const auto stopClicks = eventsOf(TESTPANEL_BTNStop, EVENT_LEFT_CLICK);
    const auto stopCommits = eventsOf(TESTPANEL_BTNStop, EVENT_COMMIT);
    EXPECT_EQ(stopClicks.size(), 1u);
    EXPECT_EQ(stopCommits.size(), 1u);
}

TEST_F(InputTest, ReleaseDuringThePumpingMouseDownCallbackStillCommitsAfterIt) {
    // The mouse-down callback sends a frame and pumps events; a quick tap's release is
    // handled inside that pump. The commit must neither be lost nor overtake the callback.
    g_goLeftClickAction = [](int panel) {
        QTest::mouseRelease(tkControlWidget(panel, TESTPANEL_BTNGo), Qt::LeftButton);
        settle(0.05);
        g_events.push_back({panel, TESTPANEL_BTNGo, -1, 0, 0, 0}); // end of the mouse-down
    };
    QTest::mousePress(widget(TESTPANEL_BTNGo), Qt::LeftButton);
    settle();
    ASSERT_EQ(g_events.size(), 3u);
    EXPECT_EQ(g_events[0].event, EVENT_LEFT_CLICK);
    EXPECT_EQ(g_events[1].event, -1);
    EXPECT_EQ(g_events[2].event, EVENT_COMMIT);
}

TEST_F(InputTest, DimmedControlGivesNoEvents) {
    ASSERT_EQ(SetCtrlAttribute(panel, TESTPANEL_BTNGo, ATTR_DIMMED, 1), 0);
    QTest::mouseClick(widget(TESTPANEL_BTNGo), Qt::LeftButton);
    QTest::mouseClick(widget(TESTPANEL_BTNGo), Qt::RightButton);
    settle();
    EXPECT_TRUE(g_events.empty());
    ASSERT_EQ(SetCtrlAttribute(panel, TESTPANEL_BTNGo, ATTR_DIMMED, 0), 0);
    QTest::mouseClick(widget(TESTPANEL_BTNGo), Qt::LeftButton);
    settle();
    EXPECT_EQ(eventsOf(TESTPANEL_BTNGo, EVENT_COMMIT).size(), 1u);
}

} // namespace

namespace {

TEST_F(InputTest, KeyboardActivationCommitsToo) {
    QTest::keyClick(widget(TESTPANEL_BTNGo), Qt::Key_Space);
    settle();
    const auto keys = eventsOf(TESTPANEL_BTNGo, EVENT_KEYPRESS);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].data1, Qt::Key_Space);
    EXPECT_EQ(eventsOf(TESTPANEL_BTNGo, EVENT_COMMIT).size(), 1u);
}

TEST_F(InputTest, ToggleHasItsNewValueWhenTheCommitArrives) {
    QTest::mouseClick(widget(TESTPANEL_TOGGBTNMode), Qt::LeftButton);
    settle();
    ASSERT_EQ(g_events.size(), 3u);
    EXPECT_EQ(g_events[0].event, EVENT_LEFT_CLICK);
    EXPECT_EQ(g_events[0].value, 0);
    EXPECT_EQ(g_events[1].event, EVENT_VAL_CHANGED);
    EXPECT_EQ(g_events[2].event, EVENT_COMMIT);
    EXPECT_EQ(g_events[2].value, 1);
}

TEST_F(InputTest, RightClicksOnControlAndPanelBackground) {
    QTest::mouseClick(widget(TESTPANEL_BTNStop), Qt::RightButton, {}, QPoint(3, 4));
    settle();
    const auto right = eventsOf(TESTPANEL_BTNStop, EVENT_RIGHT_CLICK);
    ASSERT_EQ(right.size(), 1u);
    EXPECT_EQ(right[0].data1, 10 + 4);
    EXPECT_EQ(right[0].data2, 100 + 3);
    EXPECT_TRUE(eventsOf(TESTPANEL_BTNStop, EVENT_COMMIT).empty());

    g_events.clear();
    QTest::mouseDClick(window, Qt::RightButton, {}, QPoint(450, 50));
    settle();
    const auto dbl = eventsOf(0, EVENT_RIGHT_DOUBLE_CLICK);
    ASSERT_EQ(dbl.size(), 1u);
    EXPECT_EQ(dbl[0].data1, 50);
    EXPECT_EQ(dbl[0].data2, 450);
    // A click on a control is the control's, not the panel's.
    g_events.clear();
    QTest::mouseDClick(widget(TESTPANEL_TBOXLog), Qt::RightButton);
    settle();
    EXPECT_TRUE(eventsOf(0, EVENT_RIGHT_DOUBLE_CLICK).empty());
    EXPECT_EQ(eventsOf(TESTPANEL_TBOXLog, EVENT_RIGHT_DOUBLE_CLICK).size(), 1u);
}

TEST_F(InputTest, RingSelectionByTheOperatorChangesAndCommitsItsValue) {
    ASSERT_EQ(SetCtrlVal(panel, TESTPANEL_RINGChoice, 10), 0);
    QTest::keyClick(widget(TESTPANEL_RINGChoice), Qt::Key_Down);
    settle();
    const auto changed = eventsOf(TESTPANEL_RINGChoice, EVENT_VAL_CHANGED);
    const auto commits = eventsOf(TESTPANEL_RINGChoice, EVENT_COMMIT);
    ASSERT_EQ(changed.size(), 1u);
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0].value, 20);
}

TEST_F(InputTest, NumericCommitsWhenTheOperatorPressesEnter) {
    auto *spin = static_cast<QAbstractSpinBox *>(widget(TESTPANEL_NUMValue));
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, "2.5");
    settle();
    EXPECT_TRUE(eventsOf(TESTPANEL_NUMValue, EVENT_COMMIT).empty()); // still typing
    EXPECT_EQ(eventsOf(TESTPANEL_NUMValue, EVENT_KEYPRESS).size(), 3u);
    QTest::keyClick(spin, Qt::Key_Return);
    settle();
    EXPECT_EQ(eventsOf(TESTPANEL_NUMValue, EVENT_VAL_CHANGED).size(), 1u);
    ASSERT_EQ(eventsOf(TESTPANEL_NUMValue, EVENT_COMMIT).size(), 1u);
    double v = 0;
    ASSERT_EQ(GetCtrlVal(panel, TESTPANEL_NUMValue, &v), 0);
    EXPECT_DOUBLE_EQ(v, 2.5);
    // Enter again on the same value is a confirmation: it commits without a change.
    QTest::keyClick(spin, Qt::Key_Return);
    settle();
    EXPECT_EQ(eventsOf(TESTPANEL_NUMValue, EVENT_VAL_CHANGED).size(), 1u);
    EXPECT_EQ(eventsOf(TESTPANEL_NUMValue, EVENT_COMMIT).size(), 2u);
}

TEST_F(InputTest, IndicatorReportsClicksButTakesNoInput) {
    ASSERT_EQ(SetCtrlVal(panel, TESTPANEL_NDISPResult, 1.5), 0);
    auto *spin = static_cast<QAbstractSpinBox *>(widget(TESTPANEL_NDISPResult));
    QTest::mouseClick(spin, Qt::LeftButton);
    QTest::keyClick(spin, Qt::Key_Up);
    settle();
    EXPECT_EQ(eventsOf(TESTPANEL_NDISPResult, EVENT_LEFT_CLICK).size(), 1u);
    EXPECT_TRUE(eventsOf(TESTPANEL_NDISPResult, EVENT_VAL_CHANGED).empty());
    double v = 0;
    GetCtrlVal(panel, TESTPANEL_NDISPResult, &v);
    EXPECT_DOUBLE_EQ(v, 1.5);
}

TEST_F(InputTest, CloseGoesToThePanelCallbackAndTheWindowStays) {
    window->close();
    settle();
    EXPECT_EQ(eventsOf(0, EVENT_CLOSE).size(), 1u);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(InputTest, TerminationSignalClosesTheShownWindowOnce) {
    ASSERT_EQ(CloseWindowsOnTermination(), 0);
    ASSERT_EQ(raise(SIGTERM), 0); // the process survives: the handler only queues a close
    for (int i = 0; i < 100 && eventsOf(0, EVENT_CLOSE).empty(); ++i)
        settle();
    EXPECT_EQ(eventsOf(0, EVENT_CLOSE).size(), 1u);
    EXPECT_TRUE(window->isVisible()); // the application decides, as with the close button
    // The handler is gone after its first signal: the next SIGTERM would end the process.
    struct sigaction now {};
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST_F(InputTest, TimerTicksWhileEnabledAndNeverNestsIntoItself) {
    settle(0.1);
    EXPECT_TRUE(eventsOf(TESTPANEL_TIMERTick, EVENT_TIMER_TICK).empty()); // off in the form
    static int depth = 0, maxDepth = 0;
    depth = maxDepth = 0;
    g_tickAction = [](int) { // a tick that waits, like a recorder exchange
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        settle(0.05);
        --depth;
    };
    ASSERT_EQ(SetCtrlAttribute(panel, TESTPANEL_TIMERTick, ATTR_ENABLED, 1), 0);
    settle(0.4);
    ASSERT_EQ(SetCtrlAttribute(panel, TESTPANEL_TIMERTick, ATTR_ENABLED, 0), 0);
    const auto ticks = eventsOf(TESTPANEL_TIMERTick, EVENT_TIMER_TICK).size();
    EXPECT_GE(ticks, 2u);
    EXPECT_EQ(maxDepth, 1);
    settle(0.1);
    EXPECT_EQ(eventsOf(TESTPANEL_TIMERTick, EVENT_TIMER_TICK).size(), ticks);
}

int g_discardOn = 0; // the event on which the callback below discards its own panel

int discardOwnPanel(int panel, int, int event, void *, int, int) {
    if (event == g_discardOn) DiscardPanel(panel);
    return 0;
}

TEST_F(InputTest, CallbackMayDiscardItsOwnPanel) {
    for (int event : {EVENT_LEFT_CLICK, EVENT_COMMIT}) {
        g_discardOn = event;
        ASSERT_EQ(InstallCtrlCallback(panel, TESTPANEL_BTNGo, discardOwnPanel, nullptr), 0);
        QTest::mouseClick(widget(TESTPANEL_BTNGo), Qt::LeftButton);
        settle();
        EXPECT_EQ(DisplayPanel(panel), TK_ERR_BAD_PANEL) << "event " << event;
        panel = LoadPanel(0, TkTestPanelsFile, TESTPANEL); // the next round, and TearDown
        ASSERT_GT(panel, 0);
    }
}

} // namespace
