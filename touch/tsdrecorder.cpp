// The touch-screen recorder's state and what happens to each sample it takes.
#include "tsdrecorder.h"
#include "tsdrecview.h"

#include "acquisition.h"
#include "com232.h"
#include "gui.h"
#include "panels.h"
#include "recorder.h"
#include "recorderfile.h"
#include "recorderstate.h"
#include "toolkit.h"
#include "utility.h"

#include <algorithm>
#include <string>

int RecorderArmed = 0;
int RecorderToFile = 0;
std::uint32_t RecorderSampleCount = 0;
int RecorderAppendRequest = 0;

namespace {

// The times of the last 100 samples, oldest first; the newest stands in the last slot, and the
// first slot stays empty until 100 samples have been taken. The chart shows the same samples.
constexpr int kRecentSlots = 100;
std::array<std::string, kRecentSlots> g_recentTimes;

void pushSampleTime(const std::string &time) {
    std::rotate(g_recentTimes.begin(), g_recentTimes.begin() + 1, g_recentTimes.end());
    g_recentTimes.back() = time;
}

void showSampleTimes() {
    SetCtrlVal(TsdRecorderPanel, TSDRECORDERPANEL_TEXTRecTimeNewest, g_recentTimes.back());
    SetCtrlVal(TsdRecorderPanel, TSDRECORDERPANEL_TEXTRecTimeOldest, g_recentTimes.front());
}

const RecorderEndText &fileFailureText(int rowResult) {
    const std::int32_t state = RecorderRowFailureState(rowResult);
    for (const RecorderEndText &end : RecorderEndTexts)
        if (end.state == state) return end;
    return RecorderEndTexts[0];
}

int g_lastRowResult = ROW_WRITTEN;

} // namespace

void ResetTouchRecorder() {
    RecorderArmed = 0;
    RecorderToFile = 0;
    RecorderSampleCount = 0;
    RecorderAppendRequest = 0;
    g_recentTimes.fill(std::string());
}

std::string NewestRecorderSampleTime() {
    return g_recentTimes.back();
}

std::string OldestRecorderSampleTime() {
    return g_recentTimes.front();
}

namespace tsdrec {

void SetLine(int line, const char *text) {
    ReplaceTextBoxLine(TsdRecorderPanel, TSDRECORDERPANEL_TBOXRecorder, line, text);
}

void ShowSampleCount() {
    SetLine(2, (std::string(RecSamplesPrefix) + std::to_string(RecorderSampleCount)).c_str());
}

void ColourIndicators(int colour) {
    SetCtrlAttribute(TsdPanel, TSDPANEL_TEXTRecIndicator, ATTR_TEXT_BGCOLOR, colour);
    SetCtrlAttribute(TsdRecorderPanel, TSDRECORDERPANEL_TEXTRecIndicator, ATTR_TEXT_BGCOLOR,
                     colour);
}

void ShowIndicators(int visible) {
    SetCtrlAttribute(TsdPanel, TSDPANEL_TEXTRecIndicator, ATTR_VISIBLE, visible);
    SetCtrlAttribute(TsdRecorderPanel, TSDRECORDERPANEL_TEXTRecIndicator, ATTR_VISIBLE, visible);
}

void EnableTimer(int enabled) {
    SetCtrlAttribute(TsdRecorderPanel, TSDRECORDERPANEL_TIMER1interrupt, ATTR_ENABLED, enabled);
}

SampleOutcome RecordSample() {
    if (RecorderSampleCount >= RecorderSampleCap) {
        RecorderSampleCount = RecorderSampleCap;
        return SAMPLE_SKIPPED;
    }
    // The count says how many lines the file holds: a line refused is no sample of the series.
    if (RecorderToFile == 1) {
        g_lastRowResult = WriteRecorderDataToFile(RecorderFilePath);
        if (g_lastRowResult != ROW_WRITTEN) return SAMPLE_WRITE_FAILED;
    }
    ++RecorderSampleCount;
    pushSampleTime(TimeStr());
    showSampleTimes();
    PlotTSD_RECGraph();
    return RecorderSampleCount >= RecorderSampleCap ? SAMPLE_FULL : SAMPLE_RECORDED;
}

void ShowOutcome(SampleOutcome outcome) {
    if (outcome == SAMPLE_SKIPPED) return;
    ShowSampleCount();
    if (outcome == SAMPLE_WRITE_FAILED) ReportFileFailure(g_lastRowResult);
    if (outcome != SAMPLE_FULL) return;
    // The series is complete at its cap: the recording ends as by its stop button, and the
    // view says why.
    StopTouchRecorder();
    SetLine(0, RecFullText);
    SetLine(1, RecFullDetail);
    ShowStatus(STATUS_TSD, RecFullStatus);
}

const char *FileFailureStatus(int rowResult) {
    return fileFailureText(rowResult).status;
}

void ReportFileFailure(int rowResult) {
    const RecorderEndText &text = fileFailureText(rowResult);
    RecorderArmed = 0;
    RecorderToFile = 0;
    RecorderAppendRequest = 0;
    EnableTimer(0);
    // The start toggle stays dimmed with the settings until STOP gives them back, as after
    // any recording; it no longer shows a recorder that runs.
    SetCtrlVal(TsdRecorderPanel, TSDRECORDERPANEL_TBTN_TSDStartRecord, 0);
    SetLine(0, text.box);
    SetLine(1, "");
    ShowIndicators(1);
    ColourIndicators(RecorderIndicatorAlarm);
    ShowStatus(STATUS_TSD, text.status);
}

} // namespace tsdrec

int WriteRecorderDataToFile(const std::string &path) {
    tsdrec::SetLine(1, RecWriteDataText);
    return WriteRecorderRow(path, ROW_SYNC_NOW);
}

void TakeCycleRecorderSample() {
    // A sample requested before STOP disarmed the recorder is not recorded after it.
    if (RecorderArmed != 1) return;
    DecodeMeasurement(RecorderSampleRequest);
    tsdrec::ColourIndicators(RecorderIndicatorActive);
    const tsdrec::SampleOutcome outcome = tsdrec::RecordSample();
    if (outcome == tsdrec::SAMPLE_SKIPPED) return;
    tsdrec::SetLine(0, RecActiveText);
    tsdrec::SetLine(1, RecDataValidText);
    tsdrec::ShowOutcome(outcome);
}

void StopTouchRecorder() {
    if (RecorderArmed != 1) return;
    CC_PICBTN_TSDStopRecord(TsdRecorderPanel, TSDRECORDERPANEL_PICBTN_TSDStopRecord,
                            EVENT_LEFT_CLICK, nullptr, 0, 0);
    CC_PICBTN_TSDStopRecord(TsdRecorderPanel, TSDRECORDERPANEL_PICBTN_TSDStopRecord, EVENT_COMMIT,
                            nullptr, 0, 0);
}
