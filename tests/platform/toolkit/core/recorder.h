// Callbacks of the test forms record every event they receive.
#pragma once

#include <vector>

struct Rec {
    int panel;
    int control; // 0 for panel events
    int event;
    int data1;
    int data2;
    int value; // the control's integer value when the event arrived, or -1
};

extern std::vector<Rec> g_events;
// Events of one kind for one control (control 0: panel events).
std::vector<Rec> eventsOf(int control, int event);
// What CC_BTNGo does on commit: a long wait like a measurement cycle, set by the test.
extern void (*g_goCommitAction)(int panel);
// What CC_BTNGo does on its mouse-down, e.g. send a frame and pump events.
extern void (*g_goLeftClickAction)(int panel);
extern int g_stopFlag;
// What CC_Record does after recording a timer tick (e.g. pump events like a recorder does).
extern void (*g_tickAction)(int panel);
