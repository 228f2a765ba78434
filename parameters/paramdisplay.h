// Showing the parameter set on the panels of both front ends.
#pragma once

// Validates the parameter set in place and shows it on both front ends: every input, the
// calibration fields, the threshold, setpoint, polarity, hardware and evaluation modes, then
// the evaluation range, the tolerance limits and the ranges of the charts and graphs.
void ShowParameterSet();
// Re-applies the modes of the parameter set to the panels after a connection: threshold,
// setpoint (with the setpoint inputs), hardware, polarity and evaluation mode, and the neutral
// colours of the touch-screen value display and status line.
void RefreshParameterDisplay();
