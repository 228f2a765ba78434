// The video cycle of both front ends and the VIDEO button.
#include "video.h"

#include "acquisition.h"
#include "cycleloop.h"

#include "com232.h"
#include "frontend.h"
#include "gui.h"
#include "panels.h"
#include "parameterset.h"
#include "paramtransfer.h"
#include "staledisplay.h"
#include "toolkit.h"
#include "videoblock.h"

#include <cstring>

namespace {

int g_videoLoopRunning = 0;

// What the two front ends do differently inside the shared loop.
struct VideoFront {
    const int *panel; // the panel that holds both video graphs
    int masterGraph, slaveGraph;
    void (*plotBars)();
};

const VideoFront kMainFront = {&MainPanel, PANEL_GRAPHVideoMaster, PANEL_GRAPHVideoSlave,
                               PlotVideoBarGraph};
const VideoFront kTouchFront = {&TsdVideoPanel, TSDVIDEOPANEL_GRAPHVideoMaster,
                                TSDVIDEOPANEL_GRAPHVideoSlave, PlotTSD_VIDEOBarGraph};

// Both profiles, block by block, stopping at the first block that fails.
bool readProfiles() {
    for (int selector : {VIDEO_MASTER_PROFILE, VIDEO_SLAVE_PROFILE})
        for (int first : {0, VideoBlockPoints})
            if (ReadVideoBlock(first, selector) != 1) return false;
    return true;
}

// The threshold the electronics apply: the static line in static mode, else the curve last
// read from the sensor.
const std::uint16_t *shownThreshold(SensorSide sensor) {
    const SensorParaRecord &record =
        sensor == SENSOR_MASTER ? ParameterSet.PARA1 : ParameterSet.PARA2;
    if (record.VideoThdMode == 0) return StaticThresholdLines[sensor];
    return VideoBuffers[sensor == SENSOR_MASTER ? VIDEO_MASTER_CURVE : VIDEO_SLAVE_CURVE];
}

void drawTurn(const VideoFront &front) {
    const int panel = *front.panel;
    const double pixels = Sensor.PixelCount;
    SetAxisScalingMode(panel, front.masterGraph, VAL_XAXIS, VAL_MANUAL, 1.0, pixels);
    SetAxisScalingMode(panel, front.slaveGraph, VAL_XAXIS, VAL_MANUAL, 1.0, pixels);
    PlotVideoGraphMaster(VideoBuffers[VIDEO_MASTER_PROFILE], shownThreshold(SENSOR_MASTER),
                         Sensor.VideoXPositions);
    PlotVideoGraphSlave(VideoBuffers[VIDEO_SLAVE_PROFILE], shownThreshold(SENSOR_SLAVE),
                        Sensor.VideoXPositions);
    front.plotBars();
}

void runVideoLoop(const VideoFront &front) {
    g_videoLoopRunning = 1;
    PostFeedEvent(FeedEventKind::CycleStarted, 2);
    StopFlag = 0;
    LinkTimedOut = 0;
    std::uint16_t command = AlternateMeasurementRequest; // the first turn asks with 8
    for (;;) {
        command = acq::NextMeasurementCommand(command);
        // The measurement request goes out with zero data words: what the last answer left in
        // the payload is no PARA0 record, and the electronics would take it for one.
        std::memset(FramePayload, 0, sizeof FramePayload);
        const int answer = StartMeasurementExchange(command);
        if (answer != MeasurementRequest && answer != AlternateMeasurementRequest) {
            StopFlag = 1;
            break;
        }
        DecodeMeasurement(command);
        // The blocks are raw bytes: the notification would take 36 of them for a frame.
        RemoveReceiveNotification(ComPort);
        acq::FlushBothQueues();
        if (!readProfiles()) {
            StopFlag = 1;
            break;
        }
        InstallReceiveNotification(ComPort);
        drawTurn(front);
        FeedMeasurement(SampleSource::Video, command);
        if (StopFlag != 0) break;
    }
    InstallReceiveNotification(ComPort);
    acq::FlushBothQueues();
    if (LinkTimedOut == 1) MarkLiveDisplaysStale();
    g_videoLoopRunning = 0;
    PostFeedEvent(FeedEventKind::CycleStopped, 2);
}

// Parameter transfers and the cycles would compete with the video cycle for the line.
void prepareMainPanel() {
    for (int control : {PANEL_CHARTHistory, PANEL_TOGGBTNZoom, PANEL_RINGgtype})
        SetCtrlAttribute(MainPanel, control, ATTR_VISIBLE, 0);
    for (int control : {PANEL_GRAPHVideoMaster, PANEL_GRAPHVideoSlave})
        SetCtrlAttribute(MainPanel, control, ATTR_VISIBLE, 1);
    for (int control : {PANEL_BTNRun, PANEL_BTNVideo, PANEL_ButtonTeach, PANEL_ButtonReset,
                        PANEL_BTNSend, PANEL_BTNGet, PANEL_RBTRam, PANEL_RBTEeprom, PANEL_RBTFile})
        SetCtrlAttribute(MainPanel, control, ATTR_DIMMED, 1);
}

// The Video view with the value strip comes to the front; every other view closes.
void prepareTouchPanel() {
    for (int toggle :
         {TSDPANEL_TTOGG_Para0, TSDPANEL_TTOGG_Para1, TSDPANEL_TTOGG_Para2, TSDPANEL_TTOGG_Num,
          TSDPANEL_TTOGG_Graph, TSDPANEL_TTOGG_Recorder, TSDPANEL_TTOGG_Connect})
        SetCtrlVal(TsdPanel, toggle, 0);
    for (int view : {TsdNumPanel, TsdRecorderPanel, TsdPara0Panel, TsdPara1Panel, TsdPara2Panel,
                     TsdConnectPanel})
        HidePanel(view);
    DisplayPanel(TsdVideoPanel);
    DisplayPanel(TsdValuePanel);
    SetCtrlAttribute(TsdPanel, TSDPANEL_TEXTIdle, ATTR_VISIBLE, 0);
    SetCtrlAttribute(TsdPanel, TSDPANEL_TSDTEXTStatus, ATTR_TEXT_BGCOLOR, TsdStatusNeutralColour);
    SetCtrlAttribute(TsdPanel, TSDPANEL_BTNVideo, ATTR_TEXT_BGCOLOR, TsdVideoRunningColour);
    for (int control :
         {TSDPANEL_BTNRun, TSDPANEL_BTNVideo, TSDPANEL_ButtonTeach, TSDPANEL_ButtonReset,
          TSDPANEL_BTNSend, TSDPANEL_BTNGet, TSDPANEL_RBTRam, TSDPANEL_RBTEeprom})
        SetCtrlAttribute(TsdPanel, control, ATTR_DIMMED, 1);
}

// The video cycle reads the sensor's RAM; GET and SEND afterwards use it as well.
void selectRam() {
    ParameterMemory = 1;
    SetCtrlVal(MainPanel, PANEL_RBTRam, 1);
    SetCtrlVal(MainPanel, PANEL_RBTEeprom, 0);
    SetCtrlVal(MainPanel, PANEL_RBTFile, 0);
    SetCtrlVal(TsdPanel, TSDPANEL_RBTRam, 1);
    SetCtrlVal(TsdPanel, TSDPANEL_RBTEeprom, 0);
}

} // namespace

void RunVideoCycle() {
    prepareMainPanel();
    runVideoLoop(kMainFront);
}

void PushTSD_VIDEO() {
    prepareTouchPanel();
    runVideoLoop(kTouchFront);
}

int VideoCycleRunning() {
    return g_videoLoopRunning;
}

int CC_BTNVideo(int panel, int control, int event, void *, int, int) {
    switch (event) {
    case EVENT_LEFT_CLICK:
        VideoArmed = 1;
        if (TsdMode == 0) SendDummyFrame(ComPort);
        break;
    case EVENT_COMMIT:
        SetCtrlAttribute(RecorderPanel, RECORDERPANEL_CBTNStartRecord, ATTR_DIMMED, 1);
        selectRam();
        if (TsdMode == 1)
            PushTSD_VIDEO();
        else
            RunVideoCycle();
        break;
    case EVENT_RIGHT_CLICK:
        if (panel == MainPanel)
            ToggleHelpText(MainPanel, PANEL_TEXTHelp, MainPanel, control, HelpGap, HelpRise,
                           VideoHelpText);
        break;
    default:
        break;
    }
    return 0;
}
