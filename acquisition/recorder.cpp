// The main panel's recorder page and its recording loop.
#include "recorder.h"

#include "acquisition.h"
#include "com232.h"
#include "cycleloop.h"
#include "gui.h"
#include "panels.h"
#include "parameterset.h"
#include "recorderfile.h"
#include "serialport.h"
#include "toolkit.h"
#include "utility.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {

// What one recording keeps between turns.
struct Recording {
    int mode = 0;                   // 0 timed requests, 1 external trigger
    unsigned samples = 0;           // the planned number of samples
    unsigned count = 0;             // samples written
    double start = 0.0;             // Timer() at the start
    double lastSample = 0.0;        // when the last sample slot began
    std::int32_t shownSeconds = -1; // elapsed seconds on the duration displays
};

void paintStatusBox(int background, int text, int bold) {
    SetCtrlAttribute(RecorderPanel, RECORDERPANEL_TEXTRecStatus, ATTR_TEXT_BGCOLOR, background);
    SetCtrlAttribute(RecorderPanel, RECORDERPANEL_TEXTRecStatus, ATTR_TEXT_COLOR, text);
    SetCtrlAttribute(RecorderPanel, RECORDERPANEL_TEXTRecStatus, ATTR_TEXT_BOLD, bold);
}

void showStatusBox(const char *text) {
    SetCtrlVal(RecorderPanel, RECORDERPANEL_TEXTRecStatus, text);
}

void setLinkButtonsDimmed(int dimmed) {
    for (int control : {PANEL_BTNRun, PANEL_BTNVideo, PANEL_ButtonTeach})
        SetCtrlAttribute(MainPanel, control, ATTR_DIMMED, dimmed);
    SetCtrlAttribute(RecorderPanel, RECORDERPANEL_CBTNStartRecord, ATTR_DIMMED, dimmed);
}

// Step 1 of Start: an existing file is replaced only when the operator agrees. A file that
// cannot be deleted fails the recording instead of receiving a second series.
enum class FileCheck { Declined, Fresh, NotReplaceable };
FileCheck prepareFile() {
    if (GetFileInfo(RecorderFilePath) != 1) return FileCheck::Fresh;
    if (ConfirmPopup(RecorderStartOverwriteTitle, RecorderStartOverwriteQuestion) != 1)
        return FileCheck::Declined;
    return DeleteFile(RecorderFilePath) == 0 ? FileCheck::Fresh : FileCheck::NotReplaceable;
}

// The measurement graphs take the place of the video graphs; every other user of the link is
// dimmed; the page shows the start and an empty count.
void preparePanels() {
    for (int control : {PANEL_CHARTHistory, PANEL_TOGGBTNZoom, PANEL_RINGgtype,
                        PANEL_GRAPHBarMaster, PANEL_GRAPHBarSlave})
        SetCtrlAttribute(MainPanel, control, ATTR_VISIBLE, 1);
    for (int control : {PANEL_GRAPHVideoMaster, PANEL_GRAPHVideoSlave})
        SetCtrlAttribute(MainPanel, control, ATTR_VISIBLE, 0);
    setLinkButtonsDimmed(1);
    paintStatusBox(RecorderBusyColour, RecorderBusyTextColour, 1);
    for (int control :
         {RECORDERPANEL_TEXTRecDate, RECORDERPANEL_TEXTRecTime, RECORDERPANEL_NDISPRecSamples,
          RECORDERPANEL_NDISPRecDays, RECORDERPANEL_NDISPRecHours, RECORDERPANEL_NDISPRecMinutes,
          RECORDERPANEL_NDISPRecSeconds})
        SetCtrlAttribute(RecorderPanel, control, ATTR_DIMMED, 0);
    SetCtrlVal(RecorderPanel, RECORDERPANEL_TEXTRecDate, DateStr());
    SetCtrlVal(RecorderPanel, RECORDERPANEL_TEXTRecTime, TimeStr());
    SetCtrlVal(RecorderPanel, RECORDERPANEL_NDISPRecSamples, 0);
}

// A disk that refuses the file ends the recording; what was written stays.
void checkWritten(int written) {
    if (!written) StopFlag = RECORDER_WRITE_FAILED;
}

// Timed mode: one sample request with the PARA0 record as it stands, and the wait for its
// answer. While the request travels, the lines written so far go to the disk. A stop request
// also ends the wait: STOP's dummy frame flushes the port, so the answer would never come.
void requestSample() {
    acq::FlushBothQueues();
    PackParameterFrame(0, FramePayload);
    CommandWord = RecorderSampleRequest;
    ArgumentWord = 0;
    BuildTxFrame(RecorderSampleRequest, 0, FramePayload);
    ResponseCode = 0;
    const double sent = Timer();
    WriteRequestBuffer();
    checkWritten(SyncRecorderRows());
    while (ResponseCode == 0 && StopFlag == 0) {
        if (Timer() - sent > LinkTimeout) {
            ShowStatus(STATUS_MAIN, CycleTimeoutText);
            StopFlag = RECORDER_TIMED_OUT;
            break;
        }
        ProcessSystemEventsUntil(sent + LinkTimeout + 0.001);
    }
}

// A sample answer (in external-trigger mode one the sensor sent by itself) becomes a line of
// the file. Answers with other codes are not recorded; their sample slot is lost.
void takeAnswer(Recording &rec) {
    if (ResponseCode == RecorderSampleRequest) {
        DecodeMeasurement(RecorderSampleRequest);
        PlotVideoBarGraph();
        showStatusBox(RecorderAppendingText);
        const int written = WriteRecorderRow(RecorderFilePath, ROW_SYNC_LATER);
        checkWritten(written);
        if (written) {
            ++rec.count;
            SetCtrlVal(RecorderPanel, RECORDERPANEL_NDISPRecSamples, rec.count);
            ShowStatus(STATUS_MAIN,
                       (std::string(RecorderActivePrefix) + std::to_string(rec.count)).c_str());
        }
    }
    ResponseCode = 0;
    FrameReceived = 0;
    FlushOutQ(ComPort);
}

void sampleSlot(Recording &rec) {
    rec.lastSample = Timer();
    showStatusBox(rec.mode == 0 ? RecorderBusyText : RecorderWaitingText);
    if (rec.mode == 0) requestSample();
    // An answer that came with a stop request is not written: the recorder's stop sends the
    // dummy frame, which clears the payload the answer stands in, and a line of zeros would
    // be a sample the sensor never reported.
    if (StopFlag == 0) takeAnswer(rec);
}

void showElapsed(Recording &rec) {
    const auto seconds = static_cast<std::int32_t>(Timer() - rec.start);
    if (seconds == rec.shownSeconds) return;
    rec.shownSeconds = seconds;
    ShowRecorderDuration(seconds);
}

// Sleeps until the next sample is due, the duration display needs its next second, or an
// event arrives (an answer, a trigger sample, an operator action). Lines still owed to the
// disk go there first.
void waitForNextTurn(const Recording &rec) {
    const double due = rec.lastSample + RecorderInterval;
    const double nextSecond = rec.start + rec.shownSeconds + 1;
    if (Timer() < due) checkWritten(SyncRecorderRows());
    ProcessSystemEventsUntil(StopFlag != 0 ? Timer() : std::min(due, nextSecond));
}

void runRecording(Recording &rec) {
    rec.start = rec.lastSample = Timer();
    StopFlag = 0;
    FrameReceived = 0;
    ResponseCode = 0;
    while (StopFlag == 0) {
        if (Timer() - rec.lastSample >= RecorderInterval) sampleSlot(rec);
        showElapsed(rec);
        if (rec.count >= rec.samples) {
            StopFlag = RECORDER_COMPLETED;
            break;
        }
        waitForNextTurn(rec);
    }
}

void showEndState() {
    for (const RecorderEndText &end : RecorderEndTexts) {
        if (end.state != StopFlag) continue;
        showStatusBox(end.box);
        if (end.state == RECORDER_COMPLETED)
            paintStatusBox(RecorderIdleColour, RecorderCompletedTextColour, 0);
        else
            SetCtrlAttribute(RecorderPanel, RECORDERPANEL_TEXTRecStatus, ATTR_TEXT_BGCOLOR,
                             RecorderAlarmColour);
        ShowStatus(STATUS_MAIN, end.status);
    }
}

void endRecording() {
    checkWritten(SyncRecorderRows());
    ResponseCode = 0;
    FrameReceived = 0;
    acq::FlushBothQueues();
    InstallReceiveNotification(ComPort);
    ProcessSystemEvents();
    setLinkButtonsDimmed(0);
    EndRecorderFile(StopFlag);
    showEndState();
    SetActiveCtrl(MainPanel, PANEL_BTNStop);
}

void startRecording() {
    const FileCheck file = prepareFile();
    if (file == FileCheck::Declined) return;
    preparePanels();
    Recording rec;
    GetCtrlVal(RecorderPanel, RECORDERPANEL_RINGRS232Mode, &rec.mode);
    rec.mode = rec.mode == 1 ? 1 : 0;
    unsigned short samples = 0;
    GetCtrlVal(RecorderPanel, RECORDERPANEL_NEDITRecSamples, &samples);
    rec.samples = samples;
    if (file == FileCheck::NotReplaceable || WriteRecorderHeader(rec.mode) == 0) {
        StopFlag = RECORDER_WRITE_FAILED;
    } else {
        acq::FlushBothQueues();
        if (rec.mode == 0)
            GetCtrlVal(RecorderPanel, RECORDERPANEL_NEDITRecTime, &RecorderInterval);
        else
            RecorderInterval = ExternalTriggerPoll;
        runRecording(rec);
    }
    endRecording();
}

// n × t whole seconds; a product beyond the 32-bit range shows the largest duration there is.
std::int32_t plannedSeconds(unsigned samples, double increment) {
    const double product = std::trunc(samples * increment);
    if (!(product < static_cast<double>(std::numeric_limits<std::int32_t>::max())))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::max(0.0, product));
}

void recorderSettingsChanged(int control) {
    unsigned short samples = 0;
    double increment = 0.0;
    GetCtrlVal(RecorderPanel, RECORDERPANEL_NEDITRecSamples, &samples);
    GetCtrlVal(RecorderPanel, RECORDERPANEL_NEDITRecTime, &increment);
    const bool show = control == RECORDERPANEL_NEDITRecTime
                          ? increment < RecorderDurationIncrementLimit
                          : samples < RecorderDurationSamplesLimit;
    if (show) ShowRecorderDuration(plannedSeconds(samples, increment));
    if (control == RECORDERPANEL_NEDITRecTime && increment == FlashButtonsIncrement) {
        SetCtrlAttribute(CalibPanel, CALIBPANEL_BTNWriteCalibXF, ATTR_VISIBLE, 1);
        SetCtrlAttribute(CalibPanel, CALIBPANEL_BTNReadCalibXF, ATTR_VISIBLE, 1);
    }
}

} // namespace

void ShowRecorderDuration(std::int32_t seconds) {
    const std::int32_t days = seconds / 86400;
    std::int32_t rest = seconds % 86400;
    const std::int32_t hours = rest / 3600;
    rest %= 3600;
    SetCtrlVal(RecorderPanel, RECORDERPANEL_NDISPRecDays, days);
    SetCtrlVal(RecorderPanel, RECORDERPANEL_NDISPRecHours, hours);
    SetCtrlVal(RecorderPanel, RECORDERPANEL_NDISPRecMinutes, rest / 60);
    SetCtrlVal(RecorderPanel, RECORDERPANEL_NDISPRecSeconds, rest % 60);
}

int CC_PICBTNrecfile(int, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT && SelectRecorderFile() != RECFILE_UNCHANGED) ShowRecorderFilePath();
    return 0;
}

int CC_NEDITRecTime(int, int control, int event, void *, int, int) {
    if (event == EVENT_VAL_CHANGED) recorderSettingsChanged(control);
    return 0;
}

int CC_NEDITRecSamples(int, int control, int event, void *, int, int) {
    if (event == EVENT_VAL_CHANGED) recorderSettingsChanged(control);
    return 0;
}

int CC_CBTNStartRecord(int, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT) startRecording();
    return 0;
}

int CC_PICBTNStopRecord(int, int, int event, void *, int, int) {
    switch (event) {
    case EVENT_LEFT_CLICK:
        StopFlag = RECORDER_STOPPED;
        SendDummyFrame(ComPort);
        break;
    case EVENT_COMMIT:
        StopFlag = RECORDER_STOPPED;
        for (int control : {PANEL_BTNVideo, PANEL_BTNRun, PANEL_ButtonTeach, PANEL_ButtonReset})
            SetCtrlAttribute(MainPanel, control, ATTR_DIMMED, 0);
        SetCtrlAttribute(RecorderPanel, RECORDERPANEL_CBTNStartRecord, ATTR_DIMMED, 0);
        Delay(0.1);
        break;
    default:
        break;
    }
    return 0;
}
