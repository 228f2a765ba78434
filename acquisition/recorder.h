// The recorder page of the main panel: a measurement series into the recorder file, either one
// sample request (19) per time increment for a set number of samples, or every sample the
// sensor sends by itself on its external trigger.
//
// The recording is a loop inside the Start button's commit callback on the one user-interface
// thread, like the measurement cycle. Between samples it sleeps in the event loop until the
// next sample is due, an answer arrives or the operator acts; STOP and the page's own stop
// button run nested inside that wait and end the recording through StopFlag, which then holds
// the recording's end state.
#pragma once

#include "recorderstate.h"

#include <cstdint>

// End states of a recording, left in StopFlag.
enum RecorderEndState : std::int32_t {
    RECORDER_STOPPED = 1,       // STOP or the recorder's stop button
    RECORDER_COMPLETED = 2,     // all samples taken
    RECORDER_TIMED_OUT = 3,     // a sample request stayed unanswered for LinkTimeout
    RECORDER_WRITE_FAILED = 4,  // the recorder file could not be written
    RECORDER_FILE_GONE = 5,     // the recorder file was deleted while recording
    RECORDER_FILE_REPLACED = 6, // another file took the recorder file's name while recording
};

// Asked by Start when the recorder file exists.
inline constexpr const char RecorderStartOverwriteTitle[] = "ATTENTION !";
inline constexpr const char RecorderStartOverwriteQuestion[] = "File already exist - overwrite ?";

// Texts of the page's status box while recording.
inline constexpr const char RecorderBusyText[] = "RECORDER: RS-232-BUSY";
inline constexpr const char RecorderWaitingText[] = "WAITING FOR EXT-TRIGG";
inline constexpr const char RecorderAppendingText[] = "APPEND TO DATA-FILE";
// TEXTStatus after each sample: this, then the sample count in decimal.
inline constexpr const char RecorderActivePrefix[] = "Data-Recorder active!   Sample: ";

// The external-trigger mode shows that it waits this often (seconds); the samples themselves
// are taken as they arrive.
inline constexpr double ExternalTriggerPoll = 0.1;
// The planned duration is shown for increments below this (seconds) when the increment
// changes, and for sample counts below RecorderDurationSamplesLimit when the count changes.
inline constexpr double RecorderDurationIncrementLimit = 3600.0;
inline constexpr int RecorderDurationSamplesLimit = 32000;
// The increment that also shows the flash buttons of the calibration page.
inline constexpr double FlashButtonsIncrement = 5826.0;

// Colours of the status box.
inline constexpr int RecorderBusyColour = 0x008000;
inline constexpr int RecorderBusyTextColour = 0xFFFFFF;
inline constexpr int RecorderIdleColour = 0xE0E0E0;
inline constexpr int RecorderCompletedTextColour = 0x0000FF;
inline constexpr int RecorderAlarmColour = 0xFF0000;

// How each end state is shown: status box text and colour, status line text.
struct RecorderEndText {
    std::int32_t state;
    const char *box;
    const char *status;
};
inline constexpr RecorderEndText RecorderEndTexts[] = {
    {RECORDER_COMPLETED, "RECORDER COMPLETED!", "Data-Recorder completed successfully!"},
    {RECORDER_TIMED_OUT, "REC. ERROR-TIMEOUT!", "Data-Recorder error - rs232 timeout!"},
    {RECORDER_STOPPED, "RECORDER STOPPED!", "Data-Recorder stopped!"},
    {RECORDER_WRITE_FAILED, "REC. ERROR-FILE!", "Data-Recorder error - cannot write the file!"},
    {RECORDER_FILE_GONE, "REC. ERROR-FILE!", "Data-Recorder error - the file was deleted!"},
    {RECORDER_FILE_REPLACED, "REC. ERROR-FILE!",
     "Data-Recorder error - the file was replaced by another file!"},
};
// The end state a failed sample line gives (a RecorderRowResult other than ROW_WRITTEN).
std::int32_t RecorderRowFailureState(int rowResult);

// External-trigger samples that arrived but could not be taken whole (a frame cut short or
// spoilt on the line) are counted; a series that lost some says so on the status line, behind
// the sample count and the end text, and in a last line of the file.
inline constexpr const char RecorderLostInfix[] = "   Lost: ";
inline constexpr const char RecorderLostLabel[] = "Lost samples:\t";

// 1 while a main-panel recording runs (between Start's commit and the end of the recording).
int MainRecordingRunning();
// Asked before something ends a running recording (closing the program).
inline constexpr const char RecordingRunningTitle[] = "ATTENTION !";
inline constexpr const char RecordingRunningQuestion[] = "A recording is running - end it?";

// Shows a duration in the page's day, hour, minute and second displays.
void ShowRecorderDuration(std::int32_t seconds);

// ---- control callbacks of RECORDERPANEL ------------------------------------------------------
// File button: the file dialog and, for an existing file, the question whether to replace it.
int CC_PICBTNrecfile(int panel, int control, int event, void *callbackData, int eventData1,
                     int eventData2);
// Time increment and sample count: the planned duration of a timed recording.
int CC_NEDITRecTime(int panel, int control, int event, void *callbackData, int eventData1,
                    int eventData2);
int CC_NEDITRecSamples(int panel, int control, int event, void *callbackData, int eventData1,
                       int eventData2);
// Start: the whole recording; returns when it has ended.
int CC_CBTNStartRecord(int panel, int control, int event, void *callbackData, int eventData1,
                       int eventData2);
// Stop: mouse-down ends the recording (and sends the dummy frame), commit gives the buttons
// back.
int CC_PICBTNStopRecord(int panel, int control, int event, void *callbackData, int eventData1,
                        int eventData2);
