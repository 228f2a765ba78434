// What the screens attached right now can show.
#pragma once

// 1 when a window at (top, left) with this size would have its title area on one of the
// screens attached now, so that the operator can reach and move it; 0 otherwise.
int PanelPlacementReachable(int top, int left, int height, int width);
