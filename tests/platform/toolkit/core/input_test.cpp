// Real mouse and keyboard input on a shown panel, translated into callbacks.
#include "fixture.h"

#include <QTimer>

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
