/*
 * Callbacks for the test forms append each event they receive to g_events, together with the
 * control's integer value at that moment. Afterwards they run the action a test stored in one of
 * the function pointers. eventsOf filters this log by control and event. Panel callbacks record
 * their events under control 0, and CC_BTNStop sets g_stopFlag on commit.
 */
#include "recorder.h"

#include "TkTestPanels.h"
#include "toolkit.h"

std::vector<Rec> g_events;
void (*g_goCommitAction)(int panel) = nullptr;
void (*g_goLeftClickAction)(int panel) = nullptr;
// Starts at 1, the same value that CC_BTNStop sets on commit.
int g_stopFlag = 1;
void (*g_tickAction)(int panel) = nullptr;

std::vector<Rec> eventsOf(int control, int event) {
    std::vector<Rec> out;
    for (const Rec &r : g_events)
        if (r.control == control && r.event == event) out.push_back(r);
    return out;
}

static void record(int panel, int control, int event, int d1, int d2) {
    int value = -1;
    // -1 is stored whenever GetCtrlVal fails, whatever it left in value; panel events (control 0)
    // are not read at all.
    if (control != 0 && GetCtrlVal(panel, control, &value) < 0) value = -1;
    g_events.push_back({panel, control, event, d1, d2, value});
}

int CC_Record(int panel, int control, int event, void *, int d1, int d2) {
    record(panel, control, event, d1, d2);
    // The tick action runs after recording, so the tick is already in g_events when the action
    // pumps events.
    if (event == EVENT_TIMER_TICK && g_tickAction) g_tickAction(panel);
    return 0;
}

int CC_BTNGo(int panel, int control, int event, void *, int d1, int d2) {
    record(panel, control, event, d1, d2);
    if (event == EVENT_COMMIT && g_goCommitAction) g_goCommitAction(panel);
    if (event == EVENT_LEFT_CLICK && g_goLeftClickAction) g_goLeftClickAction(panel);
    return 0;
}

int CC_BTNStop(int panel, int control, int event, void *, int d1, int d2) {
    record(panel, control, event, d1, d2);
    if (event == EVENT_COMMIT) g_stopFlag = 1;
    return 0;
}

int CC_TESTPANEL(int panel, int event, void *, int d1, int d2) {
    record(panel, 0, event, d1, d2);
    return 0;
}

int CC_Record_Panel(int panel, int event, void *, int d1, int d2) {
    record(panel, 0, event, d1, d2);
    return 0;
}
