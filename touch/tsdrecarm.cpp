// The touch-screen recorder's settings, arming and stop.
#include "tsdrecorder.h"
#include "tsdrecview.h"

#include "acquisition.h"
#include "com232.h"
#include "panels.h"
#include "recorder.h"
#include "recorderfile.h"
#include "recorderstate.h"
#include "toolkit.h"
#include "touch.h"
#include "utility.h"

#include <algorithm>
#include <string>

namespace {

// The touch-screen recorder writes the header of a timed series, without a sample count.
constexpr int kTouchHeaderMode = 0;

double timeIncrement() {
    double increment = 0.0;
    GetCtrlVal(TsdRecorderPanel, TSDRECORDERPANEL_NEDITRecTime, &increment);
    return increment;
}

void setTimeIncrement(double increment) {
    SetCtrlVal(TsdRecorderPanel, TSDRECORDERPANEL_NEDITRecTime, increment);
}

void stepTimeIncrement(double step) {
    setTimeIncrement(std::clamp(timeIncrement() + step, RecorderMinInterval, RecorderMaxIncrement));
}

// The interval is the increment plus the added interval; the timer never runs faster than
// once a second.
void takeInterval() {
    int added = 0;
    GetCtrlVal(TsdRecorderPanel, TSDRECORDERPANEL_RINGRecTimeAdd, &added);
    RecorderInterval = timeIncrement() + added;
    if (RecorderInterval < RecorderMinInterval) {
        RecorderInterval = RecorderMinInterval;
        setTimeIncrement(RecorderMinInterval);
    }
    SetCtrlAttribute(TsdRecorderPanel, TSDRECORDERPANEL_TIMER1interrupt, ATTR_INTERVAL,
                     RecorderInterval);
}

void prepare() {
    RecorderSampleCount = 0;
    LinkTimedOut = 0;
    takeInterval();
    tsdrec::SetLine(0, RecActiveText);
    tsdrec::SetLine(1, RecorderAppendText);
    tsdrec::SetLine(2, "");
    tsdrec::SetLine(3, (std::string(RecStartDatePrefix) + DateStr()).c_str());
    tsdrec::SetLine(4, (std::string(RecStartTimePrefix) + TimeStr()).c_str());
    tsdrec::ShowIndicators(1);
    tsdrec::ColourIndicators(RecorderIndicatorActive);
    DimmTSD_RECsettings(1);
}

void arm() {
    SetCtrlAttribute(TsdRecorderPanel, TSDRECORDERPANEL_TBTN_TSDStartRecord, ATTR_DIMMED, 1);
    tsdrec::EnableTimer(1);
    ShowStatus(STATUS_TSD, RecArmedStatus);
    RecorderArmed = 1;
}

// A fresh file with its header: an existing one only when the operator agrees, and only once
// it is really gone, so that a new series never lands behind an old one.
enum class FileStart { Ready, Declined, Failed };
FileStart startFile() {
    if (GetFileInfo(RecorderFilePath) == 1) {
        if (ConfirmPopup(RecorderStartOverwriteTitle, RecorderStartOverwriteQuestion) != 1)
            return FileStart::Declined;
        if (DeleteFile(RecorderFilePath) != 0) return FileStart::Failed;
    }
    return WriteRecorderHeader(kTouchHeaderMode) == 1 ? FileStart::Ready : FileStart::Failed;
}

void commitStart() {
    int toFile = 0;
    GetCtrlVal(TsdRecorderPanel, TSDRECORDERPANEL_RBToutfile, &toFile);
    if (!toFile) {
        RecorderToFile = 0;
        arm();
        return;
    }
    switch (startFile()) {
    case FileStart::Declined:
        // Nothing is armed; what the mouse-down prepared stays until STOP. The toggle goes
        // back off so that it does not show a recorder that runs.
        RecorderToFile = 0;
        RecorderArmed = 0;
        SetCtrlVal(TsdRecorderPanel, TSDRECORDERPANEL_TBTN_TSDStartRecord, 0);
        return;
    case FileStart::Failed:
        tsdrec::ReportFileFailure(ROW_FAILED);
        return;
    case FileStart::Ready:
        RecorderToFile = 1;
        arm();
        return;
    }
}

void disarm() {
    RecorderArmed = 0;
    // A sample the timer asked the cycle for is no longer wanted.
    RecorderAppendRequest = 0;
    tsdrec::EnableTimer(0);
    SetCtrlAttribute(TsdPanel, TSDPANEL_TTOGG_Recorder, ATTR_TEXT_BGCOLOR, RecorderNeutralColour);
    tsdrec::ShowIndicators(0);
    tsdrec::ColourIndicators(RecorderNeutralColour);
}

void finishStop() {
    tsdrec::SetLine(0, RecStoppedText);
    tsdrec::SetLine(1, "");
    tsdrec::ShowSampleCount();
    DimmTSD_RECsettings(0);
    for (int control : {PANEL_BTNVideo, PANEL_BTNRun, PANEL_ButtonTeach, PANEL_ButtonReset})
        SetCtrlAttribute(MainPanel, control, ATTR_DIMMED, 0);
    SetCtrlAttribute(TsdRecorderPanel, TSDRECORDERPANEL_TBTN_TSDStartRecord, ATTR_DIMMED, 0);
    SetCtrlVal(TsdRecorderPanel, TSDRECORDERPANEL_TBTN_TSDStartRecord, 0);
    ShowStatus(STATUS_TSD, RecStoppedStatus);
    EndRecorderFile(RECORDER_STOPPED);
    Delay(0.1);
}

// The file button: a replaced file gets its header at once; a file that cannot take it is
// reported.
void chooseFile() {
    const RecorderFileChoice choice = SelectRecorderFile();
    if (choice == RECFILE_UNCHANGED) return;
    if (choice == RECFILE_REPLACED &&
        (GetFileInfo(RecorderFilePath) != 0 || WriteRecorderHeader(kTouchHeaderMode) != 1))
        ShowStatus(STATUS_TSD, tsdrec::FileFailureStatus(ROW_FAILED));
    ShowRecorderFilePath();
}

void outputSwitched() {
    int toFile = 0;
    GetCtrlVal(TsdRecorderPanel, TSDRECORDERPANEL_RBToutfile, &toFile);
    for (int control : {TSDRECORDERPANEL_TSD_PICBTNrecfile, TSDRECORDERPANEL_TBOXRecFile})
        SetCtrlAttribute(TsdRecorderPanel, control, ATTR_DIMMED, toFile ? 0 : 1);
    SetCtrlVal(TsdRecorderPanel, TSDRECORDERPANEL_TBOXRecFile,
               toFile ? RecorderFilePath.c_str() : RecNoFileText);
}

} // namespace

int CC_TSD_PICBTNrecfile(int, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT) chooseFile();
    return 0;
}

int CC_RBToutfile(int, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT) outputSwitched();
    return 0;
}

int CC_PICBTNinctimeUP(int, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT) stepTimeIncrement(RecorderIncrementStep);
    return 0;
}

int CC_PICBTNinctimeDOWN(int, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT) stepTimeIncrement(-RecorderIncrementStep);
    return 0;
}

int CC_TBTN_TSDStartRecord(int, int, int event, void *, int, int) {
    if (event == EVENT_LEFT_CLICK) prepare();
    if (event == EVENT_COMMIT) commitStart();
    return 0;
}

int CC_PICBTN_TSDStopRecord(int, int, int event, void *, int, int) {
    if (event == EVENT_LEFT_CLICK) disarm();
    if (event == EVENT_COMMIT) finishStop();
    return 0;
}
