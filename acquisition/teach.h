// TEACH and RESET of both front ends.
//
// TEACH makes the electronics take the present edge of each CCD line as its new teach value,
// reads the parameter sets back so that the taught values are shown, marks them on the bar
// graphs and resets the held maximum and minimum. RESET only resets the maximum and minimum.
// Both may be pressed while a measurement cycle runs; their exchanges then run nested inside
// the cycle's wait, and the cycle goes on afterwards.
#pragma once

#include <cstdint>

inline constexpr std::uint16_t TeachRequest = 6;
inline constexpr double TeachSettleTime = 0.25; // the electronics evaluate before they answer
inline constexpr double TeachFramePause = 0.1;  // after each parameter frame read back

inline constexpr const char TeachingText[] = "Teaching new setpoint value ...";
inline constexpr const char TeachedText[] = "New setpoint value teached!";
inline constexpr const char TeachTimeoutText[] = "Timeout-RS-232...";

// Heights of the teach marks on the bar graphs (their y-axis runs from 0 to 1).
inline constexpr double TeachMarkUpper = 0.75; // cursor 1
inline constexpr double TeachMarkLower = 0.25; // cursor 2

// Help texts of the main-panel buttons (right click): TEACH's lies left of the button, at
// button left - TeachHelpShift, button top - TeachHelpRise; RESET's right of it, at button left
// + width + ResetHelpGap, button top - ResetHelpRise.
inline constexpr int TeachHelpShift = 200;
inline constexpr int TeachHelpRise = 20;
inline constexpr int ResetHelpGap = 10;
inline constexpr int ResetHelpRise = 60;
inline constexpr const char TeachHelpText[] =
    "TEACH-BUTTON:\nStart teach procedure at K-VEX-\nsensor. The actual pixel-position ==\n"
    "new teach value!";
inline constexpr const char ResetHelpText[] =
    "RESET-BUTTON:\nReset the actual maxima und minima\nvalues at the K-VEX-hardware.\n"
    "No software/hardware reset is done !";

// Mouse-down: the dummy frame (either panel). Commit: the teach procedure. Right click on the
// main panel: the help text.
int CC_ButtonTeach(int panel, int control, int event, void *callbackData, int eventData1,
                   int eventData2);
// Mouse-down: the dummy frame (either panel). Commit: ResetMaxMin. Right click on the main
// panel: the help text.
int CC_ButtonReset(int panel, int control, int event, void *callbackData, int eventData1,
                   int eventData2);
