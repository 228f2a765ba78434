// Stale marking of the live displays of both front ends.
#include "staledisplay.h"

#include "panels.h"
#include "toolkit.h"

namespace {

// The panel is held by pointer because the panel handles are variables read when greying, not
// constants; the table can stay constant while the handles are assigned.
struct LiveControl {
    const int *panel;
    int control;
    bool lamp; // switched off as well
};

// lamp is set only for the tolerance LEDs, which greying also switches off.
const LiveControl kLiveControls[] = {
    {&MainPanel, PANEL_NDISPmmValue, false},
    {&MainPanel, PANEL_NDISPpixValue, false},
    {&MainPanel, PANEL_NDISPmmMaster, false},
    {&MainPanel, PANEL_NDISPpixMaster, false},
    {&MainPanel, PANEL_NDISPmmSlave, false},
    {&MainPanel, PANEL_NDISPpixSlave, false},
    {&MainPanel, PANEL_NDISPmmMax, false},
    {&MainPanel, PANEL_NDISPmmMin, false},
    {&MainPanel, PANEL_GRAPHBarMaster, false},
    {&MainPanel, PANEL_GRAPHBarSlave, false},
    {&MainPanel, PANEL_CHARTHistory, false},
    {&TsdPanel, TSDPANEL_GRAPHBarMaster, false},
    {&TsdPanel, TSDPANEL_GRAPHBarSlave, false},
    {&TsdNumPanel, TSDNUMPANEL_NDISPmmValue, false},
    {&TsdNumPanel, TSDNUMPANEL_NDISPmmMax, false},
    {&TsdNumPanel, TSDNUMPANEL_NDISPmmMin, false},
    {&TsdNumPanel, TSDNUMPANEL_NDISPmmMaster, false},
    {&TsdNumPanel, TSDNUMPANEL_NDISPmmSlave, false},
    {&TsdNumPanel, TSDNUMPANEL_LEDTolAbove, true},
    {&TsdNumPanel, TSDNUMPANEL_LEDTolIn, true},
    {&TsdNumPanel, TSDNUMPANEL_LEDTolBelow, true},
    {&TsdValuePanel, TSDVALUEPANEL_NDISPmmMaster, false},
    {&TsdValuePanel, TSDVALUEPANEL_NDISPpixMaster, false},
    {&TsdValuePanel, TSDVALUEPANEL_NDISPmmSlave, false},
    {&TsdValuePanel, TSDVALUEPANEL_NDISPpixSlave, false},
    {&TsdValuePanel, TSDVALUEPANEL_NDISPmmValue, false},
    {&TsdValuePanel, TSDVALUEPANEL_NDISPpixValue, false},
    {&TsdGraphPanel, TSDGRAPHPANEL_CHARTHistory, false},
    {&TsdGraphPanel, TSDGRAPHPANEL_NDISPmmMax, false},
    {&TsdGraphPanel, TSDGRAPHPANEL_NDISPmmMin, false},
    {&TsdGraphPanel, TSDGRAPHPANEL_LEDTolAbove, true},
    {&TsdGraphPanel, TSDGRAPHPANEL_LEDTolIn, true},
    {&TsdGraphPanel, TSDGRAPHPANEL_LEDTolBelow, true},
};

// The flag makes both marking calls repeat-proof: repeated time-outs do not touch the controls
// again.
int g_stale = 0;

void greyAll(int grey) {
    for (const LiveControl &live : kLiveControls) {
        SetCtrlAttribute(*live.panel, live.control, ATTR_DIMMED, grey);
        // Lamps are switched off only on greying; ungreying leaves them off until something writes
        // them again.
        if (grey && live.lamp) SetCtrlVal(*live.panel, live.control, 0);
    }
}

} // namespace

// Only the first call after a fresh state greys.
void MarkLiveDisplaysStale() {
    if (g_stale) return;
    g_stale = 1;
    greyAll(1);
}

// Only a stale state is undone.
void MarkLiveDisplaysFresh() {
    if (!g_stale) return;
    g_stale = 0;
    greyAll(0);
}

int LiveDisplaysStale() {
    return g_stale;
}
