// Start-up and shutdown, the panel callbacks of both front ends, the page toggles of the main
// panel and the dimming of the command buttons.
#include "startup.h"

#include "acquisition.h"
#include "bargraph.h"
#include "com232.h"
#include "connect.h"
#include "frontend.h"
#include "identify.h"
#include "logo.h"
#include "panels.h"
#include "paramdisplay.h"
#include "parameterset.h"
#include "feed.h"
#include "plant.h"
#include "paramtransfer.h"
#include "popup.h"
#include "recorder.h"
#include "recorderstate.h"
#include "sensoridentity.h"
#include "serialport.h"
#include "settings.h"
#include "statspage.h"
#include "toolkit.h"
#include "touch.h"
#include "tsdrecorder.h"
#include "utility.h"
#include "video.h"
#include "videograph.h"

#include <string>

namespace {

std::string ProgramDir;
std::string SettingsFilePath;

// The main panel's size as the resource gives it; the right double click restores it.
constexpr int RestoredHeight = 534;
constexpr int RestoredWidth = 777;

void showStatusLine(int line, const char *text) {
    switch (line) {
    case STATUS_MAIN:
        SetCtrlVal(MainPanel, PANEL_TEXTStatus, text);
        break;
    case STATUS_TSD:
        SetCtrlVal(TsdPanel, TSDPANEL_TSDTEXTStatus, text);
        break;
    case STATUS_COM_MAIN:
        SetCtrlVal(ConnectPanel, CONNECTPANEL_TEXTComStatus, text);
        break;
    case STATUS_COM_TSD:
        SetCtrlVal(TsdConnectPanel, TSDCONNECTPANEL_TEXTComStatus, text);
        break;
    default:
        break;
    }
}

int touchScreenInFront() {
    return TsdMode;
}

// Start values of the shared state (the parameter set, the sensor identity, the shell).
void initialiseState() {
    SetParameterDefaults();
    ResetSensorIdentity();
    TsdMode = 0;
    StopFlag = 1;
    ZoomState = 0;
    ComPort = 1;
    SavedComPort = 1;
    BaudIndex = 1;
    SavedBaudIndex = 1;
    ParameterMemory = 1;
    ResetAcquisitionState();
    ConnectVideoUnit();
    ConnectTouchFrontEnd();
    InitialiseCalibrationPage();
}

// The bar graphs start empty with cursor 1 at the left and cursor 2 hidden.
void initialiseBarGraphs() {
    for (int graph : {PANEL_GRAPHBarMaster, PANEL_GRAPHBarSlave}) {
        DeleteGraphPlot(MainPanel, graph, -1, VAL_IMMEDIATE_DRAW);
        SetGraphCursor(MainPanel, graph, 1, 0.0, 1.0);
        SetCursorAttribute(MainPanel, graph, 2, ATTR_CURSOR_POINT_STYLE, VAL_NO_POINT);
    }
    // The colours of the bars and the video graphs say something; their legends say what. The
    // main panel's bars share one legend in the row of their captions (legend_Bars in the form).
    const struct {
        int *panel;
        int graph;
        const char *legend;
        const char *words;
    } legends[] = {
        {&MainPanel, PANEL_GRAPHBarMaster, "", BarLegendWords},
        {&MainPanel, PANEL_GRAPHBarSlave, "", BarLegendWords},
        {&TsdPanel, TSDPANEL_GRAPHBarMaster, BarLegend, BarLegendWords},
        {&TsdPanel, TSDPANEL_GRAPHBarSlave, BarLegend, BarLegendWords},
        {&MainPanel, PANEL_GRAPHVideoMaster, VideoLegend, VideoLegendWords},
        {&MainPanel, PANEL_GRAPHVideoSlave, VideoLegend, VideoLegendWords},
        {&TsdVideoPanel, TSDVIDEOPANEL_GRAPHVideoMaster, VideoLegend, VideoLegendWords},
        {&TsdVideoPanel, TSDVIDEOPANEL_GRAPHVideoSlave, VideoLegend, VideoLegendWords},
    };
    for (const auto &l : legends) {
        SetCtrlAttribute(*l.panel, l.graph, ATTR_XNAME, l.legend);
        SetCtrlAttribute(*l.panel, l.graph, ATTR_TOOLTIP_TEXT, l.words);
    }
}

// A CONNECT popup that the start-up opened keeps the keyboard.
void keyboardToOpenPopup(int popup) {
    int shown = 0;
    GetPanelAttribute(popup, ATTR_PANEL_VISIBLE, &shown);
    if (shown) SetActivePanel(popup);
}

void showFrontEnd(int connectResult) {
    DisplayPanel(MainPanel);
    DisplayPanel(Para0Panel);
    SetCalibEditMode(1);
    if (TsdMode == 0) {
        SetActivePanel(MainPanel);
        SetActiveCtrl(MainPanel, PANEL_BTNStop);
        keyboardToOpenPopup(ConnectPanel);
        return;
    }
    DisplayPanel(TsdPanel);
    DisplayPanel(TsdNumPanel);
    FitWindowToTouchFrontEnd(1);
    if (connectResult < 0) {
        SetCtrlVal(TsdPanel, TSDPANEL_TTOGG_Connect, 1);
        OpenConnectPopup(1);
    }
    SetCtrlVal(TsdPanel, TSDPANEL_TTOGG_Num, 1);
    SetActivePanel(TsdPanel);
    SetActiveCtrl(TsdPanel, TSDPANEL_TTOGG_Num);
    keyboardToOpenPopup(TsdConnectPanel);
}

// The main panel back to its resource size, centred on the screen.
void restoreMainPanel() {
    SetPanelAttribute(MainPanel, ATTR_WINDOW_ZOOM, VAL_NO_ZOOM);
    SetPanelSize(MainPanel, RestoredHeight, RestoredWidth);
    SetPanelPos(MainPanel, VAL_AUTO_CENTER, VAL_AUTO_CENTER);
}

// Gives a running cycle the chance to see StopFlag before the event loop ends.
// Closing the program ends a recording only when the operator agrees; the lines written stay
// whole in the file either way.
bool mayEndRecordings() {
    if (!MainRecordingRunning() && RecorderArmed != 1) return true;
    if (ConfirmPopup(RecordingRunningTitle, RecordingRunningQuestion) != 1) return false;
    StopTouchRecorder();
    return true;
}

void stopAndQuit() {
    StopFlag = 1;
    Delay(0.2);
    QuitUserInterface(0);
}

struct PageToggle {
    int toggle;
    int *page;
};
const PageToggle pageToggles[] = {
    {PANEL_TOGGBTN_Para0, &Para0Panel},       {PANEL_TOGGBTN_Para1, &Para1Panel},
    {PANEL_TOGGBTN_Para2, &Para2Panel},       {PANEL_TOGGBTN_Calib, &CalibPanel},
    {PANEL_TOGGBTN_Recorder, &RecorderPanel}, {PANEL_TOGGBTN_Stats, &StatsPanel},
};

int pageToggle(int control, int event) {
    for (const PageToggle &entry : pageToggles) {
        if (entry.toggle == control) continue;
        if (event == EVENT_LEFT_CLICK)
            SetCtrlVal(MainPanel, entry.toggle, 0);
        else if (event == EVENT_COMMIT)
            HidePanel(*entry.page);
    }
    if (event == EVENT_COMMIT) {
        for (const PageToggle &entry : pageToggles) {
            if (entry.toggle == control) DisplayPanel(*entry.page);
        }
    }
    return 0;
}

} // namespace

void InstallStatusLines() {
    SetStatusDisplay(showStatusLine);
    SetFrontEndQuery(touchScreenInFront);
}

int StartScope(int *argc, char **argv) {
    if (InitToolkit(argc, argv) < 0) return -1;
    CloseWindowsOnTermination();
    if (LoadAllPanels() < 0) return -1;
    GetProjectDir(&ProgramDir);
    InstallStatusLines();

    initialiseState();
    ShowLogo(2);
    std::string configDir;
    GetConfigDir(&configDir);
    SettingsFilePath = MakePathname(configDir, "HX-MS-Scope.ini");
    ReadAppSettings(SettingsFilePath);
    StartPlantLink();
    PostFeedEvent(FeedEventKind::FrontEndChanged, TsdMode);
    ShowParameterSet();
    InitialiseRecorder(ProgramDir);
    initialiseBarGraphs();
    InitialiseVideoGraphs();
    ShowHelpAsTooltips();
    // The process statistics take every answer of the cycles from the measurement feed.
    AttachMeasurementConsumer(&ProcessStatistics());

    int connectResult = OpenSensorPort(ComPort, BaudIndex);
    if (connectResult == 0) connectResult = ConnectSensor(ComPort);
    RefreshParameterDisplay();
    showFrontEnd(connectResult);
    return 0;
}

void ShutdownScope() {
    StopPlantLink();
    DetachMeasurementConsumer(&ProcessStatistics());
    EndTouchKeyboard();
    CloseCom(ComPort);
    DiscardAllPanels();
}

const std::string &AppSettingsPath() {
    return SettingsFilePath;
}

int RunScope(int *argc, char **argv) {
    if (StartScope(argc, argv) < 0) return -1;
    RunUserInterface();
    ShutdownScope();
    return 0;
}

// ---- panel callbacks -------------------------------------------------------------------------

int CC_PANEL(int, int event, void *, int, int) {
    switch (event) {
    case EVENT_CLOSE:
        if (!mayEndRecordings()) break;
        WriteAppSettings(SettingsFilePath);
        stopAndQuit();
        break;
    case EVENT_RIGHT_DOUBLE_CLICK:
        restoreMainPanel();
        break;
    default:
        // The history chart keeps its traces across a resize, so EVENT_PANEL_SIZE needs
        // nothing here: the toolkit grows the chart with the panel.
        break;
    }
    return 0;
}

int CC_TSDPANEL(int, int event, void *, int, int) {
    switch (event) {
    case EVENT_CLOSE:
        if (!mayEndRecordings()) break;
        SetCtrlAttribute(TsdRecorderPanel, TSDRECORDERPANEL_TIMER1interrupt, ATTR_ENABLED, 0);
        WriteAppSettings(SettingsFilePath);
        StopFlag = 1;
        Delay(0.2);
        // A flash write waits for the answer to its frame on the line, then ends as on STOP;
        // the port closes on the way out.
        if (!LineHeld()) CloseCom(ComPort);
        QuitUserInterface(0);
        break;
    case EVENT_RIGHT_DOUBLE_CLICK:
        restoreMainPanel();
        break;
    default:
        break;
    }
    return 0;
}

int CC_TOGGBTN_Para0(int, int control, int event, void *, int, int) {
    return pageToggle(control, event);
}
int CC_TOGGBTN_Para1(int, int control, int event, void *, int, int) {
    return pageToggle(control, event);
}
int CC_TOGGBTN_Para2(int, int control, int event, void *, int, int) {
    return pageToggle(control, event);
}
int CC_TOGGBTN_Calib(int, int control, int event, void *, int, int) {
    return pageToggle(control, event);
}
int CC_TOGGBTN_Recorder(int, int control, int event, void *, int, int) {
    return pageToggle(control, event);
}
int CC_TOGGBTN_Stats(int, int control, int event, void *, int, int) {
    return pageToggle(control, event);
}

// A left or right click on a help message hides it.
static int hideHelp(int panel, int control, int event) {
    if (event == EVENT_LEFT_CLICK || event == EVENT_RIGHT_CLICK)
        SetCtrlAttribute(panel, control, ATTR_VISIBLE, 0);
    return 0;
}
int CC_HelpText1(int panel, int control, int event, void *, int, int) {
    return hideHelp(panel, control, event);
}
int CC_HelpText2(int panel, int control, int event, void *, int, int) {
    return hideHelp(panel, control, event);
}
int CC_HelpText3(int panel, int control, int event, void *, int, int) {
    return hideHelp(panel, control, event);
}
