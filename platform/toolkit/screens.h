// What the screens attached right now can show.
#pragma once

// 1 when a window at (top, left) with this size would have its title area on one of the
// screens attached now, so that the operator can reach and move it; 0 otherwise.
int PanelPlacementReachable(int top, int left, int height, int width);
// Cuts a stored window size down to the largest screen attached now (its available area), so
// that a damaged or foreign size never makes a window larger than anything can show.
void ClampPanelSizeToScreens(int *height, int *width);
