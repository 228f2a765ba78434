// The main panel's recorder page and its recording loop.
#include "recorder.h"

#include "acquisition.h"
#include "com232.h"
#include "connect.h"
#include "cycleloop.h"
#include "gui.h"
#include "panels.h"
#include "parameterset.h"
#include "recorderfile.h"
#include "serialport.h"
#include "staledisplay.h"
#include "toolkit.h"
#include "utility.h"

#include <algorithm>
#include <cmath>
#include <iterator>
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
    // External trigger: bytes read from the line that do not make a whole sample yet, when
    // the last of them came, and the samples that arrived spoilt and could not be taken.
    std::string pending;
    double bytesAt = 0.0;
    unsigned lost = 0;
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

// Everything else on the main panel that takes the line (a parameter transfer, RESET, the
// CONNECT popup, the switch to the touch-screen front end) would end the recording under the
// operator's hands, and another file chosen would leave the series without its file; they are
// dimmed while recording and given back as they were.
struct LineTaker {
    const int *panel;
    int control;
};
constexpr LineTaker kLineTakers[] = {
    {&MainPanel, PANEL_ButtonReset},
    {&MainPanel, PANEL_BTNSend},
    {&MainPanel, PANEL_BTNGet},
    {&MainPanel, PANEL_RBTRam},
    {&MainPanel, PANEL_RBTEeprom},
    {&MainPanel, PANEL_RBTFile},
    {&MainPanel, PANEL_TOGGBTNConnect},
    {&MainPanel, PANEL_TOGGBTNtouchpanel},
    {&RecorderPanel, RECORDERPANEL_PICBTNrecfile},
};
int g_lineTakersDimmed[std::size(kLineTakers)] = {};
int g_recording = 0;

void holdLineTakers() {
    for (std::size_t i = 0; i < std::size(kLineTakers); ++i) {
        const LineTaker &t = kLineTakers[i];
        GetCtrlAttribute(*t.panel, t.control, ATTR_DIMMED, &g_lineTakersDimmed[i]);
        SetCtrlAttribute(*t.panel, t.control, ATTR_DIMMED, 1);
    }
}

void releaseLineTakers() {
    for (std::size_t i = 0; i < std::size(kLineTakers); ++i)
        SetCtrlAttribute(*kLineTakers[i].panel, kLineTakers[i].control, ATTR_DIMMED,
                         g_lineTakersDimmed[i]);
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
    holdLineTakers();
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

std::string activeText(const Recording &rec) {
    std::string text = std::string(RecorderActivePrefix) + std::to_string(rec.count);
    if (rec.lost > 0) text += std::string(RecorderLostInfix) + std::to_string(rec.lost);
    return text;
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
            ShowStatus(STATUS_MAIN, LinkFailureText(CycleTimeoutText));
            MarkLiveDisplaysStale();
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
        // The history chart shows the series as it is recorded.
        PlotHistoryChart();
        PlotVideoBarGraph();
        showStatusBox(RecorderAppendingText);
        const int written = WriteRecorderRow(RecorderFilePath, ROW_SYNC_LATER);
        if (written == ROW_WRITTEN) {
            ++rec.count;
            SetCtrlVal(RecorderPanel, RECORDERPANEL_NDISPRecSamples, rec.count);
            ShowStatus(STATUS_MAIN, activeText(rec).c_str());
        } else {
            StopFlag = RecorderRowFailureState(written);
        }
    }
    ResponseCode = 0;
    FrameReceived = 0;
    FlushOutQ(ComPort);
}

void sampleSlot(Recording &rec) {
    rec.lastSample = Timer();
    showStatusBox(RecorderBusyText);
    requestSample();
    // An answer that came with a stop request is not written: the recorder's stop sends the
    // dummy frame, which clears the payload the answer stands in, and a line of zeros would
    // be a sample the sensor never reported.
    if (StopFlag == 0) takeAnswer(rec);
}

// ---- external trigger ------------------------------------------------------------------------
// The sensor sends its samples as fast as it is triggered, and several may stand in the input
// queue by the time the loop looks. The receive notification would keep only the first of them
// and drop the rest, so in this mode the queue is read directly and every sample is taken, in
// the order it came.

bool sampleHeaderAt(const std::string &bytes, std::size_t at) {
    static const char header[4] = {0x00, static_cast<char>(ResponseSyncWord & 0xFF), 0x00,
                                   static_cast<char>(RecorderSampleRequest)};
    return bytes.size() >= at + 4 && bytes.compare(at, 4, header, 4) == 0;
}

// A sample is whole when the next one's header follows it, or when nothing followed it for a
// few byte times: a frame cut short would otherwise borrow the first bytes of the next one.
double quietTime() {
    return std::max(0.002, 5.0 * 10.0 / BaudRateOfIndex(BaudIndex));
}

bool wholeSampleAhead(const Recording &rec) {
    const std::string &p = rec.pending;
    if (p.size() < static_cast<std::size_t>(FrameBytes) || !sampleHeaderAt(p, 0)) return false;
    if (p.size() >= static_cast<std::size_t>(FrameBytes) + 4) return sampleHeaderAt(p, FrameBytes);
    return Timer() - rec.bytesAt >= quietTime();
}

void readQueuedBytes(Recording &rec) {
    const int queued = GetInQLen(ComPort);
    if (queued <= 0) return;
    std::string chunk(static_cast<std::size_t>(queued), '\0');
    const int got = ComRd(ComPort, chunk.data(), queued);
    if (got <= 0) return;
    rec.pending.append(chunk, 0, static_cast<std::size_t>(got));
    rec.bytesAt = Timer();
}

// Bytes in front of the next sample header are what is left of spoilt samples: each started
// stretch of a frame's length counts as one sample lost. False when nothing could be dropped.
bool dropSpoiltBytes(Recording &rec) {
    std::size_t next = 1;
    while (next < rec.pending.size() && !sampleHeaderAt(rec.pending, next))
        ++next;
    // The tail may be the start of a header still arriving; it stays.
    if (next >= rec.pending.size()) next = rec.pending.size() > 3 ? rec.pending.size() - 3 : 0;
    if (next == 0) return false;
    rec.pending.erase(0, next);
    rec.lost += static_cast<unsigned>((next + FrameBytes - 1) / FrameBytes);
    ShowStatus(STATUS_MAIN, activeText(rec).c_str());
    return true;
}

// The front of the pending bytes cannot become a whole sample: no header there, or a header
// whose frame is cut short by the next header.
bool spoiltAhead(const Recording &rec) {
    const std::string &p = rec.pending;
    if (p.size() >= 4 && !sampleHeaderAt(p, 0)) return true;
    return p.size() >= static_cast<std::size_t>(FrameBytes) + 4 && !sampleHeaderAt(p, FrameBytes);
}

void takeTriggeredSamples(Recording &rec) {
    readQueuedBytes(rec);
    while (StopFlag == 0 && rec.count < rec.samples) {
        if (wholeSampleAhead(rec)) {
            std::copy_n(rec.pending.begin(), FrameBytes, ReceiveBuffer);
            rec.pending.erase(0, FrameBytes);
            ResponseCode = DecodeRxFrame();
            takeAnswer(rec);
        } else if (!spoiltAhead(rec) || !dropSpoiltBytes(rec)) {
            break;
        }
    }
    // The waiting text every poll interval, as long as no sample keeps the box busy.
    if (Timer() - rec.lastSample >= RecorderInterval) {
        rec.lastSample = Timer();
        showStatusBox(RecorderWaitingText);
    }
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
    double due = rec.lastSample + RecorderInterval;
    // A sample that came without a following one is taken once the line has been quiet.
    if (rec.mode == 1 && !rec.pending.empty()) due = std::min(due, rec.bytesAt + quietTime());
    const double nextSecond = rec.start + rec.shownSeconds + 1;
    if (Timer() < due) checkWritten(SyncRecorderRows());
    ProcessSystemEventsUntil(StopFlag != 0 ? Timer() : std::min(due, nextSecond));
}

void runRecording(Recording &rec) {
    rec.start = rec.lastSample = Timer();
    StopFlag = 0;
    FrameReceived = 0;
    ResponseCode = 0;
    // Triggered samples are read from the queue; the notification would take one and drop
    // the rest.
    if (rec.mode == 1) RemoveReceiveNotification(ComPort);
    while (StopFlag == 0) {
        if (rec.mode == 1)
            takeTriggeredSamples(rec);
        else if (Timer() - rec.lastSample >= RecorderInterval)
            sampleSlot(rec);
        showElapsed(rec);
        if (rec.count >= rec.samples) {
            StopFlag = RECORDER_COMPLETED;
            break;
        }
        waitForNextTurn(rec);
    }
}

void showEndState(const Recording &rec) {
    for (const RecorderEndText &end : RecorderEndTexts) {
        if (end.state != StopFlag) continue;
        showStatusBox(end.box);
        if (end.state == RECORDER_COMPLETED)
            paintStatusBox(RecorderIdleColour, RecorderCompletedTextColour, 0);
        else
            SetCtrlAttribute(RecorderPanel, RECORDERPANEL_TEXTRecStatus, ATTR_TEXT_BGCOLOR,
                             RecorderAlarmColour);
        std::string status =
            end.state == RECORDER_TIMED_OUT ? LinkFailureText(end.status) : end.status;
        if (rec.lost > 0) status += std::string(RecorderLostInfix) + std::to_string(rec.lost);
        ShowStatus(STATUS_MAIN, status.c_str());
    }
}

void endRecording(const Recording &rec) {
    checkWritten(SyncRecorderRows());
    // Samples lost on the line are written down with the series, so that the file does not
    // pass for a complete one.
    if (rec.lost > 0) {
        const int written =
            WriteRecorderNote(std::string(RecorderLostLabel) + std::to_string(rec.lost) + "\r\n");
        if (written != ROW_WRITTEN && StopFlag < RECORDER_WRITE_FAILED)
            StopFlag = RecorderRowFailureState(written);
    }
    ResponseCode = 0;
    FrameReceived = 0;
    acq::FlushBothQueues();
    InstallReceiveNotification(ComPort);
    ProcessSystemEvents();
    setLinkButtonsDimmed(0);
    releaseLineTakers();
    EndRecorderFile(StopFlag);
    showEndState(rec);
    SetActiveCtrl(MainPanel, PANEL_BTNStop);
}

void startRecording() {
    const FileCheck file = prepareFile();
    if (file == FileCheck::Declined) return;
    g_recording = 1;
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
    endRecording(rec);
    g_recording = 0;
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

int MainRecordingRunning() {
    return g_recording;
}

std::int32_t RecorderRowFailureState(int rowResult) {
    switch (rowResult) {
    case ROW_FILE_GONE:
        return RECORDER_FILE_GONE;
    case ROW_FILE_REPLACED:
        return RECORDER_FILE_REPLACED;
    default:
        return RECORDER_WRITE_FAILED;
    }
}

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
