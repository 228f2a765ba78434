// The touch-screen front end (TSDPANEL and its views): chief header.
#pragma once

// 1 while OFFSETPANEL was opened by its view toggle; the touch-screen cycle then keeps it.
extern int OffsetViewOpen;

// Dims (1) or undims (0) the button row of TSDPANEL: RUN, STOP, VIDEO, the four service
// buttons, the memory radios and the idle marker. RUN turns grey either way.
void DimmTSD_RUNSTOPVIDEObuttons(int dimmed);

// Dims (1) or undims (0) the settings of the touch-screen recorder view.
void DimmTSD_RECsettings(int dimmed);

// Digit editors of TSDNUMPANEL: 1 closes (dims the UP/DOWN buttons, hides the digit markers),
// 0 opens. The measured value's buttons are hidden as well while closed.
void DimmTSD_MVALDigits(int dimmed);
void DimmTSD_SETPTDigits(int dimmed);
void DimmTSD_TOLPLUSDigits(int dimmed);
void DimmTSD_TOLMINUSDigits(int dimmed);
// All four at once; the parameter send closes every editor through this.
void DimmTSD_AllDigits(int dimmed);

// Hands the cycles and the parameter transfer what they read of the touch-screen front end.
// Called once at start-up.
void ConnectTouchFrontEnd();
// A tap on a digit of a value on the numeric view chooses the step of that digit (the markers
// above the digits show it). Called once the panels are loaded.
void ConnectDigitEditors();
// The touch-screen front end fills the screen it runs on: on, the main window is maximised;
// off, it gets back the state it had before.
void FitWindowToTouchFrontEnd(int on);

// ---- on-screen keyboard ---------------------------------------------------------------------
// The keyboard program the keyboard toggle starts, found through PATH (Debian: package onboard).
inline constexpr const char KeyboardProgram[] = "onboard";
// Status text when it cannot be started.
inline constexpr const char KeyboardMissingText[] =
    "On-screen keyboard 'onboard' not found - install it!";
// 1 while the keyboard process the toggle started runs.
int TouchKeyboardRunning();
// Ends the keyboard process the toggle started, if any; the shell calls it on the way out.
void EndTouchKeyboard();
