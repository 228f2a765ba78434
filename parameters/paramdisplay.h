// Showing the parameter set on the panels of both front ends.
#pragma once

// Validates the parameter set in place and shows it on both front ends.
void ShowParameterSet();
// Re-applies the modes of the parameter set to the panels after a connection.
void RefreshParameterDisplay();
