// The main panel's front-end switch and the exit of the touch-screen panel.
#include "touchfixture.h"

using namespace touchtest;

namespace {

class FrontSwitchTest : public TouchTest {};

TEST_F(FrontSwitchTest, SwitchingOnWhileRunRunsOnTheMainPanelEndsTheCycleAndShowsTheNumView) {
    startWithSensor(false);
    ASSERT_EQ(TsdMode, 0);
    ASSERT_FALSE(Shown(TsdPanel));
    whenRequests(4, [&] { tap(MainPanel, PANEL_TOGGBTNtouchpanel); });
    runCycle(MainPanel, PANEL_BTNRun); // ends by itself

    EXPECT_EQ(TsdMode, 1);
    EXPECT_EQ(StopFlag, 1);
    EXPECT_TRUE(Shown(TsdPanel));
    EXPECT_TRUE(Shown(TsdNumPanel));
    EXPECT_EQ(Colour(TsdPanel, TSDPANEL_BTNRun), TsdIdleButtonColour);
    EXPECT_TRUE(Visible(TsdPanel, TSDPANEL_TEXTIdle));
    EXPECT_FALSE(Dimmed(TsdPanel, TSDPANEL_BTNRun));
    EXPECT_EQ(texts(STATUS_TSD).back(), CycleStoppedText);

    // And off again: the main panel is the front end, its buttons restored.
    tap(MainPanel, PANEL_TOGGBTNtouchpanel);
    EXPECT_EQ(TsdMode, 0);
    EXPECT_FALSE(Shown(TsdPanel));
    EXPECT_FALSE(Dimmed(MainPanel, PANEL_BTNVideo));
    EXPECT_EQ(texts(STATUS_MAIN).back(), CycleStoppedText);
}

TEST_F(FrontSwitchTest, ExitWhileRunRunsStopsOnTheMouseDownAndHidesThePanelOnRelease) {
    startTouch();
    tap(TsdPanel, TSDPANEL_TTOGG_Calibrate); // the offset view is open when the exit comes
    SetCtrlVal(MainPanel, PANEL_TOGGBTNtouchpanel, 1);
    int stopAtMouseDown = 0;
    bool shownAtMouseDown = false;
    whenRequests(4, [&] {
        QTest::mousePress(widget(TsdPanel, TSDPANEL_BTNexittouch), Qt::LeftButton);
        stopAtMouseDown = StopFlag;
        shownAtMouseDown = Shown(TsdPanel);
        QTest::mouseRelease(widget(TsdPanel, TSDPANEL_BTNexittouch), Qt::LeftButton);
    });
    runCycle(TsdPanel, TSDPANEL_BTNRun); // ends by itself

    EXPECT_EQ(stopAtMouseDown, 1);
    EXPECT_TRUE(shownAtMouseDown);
    EXPECT_EQ(TsdMode, 0);
    EXPECT_EQ(StopFlag, 1);
    EXPECT_FALSE(Shown(TsdPanel));
    EXPECT_EQ(CtrlValue(MainPanel, PANEL_TOGGBTNtouchpanel), 0);
    for (int *view : AllViews())
        EXPECT_FALSE(Shown(*view)) << "view " << *view;
    for (int toggle : ViewToggles())
        EXPECT_EQ(CtrlValue(TsdPanel, toggle), toggle == TSDPANEL_TTOGG_Num ? 1 : 0)
            << "toggle " << toggle;
    EXPECT_EQ(OffsetViewOpen, 0);
    EXPECT_EQ(Colour(TsdPanel, TSDPANEL_BTNRun), TsdIdleButtonColour);
    EXPECT_TRUE(Visible(TsdPanel, TSDPANEL_TEXTIdle));

    // The next opening shows the numeric view alone, not the offset view left over it.
    tap(MainPanel, PANEL_TOGGBTNtouchpanel);
    EXPECT_EQ(TsdMode, 1);
    for (int *view : AllViews())
        EXPECT_EQ(Shown(*view), view == &TsdNumPanel) << "view " << *view;
}

} // namespace
