// The program as a keyboard, a screen reader or a finger meets it: keys reach the callbacks of
// the real panels, the help texts are tooltips, the CONNECT popup takes the keyboard and Esc
// discards it, a tap on a digit chooses its step, the value says its tolerance state in words.
#include "shellfixture.h"

#include "acquisition.h"
#include "bargraph.h"
#include "measurement.h"
#include "parameterset.h"
#include "sensoridentity.h"
#include "touch.h"

#include "internal.h"

#include <QApplication>
#include <QTest>

#include <vector>

namespace {

using namespace shelltest;

struct Press {
    int panel, control, event;
};
std::vector<Press> g_presses;

int recordPress(int panel, int control, int event, void *, int, int) {
    g_presses.push_back({panel, control, event});
    return 0;
}

int commitsOf(int panel, int control) {
    int n = 0;
    for (const Press &p : g_presses)
        n += p.panel == panel && p.control == control && p.event == EVENT_COMMIT;
    return n;
}

std::string Tooltip(int panel, int control) {
    std::string text;
    GetCtrlAttribute(panel, control, ATTR_TOOLTIP_TEXT, &text);
    return text;
}

class OperatorTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        startSimulator();
        start();
        g_presses.clear();
    }
};

struct KeyedButton {
    int control;
    int tsdControl;
    Qt::Key key;
    const char *name;
};
const KeyedButton kKeyed[] = {
    {PANEL_BTNRun, TSDPANEL_BTNRun, Qt::Key_F5, "F5"},
    {PANEL_BTNStop, TSDPANEL_BTNStop, Qt::Key_F6, "F6"},
    {PANEL_BTNVideo, TSDPANEL_BTNVideo, Qt::Key_F7, "F7"},
    {PANEL_BTNSend, TSDPANEL_BTNSend, Qt::Key_F8, "F8"},
    {PANEL_BTNGet, TSDPANEL_BTNGet, Qt::Key_F9, "F9"},
};

TEST_F(OperatorTest, CommandKeysReachTheirCallbacksOnTheFrontEndInUseAndShowInTooltips) {
    QWidget *window = tkControlWidget(MainPanel, PANEL_BTNRun)->window();
    for (const KeyedButton &k : kKeyed) {
        InstallCtrlCallback(MainPanel, k.control, recordPress, nullptr);
        InstallCtrlCallback(TsdPanel, k.tsdControl, recordPress, nullptr);
        SetCtrlAttribute(MainPanel, k.control, ATTR_DIMMED, 0);
        SetCtrlAttribute(TsdPanel, k.tsdControl, ATTR_DIMMED, 0);
        const std::string key = std::string("Key: ") + k.name;
        // The right-click help stays, and is the tooltip with the key under it.
        const std::string tip = Tooltip(MainPanel, k.control);
        EXPECT_GT(tip.size(), key.size() + 10) << tip;
        EXPECT_EQ(tip.substr(tip.size() - key.size()), key);
        EXPECT_EQ(Tooltip(TsdPanel, k.tsdControl), key);
    }
    for (const KeyedButton &k : kKeyed) {
        QTest::keyClick(window, k.key);
        Pump(0.02);
        EXPECT_EQ(commitsOf(MainPanel, k.control), 1) << k.name;
    }
    // The touch-screen panel lies over the main panel: its buttons take the keys.
    DisplayPanel(TsdPanel);
    g_presses.clear();
    for (const KeyedButton &k : kKeyed) {
        QTest::keyClick(window, k.key);
        Pump(0.02);
        EXPECT_EQ(commitsOf(TsdPanel, k.tsdControl), 1) << k.name;
        EXPECT_EQ(commitsOf(MainPanel, k.control), 0) << k.name;
    }
}

TEST_F(OperatorTest, EnterPressesTheFocusedCommandButton) {
    InstallCtrlCallback(MainPanel, PANEL_BTNGet, recordPress, nullptr);
    SetCtrlAttribute(MainPanel, PANEL_BTNGet, ATTR_DIMMED, 0);
    SetActiveCtrl(MainPanel, PANEL_BTNGet);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    Pump(0.02);
    EXPECT_EQ(commitsOf(MainPanel, PANEL_BTNGet), 1);
}

TEST_F(OperatorTest, ConnectPopupTakesTheKeyboardAndEscDiscardsIt) {
    SetCtrlVal(MainPanel, PANEL_TOGGBTNConnect, 1);
    CallCtrlCallback(MainPanel, PANEL_TOGGBTNConnect, EVENT_COMMIT, 0, 0);
    Pump(0.02);
    ASSERT_EQ(PanelInt(ConnectPanel, ATTR_PANEL_VISIBLE), 1);
    EXPECT_EQ(GetActivePanel(), ConnectPanel);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    Pump(0.05);
    EXPECT_EQ(PanelInt(ConnectPanel, ATTR_PANEL_VISIBLE), 0);
    int toggle = 1;
    GetCtrlVal(MainPanel, PANEL_TOGGBTNConnect, &toggle);
    EXPECT_EQ(toggle, 0);
}

TEST_F(OperatorTest, HelpTextsOfThePagesAreTooltipsToo) {
    const std::string tip = Tooltip(Para0Panel, PARA0PANEL_NUMToleranceUP);
    EXPECT_GT(tip.size(), 10u) << tip;
    EXPECT_GT(Tooltip(MainPanel, PANEL_TOGGBTNConnect).size(), 10u);
    EXPECT_GT(Tooltip(ConnectPanel, CONNECTPANEL_CBTNTryToConnect).size(), 10u);
    // Collecting them toggled no help message.
    EXPECT_EQ(CtrlInt(MainPanel, PANEL_TEXTHelp, ATTR_VISIBLE), 0);
    EXPECT_EQ(CtrlInt(ConnectPanel, CONNECTPANEL_TEXTComHelp, ATTR_VISIBLE), 0);
}

TEST_F(OperatorTest, TapOnADigitChoosesItsStepAndMarksIt) {
    int top = 0, left = 0, height = 0, width = 0;
    GetCtrlBoundingRect(TsdNumPanel, TSDNUMPANEL_DECO_1mm_Setp, &top, &left, &height, &width);
    int valueTop = 0;
    GetCtrlBoundingRect(TsdNumPanel, TSDNUMPANEL_NDISPmmSetpoint, &valueTop, nullptr, nullptr,
                        nullptr);
    // The first tap opens the value at the smallest step, the next one on a digit chooses it.
    const int x = left + width / 2;
    CallCtrlCallback(TsdNumPanel, TSDNUMPANEL_NDISPmmSetpoint, EVENT_LEFT_CLICK, valueTop + 10, x);
    EXPECT_DOUBLE_EQ(DigitStep, DigitScale * 0.001);
    CallCtrlCallback(TsdNumPanel, TSDNUMPANEL_NDISPmmSetpoint, EVENT_LEFT_CLICK, valueTop + 10, x);
    EXPECT_DOUBLE_EQ(DigitStep, DigitScale * 1.0);
    const int chosen = CtrlInt(TsdNumPanel, TSDNUMPANEL_DECO_1mm_Setp, ATTR_FRAME_COLOR);
    EXPECT_NE(chosen, CtrlInt(TsdNumPanel, TSDNUMPANEL_DECO_10mm_Setp, ATTR_FRAME_COLOR));
    EXPECT_EQ(CtrlInt(TsdNumPanel, TSDNUMPANEL_DECO_1mm_TolPlus, ATTR_FRAME_COLOR), chosen);
    // Beside the digits: the step stays.
    CallCtrlCallback(TsdNumPanel, TSDNUMPANEL_NDISPmmSetpoint, EVENT_LEFT_CLICK, valueTop + 10, 2);
    EXPECT_DOUBLE_EQ(DigitStep, DigitScale * 1.0);
    // Another value opens at the smallest step, marked in every row.
    CallCtrlCallback(TsdNumPanel, TSDNUMPANEL_NDISPmmTolMinus, EVENT_LEFT_CLICK, 0, x);
    EXPECT_DOUBLE_EQ(DigitStep, DigitScale * 0.001);
    EXPECT_EQ(CtrlInt(TsdNumPanel, TSDNUMPANEL_DECO_1um_Setp, ATTR_FRAME_COLOR), chosen);
    // The markers show the step; they are no targets of their own.
    EXPECT_EQ(CtrlInt(TsdNumPanel, TSDNUMPANEL_DECO_1mm_Setp, ATTR_CTRL_MODE), VAL_INDICATOR);
}

TEST_F(OperatorTest, ValueSaysItsToleranceStateInWords) {
    struct Case {
        std::int32_t val;
        const char *words;
    };
    for (const Case &c : {Case{UpperLimit + 1, "> TOL+"}, Case{LowerLimit - 1, "< TOL\u2212"},
                          Case{(UpperLimit + LowerLimit) / 2, "IN TOL"}}) {
        MeasurementRecord.VAL = c.val;
        EXPECT_STREQ(ToleranceWords(JudgeTolerance(c.val)), c.words);
        ParameterSet.PARA0.AnalogOutMode = 0;
        PlotVideoBarGraph();
        std::string caption;
        GetCtrlAttribute(MainPanel, PANEL_NDISPmmValue, ATTR_LABEL_TEXT, &caption);
        EXPECT_EQ(caption, std::string("VALUE [mm]  ") + c.words);
    }
}

} // namespace
