// The video thresholds: the static lines and previews, the threshold sliders, the reads of the
// threshold curves the sensor computes, and the links through which the parameter pages and
// GET reach them.
#include "video.h"

#include "acquisition.h"
#include "cycleloop.h"

#include "com232.h"
#include "gui.h"
#include "modes.h"
#include "panels.h"
#include "parameterset.h"
#include "paramtransfer.h"
#include "service.h"
#include "toolkit.h"
#include "videoblock.h"

#include <algorithm>
#include <iterator>

std::uint16_t StaticThresholdLines[2][VideoPointCount] = {};
std::uint16_t ThresholdPreviews[2][VideoPointCount] = {};

namespace {

constexpr int kPreviewStyle = VAL_THIN_LINE;

struct PanelCtrl {
    const int *panel;
    int control;
};

// What belongs to one sensor's threshold.
struct ThresholdSide {
    SensorSide sensor;
    int profile; // video selector of the sensor's profile
    int curve;   // video selector of its threshold curve
    PanelCtrl sliderMain, sliderTsd;
    PanelCtrl ringMain, ringTsd;
    int mainGraph;
    void (*plot)(const std::uint16_t *, const std::uint16_t *, const double *);
};

ThresholdSide sideOf(SensorSide sensor) {
    if (sensor == SENSOR_MASTER)
        return {SENSOR_MASTER,
                VIDEO_MASTER_PROFILE,
                VIDEO_MASTER_CURVE,
                {&Para1Panel, PARA1PANEL_SLIDEVideoTHD_A},
                {&TsdPara1Panel, TSDPARA1PANEL_SLIDEVideoTHD_A},
                {&Para1Panel, PARA1PANEL_DROPvthdmodeA},
                {&TsdPara1Panel, TSDPARA1PANEL_DROPvthdmodeA},
                PANEL_GRAPHVideoMaster,
                PlotVideoGraphMaster};
    return {SENSOR_SLAVE,
            VIDEO_SLAVE_PROFILE,
            VIDEO_SLAVE_CURVE,
            {&Para2Panel, PARA2PANEL_SLIDEVideoTHD_B},
            {&TsdPara2Panel, TSDPARA2PANEL_SLIDEVideoTHD_B},
            {&Para2Panel, PARA2PANEL_DROPvthdmodeB},
            {&TsdPara2Panel, TSDPARA2PANEL_DROPvthdmodeB},
            PANEL_GRAPHVideoSlave,
            PlotVideoGraphSlave};
}

// A control's value on the front end in use.
unsigned int frontValue(const PanelCtrl &main, const PanelCtrl &tsd) {
    const PanelCtrl &c = TsdMode == 1 ? tsd : main;
    unsigned int value = 0;
    GetCtrlVal(*c.panel, c.control, &value);
    return value;
}

bool dynamicChosen(const ThresholdSide &s) {
    return frontValue(s.ringMain, s.ringTsd) != 0;
}

void setStaticLine(SensorSide sensor, std::uint16_t level) {
    std::fill(std::begin(StaticThresholdLines[sensor]), std::end(StaticThresholdLines[sensor]),
              level);
}

// The sensor's graph with its profile and the static line (dynamic = 0) or the curve.
void plotWithThreshold(const ThresholdSide &s, bool dynamic) {
    s.plot(VideoBuffers[s.profile],
           dynamic ? VideoBuffers[s.curve] : StaticThresholdLines[s.sensor],
           Sensor.VideoXPositions);
}

// The preview in dynamic mode: the profile and the sensor's curve as the video graph shows
// them, and the profile scaled by the slider as a thin line beside the curve.
void plotPreview(const ThresholdSide &s) {
    const VideoGraphTarget g = VideoGraphOf(s.sensor);
    double y[VideoPointCount];
    DeleteGraphPlot(g.panel, g.control, -1, VAL_NO_DRAW);
    SetCtrlAttribute(g.panel, g.control, ATTR_REFRESH_GRAPH, 0);
    const struct {
        const std::uint16_t *values;
        int colour;
        int style;
    } curves[] = {{VideoBuffers[s.profile], VideoProfileColour, VAL_FAT_LINE},
                  {VideoBuffers[s.curve], VideoThresholdColour, VAL_FAT_LINE},
                  {ThresholdPreviews[s.sensor], VideoThresholdColour, kPreviewStyle}};
    for (const auto &curve : curves) {
        std::copy(curve.values, curve.values + VideoPointCount, y);
        PlotXY(g.panel, g.control, Sensor.VideoXPositions, y, VideoPointCount, curve.style,
               VAL_SIMPLE_DOT, VAL_SOLID, curve.colour);
    }
    RefreshGraph(g.panel, g.control);
}

void sliderMoved(const ThresholdSide &s) {
    SetCtrlAttribute(MainPanel, s.mainGraph, ATTR_VISIBLE, 1);
    SetCtrlAttribute(MainPanel, PANEL_CHARTHistory, ATTR_VISIBLE, 0);
    const unsigned int percent = frontValue(s.sliderMain, s.sliderTsd);
    if (!dynamicChosen(s)) {
        setStaticLine(s.sensor, static_cast<std::uint16_t>(percent * Sensor.VideoFullScale / 100u));
        plotWithThreshold(s, false);
        return;
    }
    for (int i = 0; i < VideoPointCount; ++i)
        ThresholdPreviews[s.sensor][i] =
            static_cast<std::uint16_t>(VideoBuffers[s.profile][i] * percent / 100u);
    plotPreview(s);
}

// A sequence started inside the video cycle's wait ends the cycle and takes the line. What the
// cycle asked for comes in first (a block whole, a measurement answer as its one frame), or it
// would arrive on top of the sequence's own answer; then it is flushed, and the cycle's wait
// ends without it when the sequence returns.
void takeLineFromVideoCycle() {
    if (!VideoCycleRunning()) return;
    StopFlag = 1;
    AwaitPolledAnswer();
    AbandonMeasurementExchange();
    acq::FlushBothQueues();
    InstallReceiveNotification(ComPort);
}

// The same for a running measurement cycle: its answer in flight would otherwise arrive in
// front of the block and be taken for the first points of the profile.
void takeLineFromMeasurementCycle() {
    if (!MainCycleRunning() && !TouchCycleRunning()) return;
    StopFlag = 1;
    acq::AwaitCycleAnswer();
    acq::FlushBothQueues();
}

// A fresh profile before the operator drags, so that the preview scales what the line sees
// now. The read needs StopFlag 0 for its block waits and leaves it at 1: a running cycle ends.
void sliderPressed(const ThresholdSide &s) {
    if (!dynamicChosen(s)) return;
    takeLineFromVideoCycle();
    takeLineFromMeasurementCycle();
    RemoveReceiveNotification(ComPort);
    StopFlag = 0;
    acq::FlushBothQueues();
    if (ReadVideoBlock(0, s.profile) > 0) ReadVideoBlock(VideoBlockPoints, s.profile);
    InstallReceiveNotification(ComPort);
    StopFlag = 1;
    ProcessSystemEvents();
}

int sliderCallback(SensorSide sensor, int event) {
    const ThresholdSide s = sideOf(sensor);
    if (event == EVENT_VAL_CHANGED) sliderMoved(s);
    if (event == EVENT_LEFT_CLICK) sliderPressed(s);
    return 0;
}

int readThresholdCurve(SensorSide sensor) {
    const ThresholdSide s = sideOf(sensor);
    RemoveReceiveNotification(ComPort);
    acq::FlushBothQueues();
    const std::int32_t before = StopFlag;
    StopFlag = 0;
    if (ReadVideoBlock(0, s.curve) == 1) ReadVideoBlock(VideoBlockPoints, s.curve);
    InstallReceiveNotification(ComPort);
    // A STOP during the read stands; otherwise a suspended cycle goes on and an idle program
    // stays idle.
    if (StopFlag == 0) StopFlag = before;

    const VideoGraphTarget g = VideoGraphOf(sensor);
    SetAxisScalingMode(g.panel, g.control, VAL_LEFT_YAXIS, VAL_MANUAL, 1.0,
                       static_cast<double>(Sensor.VideoFullScale));
    plotWithThreshold(s, dynamicChosen(s));
    return 0;
}

// ---- the links to the parameter units -------------------------------------------------------

void plotVideoGraph(SensorSide sensor, int dynamic) {
    plotWithThreshold(sideOf(sensor), dynamic != 0);
}

void takePreviewAsCurve(SensorSide sensor) {
    const ThresholdSide s = sideOf(sensor);
    std::copy(std::begin(ThresholdPreviews[sensor]), std::end(ThresholdPreviews[sensor]),
              VideoBuffers[s.curve]);
}

// GET shows the curve the sensor now applies, and the preview starts from it.
void readCurveForParameters(SensorSide sensor) {
    readThresholdCurve(sensor);
    const ThresholdSide s = sideOf(sensor);
    std::copy(VideoBuffers[s.curve], VideoBuffers[s.curve] + VideoPointCount,
              ThresholdPreviews[sensor]);
}

// While the video cycle reads its blocks the receive notification is off, and the save's
// acknowledge would never be seen; the save ends the cycle first, as the slider does.
int saveAutoThreshold(SensorSide sensor, std::uint16_t threshold, std::uint16_t modeWord) {
    takeLineFromVideoCycle();
    if (sensor == SENSOR_MASTER) return SaveVideoThresholdMaster(threshold, modeWord);
    return SaveVideoThresholdSlave(threshold, modeWord);
}

} // namespace

int ReadThresholdCurveMaster() {
    return readThresholdCurve(SENSOR_MASTER);
}

int ReadThresholdCurveSlave() {
    return readThresholdCurve(SENSOR_SLAVE);
}

void ConnectVideoUnit() {
    VideoGraphLink link;
    link.setStaticLine = setStaticLine;
    link.plotVideoGraph = plotVideoGraph;
    link.takePreviewAsCurve = takePreviewAsCurve;
    link.readThresholdCurve = readThresholdCurve;
    ConnectVideoGraphs(link);
    SetVideoThresholdSaver(saveAutoThreshold);
    SetThresholdCurveReader(readCurveForParameters);
}

void InitialiseVideoGraphs() {
    for (int i = 0; i < VideoPointCount; ++i)
        Sensor.VideoXPositions[i] = static_cast<double>(i) * Sensor.PixelCount / VideoPointCount;
    const unsigned int fullScale = Sensor.VideoFullScale;
    setStaticLine(SENSOR_MASTER,
                  static_cast<std::uint16_t>(fullScale * ParameterSet.PARA1.VideoThdFix / 100u));
    setStaticLine(SENSOR_SLAVE,
                  static_cast<std::uint16_t>(fullScale * ParameterSet.PARA2.VideoThdFix / 100u));
    const PanelCtrl graphs[] = {{&MainPanel, PANEL_GRAPHVideoMaster},
                                {&MainPanel, PANEL_GRAPHVideoSlave},
                                {&TsdVideoPanel, TSDVIDEOPANEL_GRAPHVideoMaster},
                                {&TsdVideoPanel, TSDVIDEOPANEL_GRAPHVideoSlave}};
    for (const PanelCtrl &g : graphs)
        SetAxisScalingMode(*g.panel, g.control, VAL_XAXIS, VAL_MANUAL, 1.0,
                           static_cast<double>(Sensor.PixelCount));
    for (SensorSide sensor : {SENSOR_MASTER, SENSOR_SLAVE}) {
        const SensorParaRecord &record =
            sensor == SENSOR_MASTER ? ParameterSet.PARA1 : ParameterSet.PARA2;
        plotWithThreshold(sideOf(sensor), record.VideoThdMode == 1);
    }
}

int CC_SLIDEVideoTHD_A(int, int, int event, void *, int, int) {
    return sliderCallback(SENSOR_MASTER, event);
}

int CC_SLIDEVideoTHD_B(int, int, int event, void *, int, int) {
    return sliderCallback(SENSOR_SLAVE, event);
}
