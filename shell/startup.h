// Start-up and shutdown of the program, the panel callbacks of both front ends, the page
// toggles of the main panel, the right-click help texts and the dimming of the command buttons.
#pragma once

#include <string>

// The whole program: start-up, event loop, shutdown. 0 after a normal run, -1 when the
// run-time cannot be initialised or a panel cannot be loaded.
int RunScope(int *argc, char **argv);
// The two halves around the event loop: everything before it (0, or -1 as above) and
// everything after it.
int StartScope(int *argc, char **argv);
void ShutdownScope();
// The settings file of this run.
const std::string &AppSettingsPath();

// Loads PANEL, its children and the children of TSDPANEL and moves every child panel to its
// place; -1 at the first panel that cannot be loaded.
int LoadAllPanels();
// Discards the children of TSDPANEL and PANEL, then TSDPANEL, then PANEL.
void DiscardAllPanels();
// Gives every control of the main panel and its children that has a right-click help text
// that text as its tooltip.
void ShowHelpAsTooltips();
// Connects the link's status texts to the status lines of the panels and tells the link which
// front end is in use.
void InstallStatusLines();
