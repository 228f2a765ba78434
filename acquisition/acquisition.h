// The acquisition cycles: RUN starts a continuous request/response stream with the sensor
// electronics and STOP ends it, on either front end.
//
// The stream runs inside RUN's commit callback on the one user-interface thread. It keeps
// exactly one measurement request in flight, alternating requests 8 and 18, decodes each answer
// into the measurement record, draws it and sends the next request. The panels stay alive
// because every turn of the loop processes events; STOP, TEACH, the view toggles and the
// recorder timer run nested inside that call and talk to the loop through StopFlag and the link
// flags only.
#pragma once

#include "com232.h"

#include <cstdint>

// ---- acquisition state, module-level --------------------------------------------------------
// StopFlag lives with the link (com232.h): 0 while a cycle runs; 1 stop requested or idle;
// -1 the main-panel cycle ended by time-out; 2, 3 and 4 end states of the main-panel recorder
// (RecorderEndState, recorder.h).

// 1 while the VIDEO button has been pressed and no STOP followed (start value 0).
extern std::int32_t VideoArmed;

// Start values of the acquisition state (StopFlag 1, VideoArmed 0); start-up calls it.
void ResetAcquisitionState();

// A request without an answer for this long ends a running cycle. The first request of a run
// has the link's own, shorter time-out (StartMeasurementExchange).
inline constexpr double CycleTimeout = 2.0 * LinkTimeout;

// The two measurement requests the cycle alternates, and the recorder's sample request.
inline constexpr std::uint16_t MeasurementRequest = 8;
inline constexpr std::uint16_t AlternateMeasurementRequest = 18;
inline constexpr std::uint16_t RecorderSampleRequest = 19;

// Status texts of the cycle.
inline constexpr const char CycleTimeoutText[] = "Timeout RS232-Line!";
// The first request of a run was answered by something that is no measurement answer.
inline constexpr const char BadAnswerText[] = "Bad answer RS232-Line!";
inline constexpr const char CycleStoppedText[] = "RS232 data-transfer stopped!";
inline constexpr const char RequestTextPrefix[] = "Reqest RS232-data ";
inline constexpr const char RecorderAppendText[] = "APPEND DATA ...";

// The spinner behind RequestTextPrefix. The index is advanced before use, so the first request
// after the start exchange shows entry 1.
inline constexpr int SpinnerSteps = 4;
inline constexpr const char *SpinnerTable[SpinnerSteps] = {"->", "-->", "<--", "<-"};

// Colours of the touch-screen cycle.
inline constexpr int TsdRunningColour = 0xA0DC42;    // RUN and the armed recorder indicators
inline constexpr int TsdIdleButtonColour = 0xE0E0E0; // RUN and VIDEO when no cycle runs
inline constexpr int TsdStatusNeutralColour = 0xF0F0F0;
inline constexpr int TsdAlarmColour = 0xFF0000; // time-out status line, recorder indicators
inline constexpr int TsdNumValueNeutralColour = 0x484848;
inline constexpr int TsdStripValueNeutralColour = 0xA0A0A0;

// The service button of the touch-screen button row that is dimmed together with RUN and VIDEO
// while a measurement cycle runs: GET would overwrite the parameters the running cycle is
// judged against. The view toggles of the touch-screen front end dim the same one.
extern const int TsdCycleDimmedServiceButton; // TSDPANEL_BTNGet

// Help texts of the main panel's RUN and STOP buttons (right click).
inline constexpr int HelpGap = 10;  // help text left = button left + width + HelpGap
inline constexpr int HelpRise = 20; // help text top = button top - HelpRise
inline constexpr const char RunHelpText[] =
    "START-BUTTON:\nStart the continuous serial RS232\ndata-transfer between PC and K-VEX\n"
    "sensor. 16 words are transferred!";
inline constexpr const char StopHelpText[] =
    "STOP-BUTTON:\nStops the serial RS232-data-\ntransfer between PC and\nK-VEX sensor.";

// ---- the cycles -----------------------------------------------------------------------------
// The main-panel cycle: requests carry the packed PARA0 record; every answer is decoded as the
// answer to the request sent and drawn into the history chart and the bar graphs. Returns when
// StopFlag becomes non-zero or a request stays unanswered for CycleTimeout (StopFlag = -1,
// "Timeout RS232-Line!"). Only RUN is undimmed at the end; STOP restores the rest.
void RunMeasurementCycle();
// The touch-screen cycle: requests carry zero data words, only answers 8 and 18 are decoded
// and drawn on the touch-screen panel, the touch-screen recorder may slip its sample requests
// in between, and a time-out restores the panel through CC_BTNStop on a red status line.
void PushTSD_RUN();
// 1 while the main-panel cycle / the touch-screen cycle runs its loop (nested callbacks ask).
int MainCycleRunning();
int TouchCycleRunning();

// ---- control callbacks of both front ends ---------------------------------------------------
// RUN: mouse-down prepares (main panel: the dummy frame; touch screen: closes the views that
// cannot show a measurement), commit runs the cycle of the front end in use and returns when
// it has ended, right click toggles the help text.
int CC_BTNRun(int panel, int control, int event, void *callbackData, int eventData1,
              int eventData2);
// STOP: mouse-down and a key request the stop (StopFlag = 1, VideoArmed = 0); commit also
// restores the panel of the front end in use; right click toggles the help text. Other units
// call it with the touch-screen panel and EVENT_COMMIT to force a full stop.
// For a flash write that STOP (or closing the window) ended: gives the front end back as STOP
// does (`restore` 1, when a cycle ran underneath the write), without STOP's text; the commit
// of that STOP press, if still to come, shows no text either, so the write's own stays.
void EndStoppedFlashWrite(int restore);
int CC_BTNStop(int panel, int control, int event, void *callbackData, int eventData1,
               int eventData2);

// ---- touch-screen front-end seam ------------------------------------------------------------
// The touch-screen cycle reads state that the touch-screen front end owns: whether its offset
// view was opened by its toggle, and the recorder's flags and sample handling. While the
// recorder is armed its timer asks the running touch-screen cycle for a sample
// (appendRequest = 1); the cycle then sends a sample request instead of its next measurement
// request and hands the answer to onSample. The front end connects itself here at start-up;
// until it does, the cycle runs as with the offset view closed and a disarmed recorder that
// never asks for a sample.
struct TouchPanelLink {
    const int *offsetViewOpen = nullptr;  // 1 while OFFSETPANEL was opened by its toggle
    const int *recorderArmed = nullptr;   // RecorderArmed: 1 while the recorder's timer runs
    int *recorderAppendRequest = nullptr; // RecorderAppendRequest: 1 asks for a sample
    // A response 19 stands in FramePayload: decode it, count, write, draw (null: ignored).
    void (*onRecorderSample)() = nullptr;
};
void ConnectTouchPanel(const TouchPanelLink &link);
