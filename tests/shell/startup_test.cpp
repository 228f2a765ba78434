// Start-up against a simulated sensor and without one, the panel callbacks and page toggles.
#include "shellfixture.h"

#include "com232.h"
#include "connect.h"
#include "internal.h"

#include <QTest>
#include <QWidget>

using namespace shelltest;

namespace {

// A family 1 simulator answers, so the status line carries its firmware text. Only the main panel
// and its first page are shown, and the keyboard rests on STOP, not RUN.
TEST_F(ShellTest, StartUpConnectsAndShowsTheFirmwareTextOnTheMainPanel) {
    startSimulator();
    start();
    EXPECT_EQ(CtrlText(MainPanel, PANEL_TEXTStatus),
              "HX-MS SIM firmware V3.18 family 1, 4096 pixels");
    EXPECT_EQ(PanelInt(MainPanel, ATTR_PANEL_VISIBLE), 1);
    EXPECT_EQ(PanelInt(Para0Panel, ATTR_PANEL_VISIBLE), 1);
    EXPECT_EQ(PanelInt(TsdPanel, ATTR_PANEL_VISIBLE), 0);
    EXPECT_EQ(PanelInt(ConnectPanel, ATTR_PANEL_VISIBLE), 0);
    EXPECT_EQ(CtrlInt(MainPanel, PANEL_BTNRun, ATTR_DIMMED), 0);
    EXPECT_EQ(GetActivePanel(), MainPanel);
    EXPECT_EQ(GetActiveCtrl(MainPanel), PANEL_BTNStop);
}

// The port path names a file that does not exist. The same error reaches all four status lines,
// and the main panel is still shown.
TEST_F(ShellTest, StartUpWithoutTheSensorPortLeavesTheErrorOnEveryStatusLine) {
    mapPortToNothing();
    start();
    EXPECT_EQ(CtrlText(MainPanel, PANEL_TEXTStatus), "No serial port found");
    EXPECT_EQ(CtrlText(ConnectPanel, CONNECTPANEL_TEXTComStatus), "No serial port found");
    EXPECT_EQ(CtrlText(TsdConnectPanel, TSDCONNECTPANEL_TEXTComStatus), "No serial port found");
    EXPECT_EQ(CtrlText(TsdPanel, TSDPANEL_TSDTEXTStatus), "No serial port found");
    EXPECT_EQ(PanelInt(MainPanel, ATTR_PANEL_VISIBLE), 1);
}

// A NoAnswer fault that lasts forever makes every request time out. The connect popup opens with
// its toggle on, ACCEPT stays dimmed, and the command buttons of both front ends are dimmed.
TEST_F(ShellTest, SilentSensorOpensBothConnectPopupsWithTheCommandButtonsDimmed) {
    hxsim::Options options = hxsim::optionsForFamily(1);
    startSimulator(options);
    sim->injectFault(hxsim::Fault{hxsim::FaultKind::NoAnswer, 0}, hxsim::Forever);
    start();
    EXPECT_EQ(CtrlText(MainPanel, PANEL_TEXTStatus), "Timeout-RS-232...");
    EXPECT_EQ(PanelInt(ConnectPanel, ATTR_PANEL_VISIBLE), 1);
    EXPECT_EQ(CtrlInt(ConnectPanel, CONNECTPANEL_CBTNAcceptComSetting, ATTR_DIMMED), 1);
    int toggle = 0;
    GetCtrlVal(MainPanel, PANEL_TOGGBTNConnect, &toggle);
    EXPECT_EQ(toggle, 1);
    for (int control :
         {PANEL_BTNSend, PANEL_BTNGet, PANEL_BTNRun, PANEL_BTNVideo, PANEL_ButtonTeach})
        EXPECT_EQ(CtrlInt(MainPanel, control, ATTR_DIMMED), 1) << control;
    for (int control : {TSDPANEL_BTNRun, TSDPANEL_BTNVideo, TSDPANEL_BTNSend, TSDPANEL_BTNGet,
                        TSDPANEL_ButtonTeach})
        EXPECT_EQ(CtrlInt(TsdPanel, control, ATTR_DIMMED), 1) << control;
}

// Port 5 is mapped because the settings ask for it. The key is written "Baudrate", and its index 3
// is still taken.
TEST_F(ShellTest, TouchScreenSettingWithoutSensorOpensItsConnectPopup) {
    SetComPortDevice(5, home + "/no-such-device");
    writeSettings("[CONNECTION]\r\nCOM Port = 5\r\nBaudrate = 3\r\n\r\n"
                  "[APPLICATION]\r\nPanel touchscreen = 1\r\n\r\n");
    start();
    // The popup opens as the CONNECT toggle opens it: DISCARD returns to what it shows, and
    // ACCEPT waits for a good TRY TO CONNECT.
    EXPECT_EQ(SavedComPort, 5);
    EXPECT_EQ(SavedBaudIndex, 3);
    EXPECT_EQ(CtrlInt(TsdConnectPanel, TSDCONNECTPANEL_CBTNAcceptComSetting, ATTR_DIMMED), 1);
    EXPECT_EQ(CtrlInt(TsdConnectPanel, TSDCONNECTPANEL_CBTNDiscardComSetting, ATTR_DIMMED), 0);
    EXPECT_EQ(TsdMode, 1);
    EXPECT_EQ(PanelInt(TsdPanel, ATTR_PANEL_VISIBLE), 1);
    EXPECT_EQ(PanelInt(TsdNumPanel, ATTR_PANEL_VISIBLE), 1);
    EXPECT_EQ(PanelInt(TsdConnectPanel, ATTR_PANEL_VISIBLE), 1);
    int connect = 0, num = 0;
    GetCtrlVal(TsdPanel, TSDPANEL_TTOGG_Connect, &connect);
    GetCtrlVal(TsdPanel, TSDPANEL_TTOGG_Num, &num);
    EXPECT_EQ(connect, 1);
    EXPECT_EQ(num, 1);
    // The popup has the keyboard.
    EXPECT_EQ(GetActivePanel(), TsdConnectPanel);
    // TearDown unmaps only port 1, so port 5 is unmapped here.
    SetComPortDevice(5, "");
}

// The double click at 770,60 lands on the main window while it is maximised. The test checks only
// that the zoom returns to none and the size to 777 by 534.
TEST_F(ShellTest, RightDoubleClickRestoresTheMainPanelCentredEvenWhenMaximised) {
    mapPortToNothing();
    start();
    SetPanelAttribute(MainPanel, ATTR_WINDOW_ZOOM, VAL_MAXIMIZE);
    Pump(0.1);
    QWidget *window = tkControlWidget(MainPanel, PANEL_TEXTStatus)->window();
    QTest::mouseDClick(window, Qt::RightButton, Qt::NoModifier, QPoint(770, 60));
    Pump(0.1);
    EXPECT_EQ(PanelInt(MainPanel, ATTR_WINDOW_ZOOM), VAL_NO_ZOOM);
    EXPECT_EQ(PanelInt(MainPanel, ATTR_PANEL_HEIGHT), 534);
    EXPECT_EQ(PanelInt(MainPanel, ATTR_PANEL_WIDTH), 777);
}

// A click on CALIB turns it on and shows its page. Every other toggle is turned off and its page
// hidden.
TEST_F(ShellTest, PageTogglesShowOnePageAndSwitchTheOthersOff) {
    mapPortToNothing();
    start();
    QTest::mouseClick(tkControlWidget(MainPanel, PANEL_TOGGBTN_Calib), Qt::LeftButton);
    Pump(0.05);
    const struct {
        int toggle, *page, shown;
    } expected[] = {{PANEL_TOGGBTN_Para0, &Para0Panel, 0},
                    {PANEL_TOGGBTN_Para1, &Para1Panel, 0},
                    {PANEL_TOGGBTN_Para2, &Para2Panel, 0},
                    {PANEL_TOGGBTN_Calib, &CalibPanel, 1},
                    {PANEL_TOGGBTN_Recorder, &RecorderPanel, 0},
                    {PANEL_TOGGBTN_Stats, &StatsPanel, 0}};
    for (const auto &e : expected) {
        int on = 0;
        GetCtrlVal(MainPanel, e.toggle, &on);
        EXPECT_EQ(on, e.shown) << e.toggle;
        EXPECT_EQ(PanelInt(*e.page, ATTR_PANEL_VISIBLE), e.shown) << e.toggle;
    }
    // A click on the toggle that is on switches it off; its page stays.
    QTest::mouseClick(tkControlWidget(MainPanel, PANEL_TOGGBTN_Calib), Qt::LeftButton);
    Pump(0.05);
    int on = 1;
    GetCtrlVal(MainPanel, PANEL_TOGGBTN_Calib, &on);
    EXPECT_EQ(on, 0);
    EXPECT_EQ(PanelInt(CalibPanel, ATTR_PANEL_VISIBLE), 1);
}

// The offsets 20 and 25 place the help to the right of the button and above it. For a button at
// left 300, width 80 and top 100, the help lands at left 400 and top 75.
TEST_F(ShellTest, HelpTextTogglesBesideItsControlAndHidesOnClick) {
    mapPortToNothing();
    start();
    ToggleHelpText(MainPanel, PANEL_TEXTHelp, MainPanel, PANEL_BTNSend, 20, 25,
                   "SEND-BUTTON:\nhelp");
    int top = 0, left = 0, height = 0, width = 0;
    GetCtrlBoundingRect(MainPanel, PANEL_BTNSend, &top, &left, &height, &width);
    EXPECT_EQ(CtrlInt(MainPanel, PANEL_TEXTHelp, ATTR_VISIBLE), 1);
    EXPECT_EQ(CtrlInt(MainPanel, PANEL_TEXTHelp, ATTR_LEFT), left + width + 20);
    EXPECT_EQ(CtrlInt(MainPanel, PANEL_TEXTHelp, ATTR_TOP), top - 25);
    EXPECT_EQ(CtrlText(MainPanel, PANEL_TEXTHelp), "SEND-BUTTON:\nhelp");
    QTest::mouseClick(tkControlWidget(MainPanel, PANEL_TEXTHelp), Qt::LeftButton);
    Pump(0.05);
    EXPECT_EQ(CtrlInt(MainPanel, PANEL_TEXTHelp, ATTR_VISIBLE), 0);
}

// Closing the window sets StopFlag and writes the settings file, for which GetFileInfo gives 1.
// The panel itself stays visible.
TEST_F(ShellTest, ClosingTheMainPanelWritesTheSettingsAndStops) {
    mapPortToNothing();
    start();
    StopFlag = 0;
    QWidget *window = tkControlWidget(MainPanel, PANEL_TEXTStatus)->window();
    window->close(); // the toolkit turns the close into EVENT_CLOSE for CC_PANEL
    Pump(0.3);
    EXPECT_EQ(StopFlag, 1);
    EXPECT_EQ(GetFileInfo(settingsPath), 1);
    EXPECT_EQ(PanelInt(MainPanel, ATTR_PANEL_VISIBLE), 1) << "the program decides when to close";
}

} // namespace
