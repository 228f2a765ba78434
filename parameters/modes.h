// The six modes of the parameter set (evaluation, trigger, polarity, hardware, setpoint and
// video-threshold mode): their indicator texts on both front ends, the inputs each mode makes
// available or dims, the rings and switches that choose them, and the buttons that store the
// automatic video threshold.
//
// The same rule is applied from three places: the ring or switch callback while the operator
// chooses, ShowParameterSet after the set was read, and RefreshParameterDisplay after a
// connection. Operators have long known the texts each place writes, so each keeps its own.
#pragma once

#include "sensoridentity.h"

#include <cstdint>

// ---- indicator texts -----------------------------------------------------------------------
enum ModeIndicator {
    IND_EVAL_MODE,    // TEXTEvalMode
    IND_TRIGGER_MODE, // TEXTTrigMode
    IND_POLARITY,     // TEXTPolarity
    IND_SETPOINT_MODE,
    IND_VTHD_MASTER,
    IND_VTHD_SLAVE,
};
// Who writes the indicator.
enum ModeSource {
    FROM_CONTROL, // the ring or switch callback
    FROM_SHOW,    // ShowParameterSet
    FROM_REFRESH, // RefreshParameterDisplay
};
// The text of PANEL and the text of both touch-screen indicators (TSDNUMPANEL, TSDGRAPHPANEL).
// Null texts: this source does not write this indicator for this value.
struct ModeTexts {
    const char *panel = nullptr;
    const char *tsd = nullptr;
};
ModeTexts ModeIndicatorTexts(ModeIndicator indicator, ModeSource source, std::uint16_t value);
// Writes the texts on all three panels; nothing when the source does not write them.
void ShowModeIndicator(ModeIndicator indicator, ModeSource source, std::uint16_t value);

// ---- dimming rules -------------------------------------------------------------------------
enum InputState { INPUTS_ON = 0, INPUTS_DIMMED = 1, INPUTS_UNTOUCHED = -1 };
// One row of the evaluation-mode table: which input groups the mode dims or makes available.
// A mode outside 0..4 has no row (every group untouched).
struct EvalModeRow {
    InputState masterTeach; // NUMTeachA, NUMumTeachA
    InputState slaveTeach;  // NUMTeachB, NUMumTeachB
    InputState setpoint;    // NUMSetpoint, BINSWmMode
};
EvalModeRow EvalModeDimming(std::uint16_t evalMode);
// The tolerance inputs serve only where the tolerances come from the parameter set. The
// hardware-mode ring dims them for modes 1 and 3; the parameter display for every mode but 0
// and 2. The two rules differ for modes 4 and above; the next display or chart update brings
// the inputs back in line with the set.
int ToleranceInputsDimmedByRing(std::uint16_t hardwareMode);
int ToleranceInputsDimmedByParameters(std::uint16_t hardwareMode);

// Which input columns of the evaluation-mode row a caller applies.
enum EvalColumns { TEACH_COLUMNS, ALL_COLUMNS };
// Applies the row of `evalMode` on both front ends and writes both eval-mode indicators.
void ShowEvalModeRow(std::uint16_t evalMode, EvalColumns columns);
// EvalRange for the mode, the teach inputs of the main-panel sensor pages by the row, and the
// main-panel indicator only. Called by ShowParameterSet and ReadParameterControls.
void ApplyEvalMode(std::uint16_t evalMode);
// Dims (1) or undims (0) the tolerance inputs on both front ends.
void DimToleranceInputs(int dimmed);
// The same for the two on the main panel's PARA0 page only; the hook that UpdateToleranceLimits
// calls on every run.
void DimPara0ToleranceInputs(int dimmed);
// The threshold mode of one sensor as the set holds it (FROM_SHOW or FROM_REFRESH): the save
// buttons, the slider of the front end in use, the indicators, and, shown in static mode, the
// sensor's static threshold line.
void ShowThresholdMode(SensorSide sensor, ModeSource source);
// The setpoint-mode indicators from the set, and with `inputs` the setpoint of the set in mm
// on both setpoint inputs.
void ShowSetpointMode(ModeSource source, bool inputs);
// Connects the tolerance-input dimming to UpdateToleranceLimits (idempotent).
void InstallModeHooks();

// ---- video seam ----------------------------------------------------------------------------
// The video buffers, the video graphs and the threshold-curve reads belong to the video unit,
// which connects itself here. Until it does, the modes leave the video graphs and threshold
// lines alone, and the save buttons store the threshold without touching a curve.
struct VideoGraphLink {
    // Sets every point of the sensor's static threshold line to `level`.
    void (*setStaticLine)(SensorSide sensor, std::uint16_t level) = nullptr;
    // Redraws the sensor's video graph (PlotVideoGraphMaster / PlotVideoGraphSlave) with its
    // profile and its threshold curve (dynamic = 1) or its static line (dynamic = 0).
    void (*plotVideoGraph)(SensorSide sensor, int dynamic) = nullptr;
    // Copies the sensor's preview into its threshold curve.
    void (*takePreviewAsCurve)(SensorSide sensor) = nullptr;
    // Reads the sensor's threshold curve (ReadThresholdCurveMaster / ReadThresholdCurveSlave).
    int (*readThresholdCurve)(SensorSide sensor) = nullptr;
};
void ConnectVideoGraphs(const VideoGraphLink &link);
const VideoGraphLink &VideoGraphs();

// Stores the automatic threshold in the sensor (SaveVideoThresholdMaster / ...Slave of the
// service commands) with the threshold and the mode word. Null until the service commands
// connect themselves; the save buttons then store nothing.
using VideoThresholdSaver = int (*)(SensorSide sensor, std::uint16_t threshold,
                                    std::uint16_t modeWord);
void SetVideoThresholdSaver(VideoThresholdSaver saver);

inline constexpr const char UncoveredQuestionTitle[] = "ATTENTION!";
inline constexpr const char UncoveredQuestion[] =
    "Laser-Light measureing section must be uncovered!!!";

// ---- control callbacks (EVENT_COMMIT; each reads its control on the front end in use) ------
int CC_DropEvalMode(int panel, int control, int event, void *callbackData, int eventData1,
                    int eventData2);
int CC_DROPtrigMode(int panel, int control, int event, void *callbackData, int eventData1,
                    int eventData2);
int CC_DROPpolarity(int panel, int control, int event, void *callbackData, int eventData1,
                    int eventData2);
int CC_DROPHardwareMode(int panel, int control, int event, void *callbackData, int eventData1,
                        int eventData2);
int CC_DROPAnaMode(int panel, int control, int event, void *callbackData, int eventData1,
                   int eventData2);
int CC_BINSWmMode(int panel, int control, int event, void *callbackData, int eventData1,
                  int eventData2);
int CC_DROPvthdmodeA(int panel, int control, int event, void *callbackData, int eventData1,
                     int eventData2);
int CC_DROPvthdmodeB(int panel, int control, int event, void *callbackData, int eventData1,
                     int eventData2);
// Called after the calibration page's sensor switch showed the chosen sensor's column (null:
// nothing more), so that what the page shows of that sensor follows the switch.
using SensorSwitchFollower = void (*)();
void SetSensorSwitchFollower(SensorSwitchFollower follow);
int CC_BINSWmasterslave(int panel, int control, int event, void *callbackData, int eventData1,
                        int eventData2);
int CC_CBTNSaveVideoThresholdA(int panel, int control, int event, void *callbackData,
                               int eventData1, int eventData2);
int CC_CBTNSaveVideoThresholdB(int panel, int control, int event, void *callbackData,
                               int eventData1, int eventData2);
