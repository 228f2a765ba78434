// The program started on the touch-screen front end against the simulated sensor, with what
// the touch-screen tests look at: which views are shown, which toggles are on, how the button
// row looks.
#pragma once

#include "cyclefixture.h"

#include "touch.h"

#include <QTest>

#include <vector>

namespace touchtest {

using namespace acqtest;

// Every view of the touch-screen panel.
inline const std::vector<int *> &AllViews() {
    static const std::vector<int *> views = {
        &TsdPara0Panel, &TsdPara1Panel, &TsdPara2Panel,    &TsdNumPanel,     &TsdGraphPanel,
        &TsdValuePanel, &TsdVideoPanel, &TsdRecorderPanel, &TsdConnectPanel, &OffsetPanel};
    return views;
}

// The mutually exclusive view toggles.
inline const std::vector<int> &ViewToggles() {
    static const std::vector<int> toggles = {TSDPANEL_TTOGG_Para0,    TSDPANEL_TTOGG_Para1,
                                             TSDPANEL_TTOGG_Para2,    TSDPANEL_TTOGG_Num,
                                             TSDPANEL_TTOGG_Graph,    TSDPANEL_TTOGG_Calibrate,
                                             TSDPANEL_TTOGG_Recorder, TSDPANEL_TTOGG_Connect};
    return toggles;
}

// The button row that the recorder view dims (the idle marker aside).
inline const std::vector<int> &ButtonRow() {
    static const std::vector<int> row = {
        TSDPANEL_BTNRun,      TSDPANEL_BTNStop,     TSDPANEL_BTNVideo,
        TSDPANEL_ButtonTeach, TSDPANEL_ButtonReset, TSDPANEL_BTNSend,
        TSDPANEL_BTNGet,      TSDPANEL_RBTRam,      TSDPANEL_RBTEeprom};
    return row;
}

inline bool Shown(int panel) {
    return PanelInt(panel, ATTR_PANEL_VISIBLE) == 1;
}
inline bool Dimmed(int panel, int control) {
    return CtrlInt(panel, control, ATTR_DIMMED) == 1;
}
inline bool Visible(int panel, int control) {
    return CtrlInt(panel, control, ATTR_VISIBLE) == 1;
}
inline int Colour(int panel, int control) {
    return CtrlInt(panel, control, ATTR_TEXT_BGCOLOR);
}
inline double Mm(int panel, int control) {
    double value = 0.0;
    GetCtrlVal(panel, control, &value);
    return value;
}

class TouchTest : public CycleTest {
  protected:
    void SetUp() override {
        CycleTest::SetUp();
        OffsetViewOpen = 0;
    }
    void startTouch() {
        startWithSensor(true);
        ASSERT_EQ(TsdMode, 1);
    }
    // A tap: mouse-down, release, and what the release posted.
    static void tap(int panel, int control) {
        click(panel, control);
        Pump(0.02);
    }
    // The views shown, in the order of AllViews.
    static std::vector<bool> shownViews() {
        std::vector<bool> out;
        for (int *view : AllViews())
            out.push_back(Shown(*view));
        return out;
    }
    static std::vector<int> toggleStates() {
        std::vector<int> out;
        for (int toggle : ViewToggles())
            out.push_back(CtrlValue(TsdPanel, toggle));
        return out;
    }
};

} // namespace touchtest
