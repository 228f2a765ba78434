// The parameter pages: every field of the parameter set bound to its input on a main-panel page
// and on a touch-screen view, the mm shown for the µm the set holds, the read-back of the
// inputs before a SEND or a TEACH, and the inputs that are kept in step between the two front
// ends while the operator edits them.
#pragma once

#include <cstdint>

// ---- units -------------------------------------------------------------------------------
// The mm an input shows for a µm field: the 32 bits read as unsigned, divided by 1000.
double UmFieldToMm(std::uint32_t um);
// The same for a field that may hold a negative length (the setpoint, relative in some
// evaluation modes): the 32 bits read as signed. Every display of such a field uses this.
double SignedUmFieldToMm(std::uint32_t um);
// The µm a field takes from the mm an input holds: truncated toward zero and stored in 32 bits
// (two's complement for a negative input). Truncation works on the decimal value the input
// shows, to the nanometre, so that 1.001 mm gives 1001 µm although 1.001 × 1000.0 lies just
// below 1001 in binary. Values beyond the 32-bit range are held at its ends (4294967295 µm,
// or the bits of -2147483648 µm) instead of wrapping round.
std::uint32_t MmToUmField(double mm);

// ---- whole set ---------------------------------------------------------------------------
// Writes every field of the set to its main-panel input and to its touch-screen input (µm as
// mm), and the setpoint and tolerances to the big displays of the touch-screen numeric view.
// The threshold sliders are left to the threshold mode, which knows which value they show.
void WriteParameterInputs();
// Shows both calibration records on the calibration page and the virtual offset (in mm) on
// the touch-screen offset view.
void ShowCalibrationFields();
// Reads the set back from the inputs of the front end in use (RS-232-Mode and the calibration
// fields always from the main panel), then applies the evaluation mode and recomputes the
// tolerance limits. Nothing is validated: the values go out as the inputs hold them.
void ReadParameterControls();

// ---- help texts --------------------------------------------------------------------------
inline constexpr int ToleranceHelpGap = 20;  // left = input left + width + gap (page offset added)
inline constexpr int ToleranceHelpRise = 10; // top = input top - rise
inline constexpr const char ToleranceUpHelpText[] =
    "TOLERANCE-UP:\nNumerical input field to preset the upper\ntolerance limit in [pixel] at the "
    "hardware.";
inline constexpr const char ToleranceLoHelpText[] =
    "TOLERANCE-LO:\nNumerical input field to preset the lower\ntolerance limit in [pixel] at the "
    "hardware.";

// ---- control callbacks ---------------------------------------------------------------------
// Tolerance inputs of both front ends: a changed value is copied to the other front end (the
// set is not touched); a right click on the main-panel input toggles its help text.
int CC_NUMToleranceUP(int panel, int control, int event, void *callbackData, int eventData1,
                      int eventData2);
int CC_NUMToleranceLO(int panel, int control, int event, void *callbackData, int eventData1,
                      int eventData2);
// Teach positions (pixel) of both front ends: a committed value is copied to the other one.
int CC_NUMTeachA(int panel, int control, int event, void *callbackData, int eventData1,
                 int eventData2);
int CC_NUMTeachB(int panel, int control, int event, void *callbackData, int eventData1,
                 int eventData2);
// Moves the target cursor of the sensor's main-panel bar graph to the teach position of its
// page. No form names a NEDITeach control yet; the callbacks are ready for one.
int CC_NEDITeachA(int panel, int control, int event, void *callbackData, int eventData1,
                  int eventData2);
int CC_NEDITeachB(int panel, int control, int event, void *callbackData, int eventData1,
                  int eventData2);
