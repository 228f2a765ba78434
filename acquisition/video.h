// The video cycle and the video thresholds.
//
// VIDEO starts a loop that shows the intensity profile of both CCD lines: each turn takes one
// measurement answer, then both 128-point profiles in two 64-word blocks each, and redraws the
// two video graphs with the threshold the sensor applies — the static line of a sensor in
// static threshold mode, the threshold curve last read from it in dynamic mode. The threshold
// sliders preview a new threshold on the video graph; the threshold-curve reads fetch the
// curve the sensor computes, after a save of the automatic threshold and after a parameter
// read.
#pragma once

#include "sensoridentity.h"
#include "videoblock.h"

#include <cstdint>

// ---- video buffers beyond the four of the block transfer (index: SensorSide) ------------------
// Constant threshold line of a sensor in static mode: VideoThdFix percent of the full scale.
extern std::uint16_t StaticThresholdLines[2][VideoPointCount];
// The sensor's profile scaled by the slider's percentage while a dynamic threshold is chosen.
extern std::uint16_t ThresholdPreviews[2][VideoPointCount];

// Help text of the main panel's VIDEO button (right click), placed at button left + width +
// HelpGap and button top - HelpRise, as RUN's.
inline constexpr const char VideoHelpText[] =
    "VIDEO-BUTTON:\nTransfer video-signal (pixel-info)\n= intensity profile at CCD-line,\n"
    "via RS232 communication to PC.";

// Colours of the touch-screen video cycle.
inline constexpr int TsdVideoRunningColour = 0xA0DC42; // the VIDEO button while it runs

// ---- the cycles ----------------------------------------------------------------------------
// The main-panel video cycle: shows the video graphs in place of the history chart, dims every
// button that would use the link, and runs until StopFlag is set at the end of a turn or an
// exchange fails (StopFlag = 1, the failure's text on the status line). Nothing is undimmed at
// the end: STOP restores the panel.
void RunVideoCycle();
// The touch-screen video cycle: the Video view and the value strip in front, the button row
// dimmed but for STOP; otherwise the same loop.
void PushTSD_VIDEO();
// 1 while a video cycle's loop runs (until it has seen StopFlag or a failure).
int VideoCycleRunning();

// ---- threshold curves ----------------------------------------------------------------------
// Reads the sensor's threshold curve (selector 2 / 3) and redraws the sensor's video graph with
// the threshold its ring on the front end in use chooses. A failed block is not reported
// beyond its own status text. StopFlag is 0 during the read, so that the block waits are not
// cut short, and afterwards has the value it had before (a suspended cycle goes on, an idle
// program stays idle) — unless a STOP came during the read. Returns 0.
int ReadThresholdCurveMaster();
int ReadThresholdCurveSlave();

// ---- start-up ------------------------------------------------------------------------------
// Connects the video buffers, the threshold-curve reads and the threshold saves to the
// parameter units (the mode rings, the save buttons and GET reach them through their seams).
void ConnectVideoUnit();
// The x position of every video point from the pixel count, both static threshold lines from
// the parameter set, and the main-panel video graphs drawn with them.
void InitialiseVideoGraphs();

// ---- control callbacks ---------------------------------------------------------------------
// VIDEO of both front ends: mouse-down arms the video marker (main panel: also the dummy
// frame), commit selects RAM and runs the cycle of the front end in use, right click toggles
// the help text.
int CC_BTNVideo(int panel, int control, int event, void *callbackData, int eventData1,
                int eventData2);
// The threshold sliders (percent) of the MASTER (A) and SLAVE (B) pages of both front ends.
// Moving one previews: the static line at the new level, or in dynamic mode the profile scaled
// by the percentage beside the curve from the sensor. Only the mouse-down talks to the sensor,
// in dynamic mode: it reads a fresh profile and ends a running cycle.
int CC_SLIDEVideoTHD_A(int panel, int control, int event, void *callbackData, int eventData1,
                       int eventData2);
int CC_SLIDEVideoTHD_B(int panel, int control, int event, void *callbackData, int eventData1,
                       int eventData2);
