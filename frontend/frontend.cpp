// Helpers every front-end routine shares: the dimming of the command buttons and the
// right-click help texts.
#include "frontend.h"
#include "panels.h"

#include "toolkit.h"

#include <vector>

namespace {
// Holds only what SetCommandButtonsDimmed last stored; the panels themselves are not read back.
int g_commandButtonsDimmed = 0;
int g_lineHeld = 0;
} // namespace

int CommandButtonsDimmed() {
    return g_commandButtonsDimmed;
}

void SetLineHeld(int held) {
    // Any non-zero value is stored as 1, so LineHeld answers only 0 or 1.
    g_lineHeld = held ? 1 : 0;
}

int LineHeld() {
    return g_lineHeld;
}

void SetCommandButtonsDimmed(int dimmed) {
    // Values above 1 become 1, e.g. 2 dims like 1; the same flag then goes to the five command
    // buttons of each front end.
    const int flag = dimmed > 1 ? 1 : dimmed;
    g_commandButtonsDimmed = flag;
    for (int control :
         {PANEL_BTNSend, PANEL_BTNGet, PANEL_BTNRun, PANEL_BTNVideo, PANEL_ButtonTeach})
        SetCtrlAttribute(MainPanel, control, ATTR_DIMMED, flag);
    for (int control : {TSDPANEL_BTNRun, TSDPANEL_BTNVideo, TSDPANEL_BTNSend, TSDPANEL_BTNGet,
                        TSDPANEL_ButtonTeach})
        SetCtrlAttribute(TsdPanel, control, ATTR_DIMMED, flag);
}

namespace {
bool g_collectingTooltips = false;
} // namespace

void CollectHelpTooltips(int panel) {
    std::vector<int> controls;
    // When the control ids cannot be listed, nothing is asked and no tooltip changes.
    if (GetPanelCtrlIds(panel, &controls) < 0) return;
    // While set, ToggleHelpText only stores each callback's text as the tooltip and returns, so no
    // help message moves or toggles.
    g_collectingTooltips = true;
    for (int control : controls)
        CallCtrlCallback(panel, control, EVENT_RIGHT_CLICK, 0, 0);
    // Cleared after the loop, so later real right-clicks toggle the help message again.
    g_collectingTooltips = false;
}

void ToggleHelpText(int helpPanel, int helpText, int ctrlPanel, int control, int gap, int rise,
                    const char *text) {
    if (g_collectingTooltips) {
        SetCtrlAttribute(ctrlPanel, control, ATTR_TOOLTIP_TEXT, text);
        return;
    }
    int top = 0, left = 0, height = 0, width = 0;
    GetCtrlBoundingRect(ctrlPanel, control, &top, &left, &height, &width);
    // A control on a page sits inside its page; the help message lives on the page's parent.
    if (ctrlPanel != helpPanel) {
        int pageTop = 0, pageLeft = 0;
        GetPanelAttribute(ctrlPanel, ATTR_PANEL_TOP, &pageTop);
        GetPanelAttribute(ctrlPanel, ATTR_PANEL_LEFT, &pageLeft);
        top += pageTop;
        left += pageLeft;
    }
    int visible = 0;
    // Visibility is read before the move so that it can be inverted: a shown message is hidden, a
    // hidden one shown, and the text is set in both cases.
    GetCtrlAttribute(helpPanel, helpText, ATTR_VISIBLE, &visible);
    SetCtrlAttribute(helpPanel, helpText, ATTR_LEFT, left + width + gap);
    SetCtrlAttribute(helpPanel, helpText, ATTR_TOP, top - rise);
    SetCtrlAttribute(helpPanel, helpText, ATTR_VISIBLE, visible ? 0 : 1);
    SetCtrlVal(helpPanel, helpText, text);
}
