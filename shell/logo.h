// The branding on the main panel: logo band, picture, company lines, title and version.
#pragma once

// Draws branding 0, 1 or 2 on the main panel; the program uses 2.
void ShowLogo(int branding);
// Creates a text message on the main panel at (left, top) with the given colours, point size
// and text, with the build date as its tool-tip; returns the new control's id. The old id is
// not used.
int ShowInfoText(int oldId, int background, int textColor, const char *text, int left, int top,
                 int pointSize);
