// Helpers shared by the subsystems of both front ends.
#pragma once

// Dims (1; values above 1 count as 1) or undims (0) the command buttons of both front ends.
void SetCommandButtonsDimmed(int dimmed);
// What SetCommandButtonsDimmed was last told (start value 0): 1 while there is no line to a
// sensor (a connection that failed or was lost), so that dimming can be worked out anew.
int CommandButtonsDimmed();

// 1 while a flash write holds the line (start value 0). Everything that could use the line or
// change what is written is dimmed meanwhile; STOP then only asks the write to end at its next
// frame, and the write gives the panels back itself when it has.
void SetLineHeld(int held);
int LineHeld();

// Right-click help: moves the help message `helpText` of `helpPanel` beside `control` of
// `ctrlPanel` (left = control left + width + gap, top = control top - rise, in the coordinates
// of the help message's panel), toggles the message's visibility and sets its text.
void ToggleHelpText(int helpPanel, int helpText, int ctrlPanel, int control, int gap, int rise,
                    const char *text);
// Asks every control of `panel` for its right-click help (its callback gets EVENT_RIGHT_CLICK)
// and makes the text the control's tooltip, so that it shows where people look for help;
// nothing is toggled while it asks.
void CollectHelpTooltips(int panel);
