// Digit-wise editing on the numeric view: the step, UP and DOWN, the copies into the inputs the
// parameter send reads, and the send closing every editor.
#include "touchfixture.h"

#include "parameterset.h"
#include "sensoridentity.h"

#include <cmath>

using namespace touchtest;

namespace {

// Converts millimetres to whole micrometres, so that 2.503 mm compares as 2503 without floating
// noise.
long Um(double mm) {
    return std::lround(mm * 1000.0);
}

// The value display, its UP and DOWN buttons, and the six digit markers from 100 mm down to 1 µm.
struct EditorControls {
    int display, up, down;
    std::vector<int> markers;
};

const EditorControls kSetp = {TSDNUMPANEL_NDISPmmSetpoint,
                              TSDNUMPANEL_PICBTNsetpUP,
                              TSDNUMPANEL_PICBTNsetpDOWN,
                              {TSDNUMPANEL_DECO_100mm_Setp, TSDNUMPANEL_DECO_10mm_Setp,
                               TSDNUMPANEL_DECO_1mm_Setp, TSDNUMPANEL_DECO_100um_Setp,
                               TSDNUMPANEL_DECO_10um_Setp, TSDNUMPANEL_DECO_1um_Setp}};
const EditorControls kTolPlus = {TSDNUMPANEL_NDISPmmTolPlus,
                                 TSDNUMPANEL_PICBTNtolplusUP,
                                 TSDNUMPANEL_PICBTNtolplusDOWN,
                                 {TSDNUMPANEL_DECO_100mm_TolPlus, TSDNUMPANEL_DECO_10mm_TolPlus,
                                  TSDNUMPANEL_DECO_1mm_TolPlus, TSDNUMPANEL_DECO_100um_TolPlus,
                                  TSDNUMPANEL_DECO_10um_TolPlus, TSDNUMPANEL_DECO_1um_TolPlus}};
const EditorControls kTolMinus = {TSDNUMPANEL_NDISPmmTolMinus,
                                  TSDNUMPANEL_PICBTNtolminusUP,
                                  TSDNUMPANEL_PICBTNtolminusDOWN,
                                  {TSDNUMPANEL_DECO_100mm_TolMinus, TSDNUMPANEL_DECO_10mm_TolMinus,
                                   TSDNUMPANEL_DECO_1mm_TolMinus, TSDNUMPANEL_DECO_100um_TolMinus,
                                   TSDNUMPANEL_DECO_10um_TolMinus, TSDNUMPANEL_DECO_1um_TolMinus}};
const EditorControls kMVal = {TSDNUMPANEL_NDISPmmValue,
                              TSDNUMPANEL_PICBTNmvalueUP,
                              TSDNUMPANEL_PICBTNmvalueDOWN,
                              {TSDNUMPANEL_DECO_100mm_MVal, TSDNUMPANEL_DECO_10mm_MVal,
                               TSDNUMPANEL_DECO_1mm_MVal, TSDNUMPANEL_DECO_100um_MVal,
                               TSDNUMPANEL_DECO_10um_MVal, TSDNUMPANEL_DECO_1um_MVal}};

// Open means both buttons are undimmed and every marker is visible. EditorClosed requires the
// exact opposite, so a mixed state satisfies neither.
bool EditorOpen(const EditorControls &e) {
    bool open = !Dimmed(TsdNumPanel, e.up) && !Dimmed(TsdNumPanel, e.down);
    for (int marker : e.markers)
        open = open && Visible(TsdNumPanel, marker);
    return open;
}
bool EditorClosed(const EditorControls &e) {
    bool closed = Dimmed(TsdNumPanel, e.up) && Dimmed(TsdNumPanel, e.down);
    for (int marker : e.markers)
        closed = closed && !Visible(TsdNumPanel, marker);
    return closed;
}

class DigitsTest : public TouchTest {
  protected:
    // DigitScale and DigitStep are globals. SetUp checks the starting scale, and TearDown restores
    // both so that no test leaks a scale or step into the next.
    void SetUp() override {
        TouchTest::SetUp();
        startTouch();
        ASSERT_DOUBLE_EQ(DigitScale, 1.0);
    }
    void TearDown() override {
        DigitScale = 1.0;
        DigitStep = 0.001;
        TouchTest::TearDown();
    }
};

TEST_F(DigitsTest, EditorsStartClosedAndATapOnAValueOpensItsOwnAtTheSmallestStep) {
    for (const EditorControls *e : {&kSetp, &kTolPlus, &kTolMinus, &kMVal})
        EXPECT_TRUE(EditorClosed(*e));
    EXPECT_FALSE(Visible(TsdNumPanel, kMVal.up));
    // The step is preset to 10 to show that a tap on a closed value resets it to 0.001.
    DigitStep = 10.0;
    tap(TsdNumPanel, kTolMinus.display);
    EXPECT_DOUBLE_EQ(DigitStep, 0.001);
    EXPECT_TRUE(EditorOpen(kTolMinus));
    EXPECT_TRUE(EditorClosed(kSetp));
    EXPECT_TRUE(EditorClosed(kTolPlus));
}

TEST_F(DigitsTest, SetpointStepsByMicrometresAndByTheChosenDigitBelowZeroAndIsCopied) {
    SetCtrlVal(TsdNumPanel, kSetp.display, 2.5);
    tap(TsdNumPanel, kSetp.display);
    // 2.5 + 3 × 0.001 = 2.503 mm. The value is copied to the setpoint inputs on the parameter and
    // calibration panels.
    for (int i = 0; i < 3; ++i)
        tap(TsdNumPanel, kSetp.up);
    EXPECT_EQ(Um(Mm(TsdNumPanel, kSetp.display)), 2503);
    EXPECT_EQ(Um(Mm(TsdPara0Panel, TSDPARA0PANEL_NUMSetpoint)), 2503);
    EXPECT_EQ(Um(Mm(CalibPanel, CALIBPANEL_NUMSetpoint)), 2503);

    // The 10 mm marker sets the step to 10. One DOWN then gives 2.503 - 10 = -7.497 mm, so values
    // below zero are allowed.
    tap(TsdNumPanel, TSDNUMPANEL_DECO_10mm_Setp);
    EXPECT_DOUBLE_EQ(DigitStep, 10.0);
    tap(TsdNumPanel, kSetp.down);
    EXPECT_EQ(Um(Mm(TsdNumPanel, kSetp.display)), -7497);
    EXPECT_EQ(Um(Mm(TsdPara0Panel, TSDPARA0PANEL_NUMSetpoint)), -7497);
    EXPECT_EQ(Um(Mm(CalibPanel, CALIBPANEL_NUMSetpoint)), -7497);
}

TEST_F(DigitsTest, AThousandMicrometreStepsMakeExactlyOneMillimetre) {
    SetCtrlVal(TsdNumPanel, kTolPlus.display, 0.0);
    tap(TsdNumPanel, kTolPlus.display);
    for (int i = 0; i < 1000; ++i)
        CC_PICBTNtolplusUP(TsdNumPanel, kTolPlus.up, EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(Mm(TsdNumPanel, kTolPlus.display), 1.0);
    EXPECT_EQ(Mm(Para0Panel, PARA0PANEL_NUMToleranceUP), 1.0);
}

TEST_F(DigitsTest, ToleranceDownStopsAtZeroAndBothTolerancesAreCopiedToThePages) {
    SetCtrlVal(TsdNumPanel, kTolPlus.display, 0.005);
    SetCtrlVal(TsdNumPanel, kTolMinus.display, 0.2);
    tap(TsdNumPanel, kTolPlus.display);
    tap(TsdNumPanel, TSDNUMPANEL_DECO_1mm_TolPlus);
    // A 1 mm step down from 0.005 mm stops at 0 instead of going negative.
    tap(TsdNumPanel, kTolPlus.down);
    EXPECT_EQ(Mm(TsdNumPanel, kTolPlus.display), 0.0);
    EXPECT_EQ(Mm(TsdPara0Panel, TSDPARA0PANEL_NUMToleranceUP), 0.0);
    EXPECT_EQ(Mm(Para0Panel, PARA0PANEL_NUMToleranceUP), 0.0);

    tap(TsdNumPanel, kTolMinus.display); // the step is the micrometre again
    tap(TsdNumPanel, kTolMinus.up);
    // 0.2 + 0.001 mm = 201 µm.
    EXPECT_EQ(Um(Mm(TsdPara0Panel, TSDPARA0PANEL_NUMToleranceLO)), 201);
    EXPECT_EQ(Um(Mm(Para0Panel, PARA0PANEL_NUMToleranceLO)), 201);
    // No upper limit, and the other tolerance was not touched.
    tap(TsdNumPanel, TSDNUMPANEL_DECO_100mm_TolMinus);
    // Twenty steps of 100 mm add 2000 mm, giving 2000.201 mm = 2000201 µm.
    for (int i = 0; i < 20; ++i)
        tap(TsdNumPanel, kTolMinus.up);
    EXPECT_EQ(Um(Mm(Para0Panel, PARA0PANEL_NUMToleranceLO)), 2000201);
    EXPECT_EQ(Mm(Para0Panel, PARA0PANEL_NUMToleranceUP), 0.0);
}

struct MarkerCase {
    int marker;
    double scale, step;
};

TEST_F(DigitsTest, MarkersSetTheStepScaledByTheSensorFamily) {
    // The step is the marker's digit times DigitScale. The 1 µm marker at scale 10 gives 0.01, and
    // the 100 mm marker at scale 10 gives 1000.
    const MarkerCase cases[] = {
        {TSDNUMPANEL_DECO_100mm_Setp, 1.0, 100.0},  {TSDNUMPANEL_DECO_10mm_TolPlus, 1.0, 10.0},
        {TSDNUMPANEL_DECO_1mm_TolMinus, 1.0, 1.0},  {TSDNUMPANEL_DECO_100um_Setp, 1.0, 0.1},
        {TSDNUMPANEL_DECO_10um_Setp, 1.0, 0.01},    {TSDNUMPANEL_DECO_1um_Setp, 1.0, 0.001},
        {TSDNUMPANEL_DECO_1um_TolPlus, 10.0, 0.01}, {TSDNUMPANEL_DECO_100mm_Setp, 10.0, 1000.0},
    };
    // With 0 the editors are open, so every marker tap chooses a digit. With 1 they are closed, as
    // the comment below relies on.
    DimmTSD_AllDigits(0);
    for (const MarkerCase &c : cases) {
        DigitScale = c.scale;
        tap(TsdNumPanel, c.marker);
        EXPECT_DOUBLE_EQ(DigitStep, c.step) << "marker " << c.marker << " scale " << c.scale;
    }
    // With the coarser sensor a tap on a closed value starts at ten micrometres (on an open
    // one a tap chooses the digit under it).
    DigitScale = 10.0;
    DimmTSD_AllDigits(1);
    SetCtrlVal(TsdNumPanel, kTolMinus.display, 0.1);
    tap(TsdNumPanel, kTolMinus.display);
    tap(TsdNumPanel, kTolMinus.up);
    // At scale 10 the starting step is 10 µm: 0.1 + 0.01 = 0.110 mm = 110 µm.
    EXPECT_EQ(Um(Mm(Para0Panel, PARA0PANEL_NUMToleranceLO)), 110);
}

TEST_F(DigitsTest, MeasuredValueEditorStepsItsDisplayOnly) {
    // The measured-value editor, whose UP button is hidden until now, is opened here.
    DimmTSD_MVALDigits(0);
    EXPECT_TRUE(EditorOpen(kMVal));
    EXPECT_TRUE(Visible(TsdNumPanel, kMVal.up));
    SetCtrlVal(TsdNumPanel, kMVal.display, 1.0);
    const double setpoint = Mm(TsdPara0Panel, TSDPARA0PANEL_NUMSetpoint);
    tap(TsdNumPanel, TSDNUMPANEL_DECO_1mm_MVal);
    // 1.0 - 2 × 1 mm = -1.0 mm. The setpoint stays as it was, because this editor steps only its
    // own display.
    tap(TsdNumPanel, kMVal.down);
    tap(TsdNumPanel, kMVal.down);
    EXPECT_EQ(Um(Mm(TsdNumPanel, kMVal.display)), -1000);
    EXPECT_EQ(Mm(TsdPara0Panel, TSDPARA0PANEL_NUMSetpoint), setpoint);
}

TEST_F(DigitsTest, UpOrDownWhileRunRunsStopsTheCycleBeforeTheValueChanges) {
    tap(TsdNumPanel, kSetp.display);
    int stopAtMouseDown = 0;
    long shownBefore = 0, shownAtMouseDown = 0;
    // whenRequests(4, …) runs the lambda from inside the running cycle, so the press lands while
    // RUN is active.
    whenRequests(4, [&] {
        // The running cycle shows the sensor's setpoint; the step starts from what is shown.
        shownBefore = Um(Mm(TsdNumPanel, kSetp.display));
        QTest::mousePress(widget(TsdNumPanel, kSetp.up), Qt::LeftButton);
        // The stop is requested at mouse down, while the display still shows the old value.
        stopAtMouseDown = StopFlag;
        shownAtMouseDown = Um(Mm(TsdNumPanel, kSetp.display));
        QTest::mouseRelease(widget(TsdNumPanel, kSetp.up), Qt::LeftButton);
    });
    runCycle(TsdPanel, TSDPANEL_BTNRun); // ends by itself

    EXPECT_EQ(stopAtMouseDown, 1);
    EXPECT_EQ(shownAtMouseDown, shownBefore);
    // After the cycle has ended, the 1 µm step is applied to the displayed value and to the
    // parameter page.
    EXPECT_EQ(Um(Mm(TsdNumPanel, kSetp.display)), shownBefore + 1);
    EXPECT_EQ(Um(Mm(TsdPara0Panel, TSDPARA0PANEL_NUMSetpoint)), shownBefore + 1);
    EXPECT_FALSE(Dimmed(TsdPanel, TSDPANEL_BTNRun)); // a full stop: the row is back
    EXPECT_EQ(texts(STATUS_TSD).back(), CycleStoppedText);
}

TEST_F(DigitsTest, SendCarriesTheEditedValuesAndClosesEveryEditor) {
    SetCtrlVal(TsdNumPanel, kSetp.display, 4.0);
    tap(TsdNumPanel, kSetp.display);
    tap(TsdNumPanel, TSDNUMPANEL_DECO_100um_Setp);
    tap(TsdNumPanel, kSetp.down); // 3.9 mm
    SetCtrlVal(TsdNumPanel, kTolPlus.display, 0.05);
    tap(TsdNumPanel, kTolPlus.display);
    tap(TsdNumPanel, kTolPlus.up); // 0.051 mm
    // The measured-value editor is opened as well, so the send has all four editors to close.
    DimmTSD_MVALDigits(0);
    // The log is cleared so that it holds only the requests the send makes.
    sim->clearRequests();

    tap(TsdPanel, TSDPANEL_BTNSend);

    for (const EditorControls *e : {&kSetp, &kTolPlus, &kTolMinus, &kMVal})
        EXPECT_TRUE(EditorClosed(*e));
    EXPECT_FALSE(Visible(TsdNumPanel, kMVal.up));
    // 3.9 mm is stored as 3900 µm and 0.051 mm as 51 µm.
    EXPECT_EQ(ParameterSet.PARA0.umSetpoint, 3900u);
    EXPECT_EQ(ParameterSet.PARA0.umUpperTolerance, 51u);
    const auto log = sim->requests();
    ASSERT_EQ(log.size(), 3u);
    // The first request is command 1 with argument 0, carrying the PARA0 values.
    EXPECT_EQ(log[0].command, 1);
    EXPECT_EQ(log[0].argument, 0);
    EXPECT_EQ(log[0].data[9], 0);
    EXPECT_EQ(log[0].data[10], 51); // upper tolerance, high word first
    EXPECT_EQ(log[0].data[13], 0);
    EXPECT_EQ(log[0].data[14], 3900); // setpoint
}

} // namespace
