// The touch-screen recorder (TSDRECORDERPANEL): timer-driven samples into the recorder file
// or only into the recorder chart.
//
// The recorder is armed from its view and then driven by its timer control. A tick with no
// cycle running makes one sample exchange itself (request 19, the answer read by polling); a
// tick while the touch-screen measurement cycle runs only asks that cycle for the next sample
// (RecorderAppendRequest), and the cycle hands the answer to TakeCycleRecorderSample. Every
// sample taken is counted, written to the file when the output switch is on, stamped into the
// window of recent sample times and drawn into the recorder chart.
#pragma once

#include <array>
#include <cstdint>
#include <string>

extern int RecorderArmed;                 // 1 while the recorder's timer runs
extern int RecorderToFile;                // 1: samples are appended to RecorderFilePath
extern std::uint32_t RecorderSampleCount; // samples recorded (rows written), at most the cap
extern int RecorderAppendRequest;         // 1: the tick asks the running cycle for a sample

// A series holds at most this many samples; the one that reaches it ends the recording.
inline constexpr std::uint32_t RecorderSampleCap = 30000;
// The timer never runs faster than this, and the increment buttons keep to these bounds.
inline constexpr double RecorderMinInterval = 1.0;
inline constexpr double RecorderIncrementStep = 1.0;
inline constexpr double RecorderMaxIncrement = 60.0;

// Colours of the two recorder indicators (TSDPANEL and the recorder view) and of the view
// toggle's reset.
inline constexpr int RecorderIndicatorActive = 0xA0DC42;
inline constexpr int RecorderIndicatorAlarm = 0xFF0000;
inline constexpr int RecorderNeutralColour = 0xF0F0F0;

// Lines of the recorder view's text box.
inline constexpr const char RecActiveText[] = "RECORDER ACTIVE";
inline constexpr const char RecStoppedText[] = "RECORDER STOPPED";
inline constexpr const char RecTimeoutText[] = "TIMEOUT RS232";
inline constexpr const char RecNoDataText[] = "NO DATA RECEIVED";
inline constexpr const char RecDataValidText[] = "DATA VALID";
inline constexpr const char RecWriteDataText[] = "WRITE DATA...";
inline constexpr const char RecSamplesPrefix[] = "SAMPLES: ";
inline constexpr const char RecStartDatePrefix[] = "START-DATE: ";
inline constexpr const char RecStartTimePrefix[] = "START-TIME: ";
// The view's path box while the output switch is off.
inline constexpr const char RecNoFileText[] = "No output file selected";
// TSDTEXTStatus when the recorder is armed and when it is stopped.
inline constexpr const char RecArmedStatus[] = "Recorder active!";
inline constexpr const char RecStoppedStatus[] = "Recorder stopped!";
// The series reached RecorderSampleCap: text box lines 0 and 1, and the status line.
inline constexpr const char RecFullText[] = "RECORDER FULL";
inline constexpr const char RecFullDetail[] = "FILE FULL AT 30000 SAMPLES";
inline constexpr const char RecFullStatus[] = "Recorder stopped - file full at 30000 samples!";
// A tick that cannot sample because another sequence has the line: line 0, and line 1 why.
inline constexpr const char RecPausedText[] = "PAUSED";
inline constexpr const char RecPausedVideo[] = "VIDEO RUNNING";
inline constexpr const char RecPausedLine[] = "RS232 LINE IN USE";

// Start values: disarmed, nothing counted or requested, the window of sample times empty.
void ResetTouchRecorder();

// ---- samples --------------------------------------------------------------------------------
// One sample exchange on the idle link: request 19 with zero data words, the 36-byte answer
// read by polling (the caller has switched the receive notification off). The wait sleeps until
// bytes, an event or its LinkTimeout deadline. The eight values of the sample line come back in
// `values` (MA, SL, VAL signed; MA-E, SL-E, MA-PIX, SL-PIX, VAL-PIX widened without sign), the
// sample also stands decoded in MeasurementRecord.
// 1 sample read, 0 an answer that was not the 36-byte answer to request 19, -1 time-out
// (LinkTimedOut = 1).
int GetRecorderData(std::array<std::int32_t, 8> &values);

// Appends the current MeasurementRecord as one sample line to `path` and says so in the view's
// text box. 1 written; otherwise why not (a RecorderRowResult of the recorder file).
int WriteRecorderDataToFile(const std::string &path);

// A response 19 that the running touch-screen cycle received stands in FramePayload: decode,
// count, write and draw it.
void TakeCycleRecorderSample();

// Ends a running recording as its stop button does (leaving the touch-screen panel does this).
void StopTouchRecorder();

// The newest time in the window of recent sample times, and the oldest of the last 100
// samples (empty until there are 100).
std::string NewestRecorderSampleTime();
std::string OldestRecorderSampleTime();

// ---- control callbacks of TSDRECORDERPANEL ----------------------------------------------------
// File button: the recorders' file dialog; a file chosen gets its header at once.
int CC_TSD_PICBTNrecfile(int panel, int control, int event, void *callbackData, int eventData1,
                         int eventData2);
// Output switch: samples into the file and the chart, or into the chart only.
int CC_RBToutfile(int panel, int control, int event, void *callbackData, int eventData1,
                  int eventData2);
// Time increment up / down by one second, within 1 s .. 60 s.
int CC_PICBTNinctimeUP(int panel, int control, int event, void *callbackData, int eventData1,
                       int eventData2);
int CC_PICBTNinctimeDOWN(int panel, int control, int event, void *callbackData, int eventData1,
                         int eventData2);
// Start: mouse-down prepares (interval, texts, indicators, settings dimmed), commit arms.
int CC_TBTN_TSDStartRecord(int panel, int control, int event, void *callbackData, int eventData1,
                           int eventData2);
// Stop: mouse-down disarms, commit gives the settings and the buttons back.
int CC_PICBTN_TSDStopRecord(int panel, int control, int event, void *callbackData, int eventData1,
                            int eventData2);
// The timer's tick: one sample, by its own exchange or through the running cycle.
int CC_TIMER1interrupt(int panel, int control, int event, void *callbackData, int eventData1,
                       int eventData2);
