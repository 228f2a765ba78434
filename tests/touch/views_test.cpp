// The view toggles of the touch-screen panel: which views each one shows and hides, the toggle
// states, the button row, and what they do to a running measurement or video cycle.
#include "touchfixture.h"

#include "bargraph.h"

#include "connect.h"
#include "video.h"

#include <algorithm>

using namespace touchtest;

namespace {

// One row of the view table, checked against the state that everythingOn leaves behind. The row
// holds the toggle to press and the views that must be shown, hidden or left shown. It also holds
// whether the button row ends dimmed, OffsetViewOpen before and after the press, and the status
// text expected afterwards.
struct ViewCase {
    const char *name;
    int toggle;
    // Panel handles are stored by address, so every check reads the handle's current value rather
    // than the value it had when the static table was first built.
    std::vector<int *> shows;
    std::vector<int *> hides;
    // Because everythingOn displays every view first, a view listed here passes only if the press
    // does not hide it.
    std::vector<int *> keeps; // shown before, still shown after
    // This applies to every ButtonRow control and to TEXTIdle; in this table only Recorder dims
    // the row.
    bool rowDimmed;
    // For example, Calibrate starts at 0 and must leave 1, Graph starts at 1 and keeps 1, and the
    // others turn 1 into 0.
    int offsetBefore, offsetAfter; // OffsetViewOpen
    const char *status;            // on TSDTEXTStatus afterwards, or null
};

// The table is a function-local static, built on the first call and shared by every later test.
const std::vector<ViewCase> &ViewCases() {
    static const std::vector<ViewCase> cases = {
        {"Para0",
         TSDPANEL_TTOGG_Para0,
         {&TsdPara0Panel},
         {&TsdPara1Panel, &TsdPara2Panel, &TsdNumPanel, &TsdValuePanel, &TsdGraphPanel,
          &TsdVideoPanel, &OffsetPanel, &TsdRecorderPanel, &TsdConnectPanel},
         {},
         false,
         1,
         0,
         nullptr},
        {"Para1",
         TSDPANEL_TTOGG_Para1,
         {&TsdPara1Panel},
         {&TsdPara0Panel, &TsdPara2Panel, &TsdNumPanel, &TsdValuePanel, &TsdGraphPanel,
          &TsdVideoPanel, &OffsetPanel, &TsdRecorderPanel, &TsdConnectPanel},
         {},
         false,
         1,
         0,
         nullptr},
        {"Para2",
         TSDPANEL_TTOGG_Para2,
         {&TsdPara2Panel},
         {&TsdPara0Panel, &TsdPara1Panel, &TsdNumPanel, &TsdValuePanel, &TsdGraphPanel,
          &OffsetPanel, &TsdRecorderPanel, &TsdConnectPanel},
         {&TsdVideoPanel},
         false,
         1,
         0,
         nullptr},
        {"Num",
         TSDPANEL_TTOGG_Num,
         {&TsdNumPanel},
         {&TsdGraphPanel, &TsdValuePanel, &TsdVideoPanel, &TsdPara0Panel, &TsdPara1Panel,
          &TsdPara2Panel, &OffsetPanel, &TsdRecorderPanel, &TsdConnectPanel},
         {},
         false,
         1,
         0,
         nullptr},
        {"Graph",
         TSDPANEL_TTOGG_Graph,
         {&TsdGraphPanel, &TsdValuePanel},
         {&TsdPara0Panel, &TsdPara1Panel, &TsdPara2Panel, &TsdNumPanel, &TsdVideoPanel,
          &OffsetPanel, &TsdRecorderPanel, &TsdConnectPanel},
         {},
         false,
         1,
         1,
         nullptr},
        {"Calibrate",
         TSDPANEL_TTOGG_Calibrate,
         {&OffsetPanel, &TsdValuePanel},
         {&TsdPara0Panel, &TsdPara1Panel, &TsdPara2Panel, &TsdNumPanel, &TsdVideoPanel,
          &TsdRecorderPanel, &TsdConnectPanel},
         {&TsdGraphPanel},
         false,
         0,
         1,
         nullptr},
        {"Recorder",
         TSDPANEL_TTOGG_Recorder,
         {&TsdRecorderPanel},
         {&TsdValuePanel, &TsdNumPanel, &TsdGraphPanel, &TsdPara0Panel, &TsdPara1Panel,
          &TsdPara2Panel, &TsdConnectPanel, &OffsetPanel},
         {&TsdVideoPanel},
         true,
         1,
         0,
         "Recorder not active!"},
    };
    return cases;
}

// Every test here calls startTouch() before it touches any panel.
class ViewTest : public TouchTest {
  protected:
    // Every view shown and every toggle on: whatever a toggle leaves alone is seen to stay.
    void everythingOn(const ViewCase &c) {
        for (int *view : AllViews())
            DisplayPanel(*view);
        for (int toggle : ViewToggles())
            SetCtrlVal(TsdPanel, toggle, 1);
        SetCtrlVal(TsdPanel, TSDPANEL_TTOGG_Keyboard, 1); // no event: nothing is started
        // Starting from the case's own value lets offsetAfter show exactly what the press changed.
        OffsetViewOpen = c.offsetBefore;
    }
    // Checks the whole outcome of one press; it runs twice per case, after the first press and
    // after the second.
    void expectTable(const ViewCase &c) {
        for (int *view : c.shows)
            EXPECT_TRUE(Shown(*view)) << "view " << *view;
        for (int *view : c.keeps)
            EXPECT_TRUE(Shown(*view)) << "view " << *view;
        for (int *view : c.hides)
            EXPECT_FALSE(Shown(*view)) << "view " << *view;
        // Exactly one view toggle stays on, the one pressed; everythingOn had switched them all
        // on, so this proves the press cleared the rest.
        for (int toggle : ViewToggles())
            EXPECT_EQ(CtrlValue(TsdPanel, toggle), toggle == c.toggle ? 1 : 0)
                << "toggle " << toggle;
        // The keyboard toggle is not a view toggle, so no view press may clear it.
        EXPECT_EQ(CtrlValue(TsdPanel, TSDPANEL_TTOGG_Keyboard), 1);
        for (int control : ButtonRow())
            EXPECT_EQ(Dimmed(TsdPanel, control), c.rowDimmed) << "control " << control;
        // TEXTIdle dims together with the row but stays visible, and Run keeps its idle colour
        // because no cycle runs here.
        EXPECT_EQ(Dimmed(TsdPanel, TSDPANEL_TEXTIdle), c.rowDimmed);
        EXPECT_TRUE(Visible(TsdPanel, TSDPANEL_TEXTIdle));
        EXPECT_EQ(Colour(TsdPanel, TSDPANEL_BTNRun), TsdIdleButtonColour);
        EXPECT_EQ(OffsetViewOpen, c.offsetAfter);
        // The ASSERT stops the test before back() is called on an empty list.
        if (c.status) {
            ASSERT_FALSE(texts(STATUS_TSD).empty());
            EXPECT_EQ(texts(STATUS_TSD).back(), c.status);
        }
    }
};

// The bars' strip has no room for a legend and a touch screen shows no tooltips: a tap on a bar
// says on the status line what its colours mean, in words that fit the line.
TEST_F(ViewTest, ATapOnABarSaysWhatItsColoursMean) {
    startTouch();
    // Both bars must give the same legend line.
    for (int bar : {TSDPANEL_GRAPHBarMaster, TSDPANEL_GRAPHBarSlave}) {
        // Writing an empty status first means that if the tap writes nothing, back() returns ""
        // and the check fails.
        ShowStatus(STATUS_TSD, "");
        tap(TsdPanel, bar);
        ASSERT_FALSE(texts(STATUS_TSD).empty());
        EXPECT_EQ(texts(STATUS_TSD).back(), BarLegendLine);
    }
    // The legend is measured in the status line's own font against its inner width, so text that
    // would be clipped fails the test.
    QWidget *line = widget(TsdPanel, TSDPANEL_TSDTEXTStatus);
    EXPECT_LE(line->fontMetrics().horizontalAdvance(QString::fromUtf8(BarLegendLine)),
              line->contentsRect().width());
}

TEST_F(ViewTest, EachToggleShowsItsViewsHidesTheOthersAndASecondPressChangesNothing) {
    startTouch();
    for (const ViewCase &c : ViewCases()) {
        SCOPED_TRACE(c.name);
        everythingOn(c);
        // everythingOn left this toggle at 1; setting it to 0 makes the tap a press that switches
        // it on.
        SetCtrlVal(TsdPanel, c.toggle, 0); // the press switches it on
        tap(TsdPanel, c.toggle);
        expectTable(c);

        // These are the views shown after the first press; the second press must change none of
        // them.
        const std::vector<bool> views = shownViews();
        tap(TsdPanel, c.toggle); // the press tries to switch it off
        EXPECT_EQ(shownViews(), views);
        expectTable(c);
    }
}

TEST_F(ViewTest, NumAndGraphGiveTheirValueDisplaysTheNeutralLookALastMeasurementLeft) {
    startTouch();
    // Paints the value displays and the tolerance LED as a finished run leaves them, before each
    // toggle is tested.
    const auto colourAsAfterARun = [] {
        SetCtrlAttribute(TsdNumPanel, TSDNUMPANEL_NDISPmmValue, ATTR_TEXT_BGCOLOR, 0xFF0000);
        SetCtrlVal(TsdNumPanel, TSDNUMPANEL_LEDTolAbove, 1);
        for (int display : {TSDVALUEPANEL_NDISPmmValue, TSDVALUEPANEL_NDISPpixValue})
            SetCtrlAttribute(TsdValuePanel, display, ATTR_TEXT_BGCOLOR, 0xFF0000);
    };
    colourAsAfterARun();
    tap(TsdPanel, TSDPANEL_TTOGG_Num);
    EXPECT_EQ(Colour(TsdNumPanel, TSDNUMPANEL_NDISPmmValue), TsdNumValueNeutralColour);
    EXPECT_EQ(CtrlValue(TsdNumPanel, TSDNUMPANEL_LEDTolAbove), 0);
    // Num resets only its own panel; the value strip belongs to Graph and keeps the run colour.
    EXPECT_EQ(Colour(TsdValuePanel, TSDVALUEPANEL_NDISPmmValue), 0xFF0000); // not its view

    colourAsAfterARun();
    tap(TsdPanel, TSDPANEL_TTOGG_Graph);
    for (int display : {TSDVALUEPANEL_NDISPmmValue, TSDVALUEPANEL_NDISPpixValue})
        EXPECT_EQ(Colour(TsdValuePanel, display), TsdStripValueNeutralColour);
    // In turn, Graph leaves the Num panel's display alone.
    EXPECT_EQ(Colour(TsdNumPanel, TSDNUMPANEL_NDISPmmValue), 0xFF0000);
}

TEST_F(ViewTest, RecorderViewSaysWhetherTheRecorderIsActive) {
    startTouch();
    // The status line reflects the record toggle at the moment of each press, even when Recorder
    // is already the current view.
    SetCtrlVal(TsdRecorderPanel, TSDRECORDERPANEL_TBTN_TSDStartRecord, 1);
    tap(TsdPanel, TSDPANEL_TTOGG_Recorder);
    EXPECT_EQ(texts(STATUS_TSD).back(), "Recorder active!");
    SetCtrlVal(TsdRecorderPanel, TSDRECORDERPANEL_TBTN_TSDStartRecord, 0);
    tap(TsdPanel, TSDPANEL_TTOGG_Recorder);
    EXPECT_EQ(texts(STATUS_TSD).back(), "Recorder not active!");
}

TEST_F(ViewTest, ConnectOpensItsPopupOverTheViewAndCannotBeSwitchedOffByAPress) {
    startTouch();
    tap(TsdPanel, TSDPANEL_TTOGG_Graph);
    // Forcing the offset flag on shows that opening Connect clears it.
    OffsetViewOpen = 1;
    tap(TsdPanel, TSDPANEL_TTOGG_Connect);
    EXPECT_TRUE(Shown(TsdConnectPanel));
    EXPECT_TRUE(Shown(TsdGraphPanel)); // the popup lies over the view, which stays
    EXPECT_EQ(CtrlValue(TsdPanel, TSDPANEL_TTOGG_Graph), 1);
    EXPECT_EQ(CtrlValue(TsdPanel, TSDPANEL_TTOGG_Connect), 1);
    EXPECT_EQ(OffsetViewOpen, 0);
    // DISCARD returns to what the popup showed when it opened; ACCEPT waits for a connection.
    EXPECT_EQ(SavedComPort, ComPort);
    EXPECT_TRUE(Dimmed(TsdConnectPanel, TSDCONNECTPANEL_CBTNAcceptComSetting));

    // The popup is closed by hand while the Connect toggle stays at 1, so the next tap is a press
    // that tries to switch it off.
    HidePanel(TsdConnectPanel);
    tap(TsdPanel, TSDPANEL_TTOGG_Connect);
    EXPECT_EQ(CtrlValue(TsdPanel, TSDPANEL_TTOGG_Connect), 1);
    EXPECT_FALSE(Shown(TsdConnectPanel)); // the press that tried to switch it off opens nothing
}

TEST_F(ViewTest, CloseButtonOfTheOffsetViewGoesBackToTheGraphView) {
    startTouch();
    tap(TsdPanel, TSDPANEL_TTOGG_Calibrate);
    ASSERT_TRUE(Shown(OffsetPanel));
    ASSERT_EQ(OffsetViewOpen, 1);
    // The video view is shown by hand to check that closing the offset view hides it as well.
    DisplayPanel(TsdVideoPanel);
    tap(OffsetPanel, OFFSETPANEL_PICBTN_CLOSE);
    EXPECT_FALSE(Shown(OffsetPanel));
    EXPECT_FALSE(Shown(TsdVideoPanel));
    EXPECT_TRUE(Shown(TsdGraphPanel));
    EXPECT_TRUE(Shown(TsdValuePanel));
    EXPECT_EQ(OffsetViewOpen, 0);
    EXPECT_EQ(CtrlValue(TsdPanel, TSDPANEL_TTOGG_Graph), 1);
    EXPECT_EQ(CtrlValue(TsdPanel, TSDPANEL_TTOGG_Calibrate), 0);
}

// ---- with a cycle running ------------------------------------------------------------------

struct RowLook {
    // The defaults are the reverse of the look a running cycle must have, though LookAtRow
    // overwrites every field.
    bool run = false, video = false, service = false, stop = true, teach = true;
    int runColour = 0;
    bool idleVisible = true;
};

// Takes a snapshot of the button row, read right after a view switch while the cycle runs.
RowLook LookAtRow() {
    RowLook look;
    look.run = Dimmed(TsdPanel, TSDPANEL_BTNRun);
    look.video = Dimmed(TsdPanel, TSDPANEL_BTNVideo);
    look.service = Dimmed(TsdPanel, TsdCycleDimmedServiceButton);
    look.stop = Dimmed(TsdPanel, TSDPANEL_BTNStop);
    look.teach = Dimmed(TsdPanel, TSDPANEL_ButtonTeach);
    look.runColour = Colour(TsdPanel, TSDPANEL_BTNRun);
    look.idleVisible = Visible(TsdPanel, TSDPANEL_TEXTIdle);
    return look;
}

TEST_F(ViewTest, AMeasurementCycleRunsOnAcrossViewChangesWithRunVideoAndGetDimmed) {
    startTouch();
    // The views are switched in this order, one switch every four requests.
    const int toggles[] = {TSDPANEL_TTOGG_Graph, TSDPANEL_TTOGG_Para1, TSDPANEL_TTOGG_Calibrate,
                           TSDPANEL_TTOGG_Num};
    std::vector<RowLook> looks;
    std::vector<std::size_t> requestsAtSwitch;
    std::vector<bool> viewShown;
    std::size_t next = 0;
    // Each step taps the next toggle, records the row and whether that toggle is on, and then
    // schedules itself four requests later. Once all four toggles are done, it clicks Stop
    // instead. For example, the first switch comes at request 4 and the second at about request 8.
    std::function<void()> step = [&] {
        if (next == std::size(toggles)) {
            click(TsdPanel, TSDPANEL_BTNStop);
            return;
        }
        const int toggle = toggles[next++];
        tap(TsdPanel, toggle);
        looks.push_back(LookAtRow());
        viewShown.push_back(CtrlValue(TsdPanel, toggle) == 1);
        requestsAtSwitch.push_back(sim->requests().size());
        const std::size_t wanted = sim->requests().size() + 4;
        // The count is taken after the tap, so requests sent during the switch do not shorten the
        // gap.
        whenRequests(wanted, step);
    };
    // The first switch waits for four requests, so the cycle is surely running when it comes.
    whenRequests(4, step);
    runCycle(TsdPanel, TSDPANEL_BTNRun);

    // One look per toggle means all four switches happened before the cycle ended.
    ASSERT_EQ(looks.size(), std::size(toggles));
    for (std::size_t i = 0; i < looks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(looks[i].run);
        EXPECT_TRUE(looks[i].video);
        EXPECT_TRUE(looks[i].service);
        EXPECT_FALSE(looks[i].stop);
        EXPECT_FALSE(looks[i].teach);
        EXPECT_EQ(looks[i].runColour, TsdRunningColour);
        EXPECT_TRUE(viewShown[i]);
    }
    // The cycle went on after every switch: the last switch came with requests still to follow.
    EXPECT_GE(sim->requests().size(), requestsAtSwitch.back() + 4);
    // The flag is set by the Stop click that followed the last step.
    EXPECT_EQ(StopFlag, 1);
}

TEST_F(ViewTest, RecorderViewEndsARunningCycleAndDimsTheRow) {
    startTouch();
    // Switching to Recorder is the only thing that ends this cycle; nothing presses Stop.
    whenRequests(4, [&] { tap(TsdPanel, TSDPANEL_TTOGG_Recorder); });
    runCycle(TsdPanel, TSDPANEL_BTNRun); // ends by itself

    EXPECT_EQ(StopFlag, 1);
    EXPECT_TRUE(Shown(TsdRecorderPanel));
    EXPECT_FALSE(Shown(TsdNumPanel));
    for (int control : ButtonRow())
        EXPECT_TRUE(Dimmed(TsdPanel, control)) << "control " << control;
    EXPECT_EQ(Colour(TsdPanel, TSDPANEL_BTNRun), TsdIdleButtonColour);

    // Another view gives the row back.
    tap(TsdPanel, TSDPANEL_TTOGG_Num);
    for (int control : ButtonRow())
        EXPECT_FALSE(Dimmed(TsdPanel, control)) << "control " << control;
}

TEST_F(ViewTest, ConnectViewEndsARunningCycleWithAFullStop) {
    startTouch();
    // Connect is pressed four requests into the cycle.
    whenRequests(4, [&] { tap(TsdPanel, TSDPANEL_TTOGG_Connect); });
    runCycle(TsdPanel, TSDPANEL_BTNRun);

    EXPECT_EQ(StopFlag, 1);
    EXPECT_TRUE(Shown(TsdConnectPanel));
    // Unlike Recorder, Connect leaves Run undimmed and in its idle colour, with the stopped text
    // on the status line, the same as a normal stop.
    EXPECT_FALSE(Dimmed(TsdPanel, TSDPANEL_BTNRun));
    EXPECT_EQ(Colour(TsdPanel, TSDPANEL_BTNRun), TsdIdleButtonColour);
    EXPECT_TRUE(Visible(TsdPanel, TSDPANEL_TEXTIdle));
    EXPECT_EQ(texts(STATUS_TSD).back(), CycleStoppedText);
}

TEST_F(ViewTest, LeavingTheVideoViewStopsTheVideoCycleAndRestoresTheRow) {
    startTouch();
    // The tap waits until the video cycle has really started and at least six requests have gone
    // out, so the switch interrupts a running video cycle.
    whenCommands([&] { return VideoCycleRunning() && sim->requests().size() >= 6; },
                 [&] { tap(TsdPanel, TSDPANEL_TTOGG_Num); });
    runCycle(TsdPanel, TSDPANEL_BTNVideo); // ends by itself

    EXPECT_EQ(VideoCycleRunning(), 0);
    EXPECT_EQ(StopFlag, 1);
    // Leaving the video view also disarms video, not just the cycle.
    EXPECT_EQ(VideoArmed, 0);
    EXPECT_TRUE(Shown(TsdNumPanel));
    EXPECT_FALSE(Shown(TsdVideoPanel));
    EXPECT_EQ(CtrlValue(TsdPanel, TSDPANEL_TTOGG_Num), 1);
    for (int control : ButtonRow())
        EXPECT_FALSE(Dimmed(TsdPanel, control)) << "control " << control;
    // The Video button, which was coloured while the cycle ran, goes back to the idle colour.
    EXPECT_EQ(Colour(TsdPanel, TSDPANEL_BTNVideo), TsdIdleButtonColour);
    EXPECT_TRUE(Visible(TsdPanel, TSDPANEL_TEXTIdle));
}

} // namespace
