// The on-screen keyboard toggle of the touch-screen panel.
//
// The keyboard is an outside program, started by name through PATH, directly and without a
// shell. Only the process this toggle started is ever ended: switching the toggle off ends it,
// and so does the end of the program.
#include "touch.h"

#include "com232.h"
#include "panels.h"
#include "toolkit.h"
#include "utility.h"

#include <string>

namespace {

int g_keyboard = 0; // handle of the keyboard process we started; 0: none

bool keyboardRuns() {
    return g_keyboard != 0 && ExecutableHasTerminated(g_keyboard) == 0;
}

void startKeyboard() {
    // Still up from an earlier switch-on (the exit button leaves it running): no second one.
    if (keyboardRuns()) return;
    g_keyboard = 0;
    int handle = 0;
    if (LaunchExecutableEx(KeyboardProgram, 1, &handle) == 0) {
        g_keyboard = handle;
        return;
    }
    // A toggle that stayed on would tell the operator a keyboard is coming.
    SetCtrlVal(TsdPanel, TSDPANEL_TTOGG_Keyboard, 0);
    ShowStatus(STATUS_TSD, KeyboardMissingText);
}

} // namespace

void EndTouchKeyboard() {
    if (g_keyboard != 0) TerminateExecutable(g_keyboard);
    g_keyboard = 0;
}

int TouchKeyboardRunning() {
    return keyboardRuns() ? 1 : 0;
}

int CC_TTOGG_Keyboard(int panel, int control, int event, void *, int, int) {
    if (event != EVENT_VAL_CHANGED) return 0;
    int on = 0;
    GetCtrlVal(panel, control, &on);
    if (on)
        startKeyboard();
    else
        EndTouchKeyboard();
    return 0;
}
