// Port set-up, echo check and the CONNECT popups of both front ends.
//
// The two popups carry the same controls; the one in front is the touch-screen popup while the
// touch-screen panel is the front end, the main panel's otherwise. Both always show the same
// port number and baud rate.
#include "connect.h"

#include "com232.h"
#include "frontend.h"
#include "identify.h"
#include "panels.h"
#include "paramdisplay.h"
#include "parameterset.h"
#include "portinfo.h"
#include "serialport.h"
#include "toolkit.h"
#include "utility.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>

std::uint16_t BaudIndex = 1;
std::uint16_t SavedComPort = 1;
std::uint16_t SavedBaudIndex = 1;

namespace {

constexpr int kAllStatusLines = STATUS_MAIN | STATUS_TSD | STATUS_COM_MAIN | STATUS_COM_TSD;
constexpr int kQueueBytes = 4096;
constexpr int kSyncWord = 0x00AA;

const char *const kConnectHelp = "CONNECT-BUTTON:\nOpens a popup-window to preset some\nsettings "
                                 "for the serial rs232 data-transfer";
const char *const kTryHelp =
    "TRY TO CONNECT BUTTON:\nOutputs a serial data-frame to sensor and\nwaiting for an echo! The "
    "data-frame is sent\nwith the preset baudrate and rs232port port number.";
const char *const kAcceptHelp = "ACCEPT COM SETTINGS BUTTON:\nExit the CONNECT-popup-window "
                                "!\nStore actual settings for baudrate and rs232port port number.";
const char *const kDiscardHelp = "DISCARD BUTTON:\nExit the CONNECT-popup-window !\nUse old "
                                 "settings for baudrate and rs232port port number.";

// The controls of one CONNECT popup.
struct ConnectPopup {
    int *panel;
    int port;
    int baud;
    int tryConnect;
    int accept;
    int discard;
    int statusLine; // StatusLine bit of its TEXTComStatus
    // Where the device text goes: under the port number, or (where the next control follows
    // closely below) beside it on the left, level with its lower edge.
    bool deviceBeside;
};

const ConnectPopup kMainPopup = {&ConnectPanel,
                                 CONNECTPANEL_NUMrs232comport,
                                 CONNECTPANEL_DROPBaudRate,
                                 CONNECTPANEL_CBTNTryToConnect,
                                 CONNECTPANEL_CBTNAcceptComSetting,
                                 CONNECTPANEL_CBTNDiscardComSetting,
                                 STATUS_COM_MAIN,
                                 false};
const ConnectPopup kTsdPopup = {&TsdConnectPanel,
                                TSDCONNECTPANEL_NUMrs232comport,
                                TSDCONNECTPANEL_DROPBaudRate,
                                TSDCONNECTPANEL_CBTNTryToConnect,
                                TSDCONNECTPANEL_CBTNAcceptComSetting,
                                TSDCONNECTPANEL_CBTNDiscardComSetting,
                                STATUS_COM_TSD,
                                true};
const ConnectPopup *const kBothPopups[] = {&kMainPopup, &kTsdPopup};

// The line that is open right now (port 0: none), so that DISCARD can tell whether the open
// line still is the one ComPort and BaudIndex name.
int g_openPort = 0;
int g_openBaudIndex = -1;

// The device text beside each popup's port number, made when first needed.
struct DeviceText {
    int panel = 0;
    int control = 0;
};
DeviceText g_deviceText[2];

const ConnectPopup &frontPopup() {
    return TsdMode == 1 ? kTsdPopup : kMainPopup;
}

std::uint16_t shownPort(const ConnectPopup &popup) {
    int port = 0;
    GetCtrlVal(*popup.panel, popup.port, &port);
    return static_cast<std::uint16_t>(port);
}

std::uint16_t shownBaudIndex(const ConnectPopup &popup) {
    int index = 0;
    GetCtrlVal(*popup.panel, popup.baud, &index);
    return static_cast<std::uint16_t>(index);
}

void showSettingsOnBothPopups(std::uint16_t port, std::uint16_t baudIndex) {
    for (const ConnectPopup *popup : kBothPopups) {
        SetCtrlVal(*popup->panel, popup->port, static_cast<int>(port));
        SetCtrlVal(*popup->panel, popup->baud, static_cast<int>(baudIndex));
    }
}

void dimAccept(const ConnectPopup &popup, int dimmed) {
    SetCtrlAttribute(*popup.panel, popup.accept, ATTR_DIMMED, dimmed);
}

void dimAcceptOnBothPopups(int dimmed) {
    for (const ConnectPopup *popup : kBothPopups)
        dimAccept(*popup, dimmed);
}

// Time-out, handshake and receive notification of a freshly opened port; both queues start
// empty.
void preparePort(int port) {
    SetComTime(port, LinkTimeout);
    FlushInQ(port);
    FlushOutQ(port);
    SetCTSMode(port, 0);
    InstallReceiveNotification(port);
    FlushInQ(port);
    FlushOutQ(port);
}

int openPortAt(std::uint16_t port, std::uint16_t baudIndex) {
    if (g_openPort == port) g_openPort = 0; // opening an open number closes it first
    const int result =
        OpenComConfig(port, "", BaudRateOfIndex(baudIndex), 0, 8, 1, kQueueBytes, kQueueBytes);
    if (result >= 0) {
        preparePort(port);
        g_openPort = port;
        g_openBaudIndex = baudIndex;
    }
    return result;
}

void closePort(std::uint16_t port) {
    CloseCom(port);
    if (g_openPort == port) g_openPort = 0;
}

// DISCARD after a TRY TO CONNECT: the line goes back to the port and rate it names again, so
// that the open port always is the one ComPort names.
void reopenRememberedPort() {
    if (g_openPort == ComPort && g_openBaudIndex == BaudIndex) return;
    if (g_openPort != 0) closePort(static_cast<std::uint16_t>(g_openPort));
    OpenSensorPort(ComPort, BaudIndex);
}

// Right-click help of the popup's buttons, placed above the button: left = button left +
// leftOffset, top = button top - 65. The touch-screen popup has no help message.
void toggleComHelp(int panel, int control, int leftOffset, const char *text) {
    if (panel != ConnectPanel) return;
    int top = 0, left = 0, height = 0, width = 0;
    GetCtrlBoundingRect(panel, control, &top, &left, &height, &width);
    ToggleHelpText(ConnectPanel, CONNECTPANEL_TEXTComHelp, panel, control, leftOffset - width, 65,
                   text);
}

void tryToConnect() {
    StopFlag = 1; // a running acquisition cycle ends at its next turn
    ProcessSystemEvents();

    SavedComPort = ComPort;
    SavedBaudIndex = BaudIndex;
    closePort(SavedComPort);

    const ConnectPopup &front = frontPopup();
    ComPort = shownPort(front);
    BaudIndex = shownBaudIndex(front);
    ShowStatus(STATUS_FRONT | front.statusLine, "Init RS-232-COM-Port ...");

    if (OpenSensorPort(ComPort, BaudIndex) < 0) {
        dimAcceptOnBothPopups(1);
        return;
    }
    // A failed identification notes the tried port as the one to return to; DISCARD must
    // still lead back to the port that was open before this attempt.
    const std::uint16_t rememberedPort = SavedComPort;
    const std::uint16_t rememberedBaud = SavedBaudIndex;
    if (ConnectSensor(ComPort) == 1) {
        dimAcceptOnBothPopups(0);
        SetCtrlAttribute(TsdPanel, TSDPANEL_TSDTEXTStatus, ATTR_TEXT_BGCOLOR, 0xF0F0F0);
        RefreshParameterDisplay();
    } else {
        SavedComPort = rememberedPort;
        SavedBaudIndex = rememberedBaud;
    }
}

void acceptSettings() {
    const ConnectPopup &front = frontPopup();
    ComPort = shownPort(front);
    BaudIndex = shownBaudIndex(front);
    SetCtrlAttribute(ConnectPanel, CONNECTPANEL_TEXTComHelp, ATTR_VISIBLE, 0);
    SavedComPort = ComPort;
    SetCtrlVal(TsdPanel, TSDPANEL_TTOGG_Connect, 0);
    SetCtrlVal(MainPanel, PANEL_TOGGBTNConnect, 0);
    HidePanel(ConnectPanel);
    HidePanel(TsdConnectPanel);
    SetCommandButtonsDimmed(0);
}

void discardSettings() {
    ComPort = SavedComPort;
    BaudIndex = SavedBaudIndex;
    showSettingsOnBothPopups(ComPort, BaudIndex);
    ShowComPortDevice(ComPort);
    const ConnectPopup &front = frontPopup();
    dimAccept(front, 1);
    if (&front == &kMainPopup) {
        SetCtrlAttribute(ConnectPanel, CONNECTPANEL_TEXTComHelp, ATTR_VISIBLE, 0);
        SetCtrlVal(MainPanel, PANEL_TOGGBTNConnect, 0);
        HidePanel(ConnectPanel);
    } else {
        SetCtrlVal(TsdPanel, TSDPANEL_TTOGG_Connect, 0);
        HidePanel(TsdConnectPanel);
    }
    reopenRememberedPort();
}

// The opened popup takes the keyboard, and Esc discards as its DISCARD button does.
void takeKeyboard(const ConnectPopup &popup) {
    for (const ConnectPopup *each : kBothPopups)
        SetPanelAttribute(*each->panel, ATTR_CLOSE_CTRL, each->discard);
    SetActivePanel(*popup.panel);
}

// The device text of one popup, made when first needed.
int deviceTextOf(int which, const ConnectPopup &popup) {
    DeviceText &text = g_deviceText[which];
    if (text.panel == *popup.panel && text.control > 0) return text.control;
    text.panel = *popup.panel;
    text.control = NewCtrl(*popup.panel, CTRL_TEXT_MSG, "", 0, 0);
    // Small beside the main popup's number; on the touch screen it is read at arm's length.
    SetCtrlAttribute(text.panel, text.control, ATTR_TEXT_POINT_SIZE,
                     popup.panel == &TsdConnectPanel ? 11 : 7);
    return text.control;
}

// Shows `device` beside the popup's port number, with `details` as its tooltip. The text sizes
// itself to its content but is cut at the popup's edge (beside the number: at its left edge);
// the tooltip holds the whole of it.
void showDeviceText(int which, const ConnectPopup &popup, const char *device, const char *details) {
    const int control = deviceTextOf(which, popup);
    if (control <= 0) return;
    SetCtrlVal(*popup.panel, control, device);
    SetCtrlAttribute(*popup.panel, control, ATTR_TOOLTIP_TEXT, details);
    int top = 0, left = 0, height = 0, width = 0, textWidth = 0, textHeight = 0, panelWidth = 0;
    GetCtrlBoundingRect(*popup.panel, popup.port, &top, &left, &height, &width);
    GetCtrlAttribute(*popup.panel, control, ATTR_WIDTH, &textWidth);
    GetCtrlAttribute(*popup.panel, control, ATTR_HEIGHT, &textHeight);
    GetPanelAttribute(*popup.panel, ATTR_PANEL_WIDTH, &panelWidth);
    constexpr int kMargin = 6;
    const int textLeft = popup.deviceBeside ? std::max(kMargin, left - kMargin - textWidth) : left;
    const int room = popup.deviceBeside ? left - kMargin - textLeft : panelWidth - kMargin - left;
    if (room > 0 && textWidth > room) SetCtrlAttribute(*popup.panel, control, ATTR_WIDTH, room);
    SetCtrlAttribute(*popup.panel, control, ATTR_LEFT, textLeft);
    SetCtrlAttribute(*popup.panel, control, ATTR_TOP,
                     popup.deviceBeside ? top + height - textHeight : top + height);
}

} // namespace

void ResetConnectionState() {
    ComPort = 1;
    BaudIndex = 1;
    SavedComPort = 1;
    SavedBaudIndex = 1;
}

long BaudRateOfIndex(int index) {
    static const long rates[] = {9600, 19200, 38400, 57600, 115200};
    if (index < 0 || index > 4) return 19200;
    return rates[index];
}

const char *ComErrorMessage(int code) {
    switch (code) {
    case COM_ERR_UNKNOWN_SYSTEM:
        return "Unknown system error";
    case COM_ERR_INVALID_PORT:
        return "Invalid port number";
    case COM_ERR_NOT_OPEN:
        return "Port is not open";
    case COM_ERR_IO:
        return "Unknown I/0 error";
    case COM_ERR_NO_PORT:
        return "No serial port found";
    case COM_ERR_CANNOT_OPEN:
        return "Cannot open port - in use by another program!";
    case COM_ERR_ACCESS_DENIED:
        return "Cannot open port - permission denied!";
    case COM_ERR_NOT_SERIAL:
        return "Cannot open port - not a serial device!";
    case COM_ERR_INVALID_PARAM:
        return "Invalid parameter";
    case COM_ERR_TIMEOUT:
        return "Timeout";
    default:
        return "RS-232 error!";
    }
}

std::string ComOpenErrorText(std::uint16_t port, int code) {
    if (code == COM_ERR_CANNOT_OPEN) {
        const std::string holder = ComPortHolder(port);
        if (!holder.empty()) return "Cannot open port - in use by " + holder + "!";
    }
    if (code != COM_ERR_ACCESS_DENIED) return ComErrorMessage(code);
    const std::string group = ComPortDeviceGroup(port);
    if (group.empty() || group == "root") return ComErrorMessage(code);
    return "Cannot open port - permission denied: join group " + group + " and log in again!";
}

std::uint16_t ReceivedFrameWord(int word) {
    return static_cast<std::uint16_t>((ReceiveBuffer[2 * word] << 8) | ReceiveBuffer[2 * word + 1]);
}

int AwaitAnyResponse(double start) {
    const AwaitedAnswer awaited;
    while (ResponseCode == 0) {
        if (Timer() - start >= LinkTimeout) return 0;
        ProcessSystemEventsUntil(start + LinkTimeout);
    }
    return 1;
}

void ShowComPortDevice(std::uint16_t port) {
    const std::string summary = ComPortSummary(port);
    const std::string text = summary.empty() ? "no device" : summary;
    const std::string details = ComPortDescription(port);
    for (int which = 0; which < 2; ++which)
        showDeviceText(which, *kBothPopups[which], text.c_str(), details.c_str());
}

int OpenSensorPort(std::uint16_t port, std::uint16_t baudIndex) {
    SetCtrlVal(MainPanel, PANEL_NUMComPortShown, static_cast<int>(port));
    SetCtrlVal(TsdPanel, TSDPANEL_NUMComPortShown, static_cast<int>(port));
    const int result = openPortAt(port, baudIndex);
    SetStatusText(result >= 0 ? "RS232-Init successful!" : ComOpenErrorText(port, result).c_str());
    ShowComPortDevice(port);
    ShowStatus(kAllStatusLines, StatusText);
    return result;
}

int EchoCheck(std::uint16_t port) {
    int result = 0;
    CommandWord = 5;
    ArgumentWord = 0;
    PackParameterFrame(0, std::span<std::uint16_t, 16>(FramePayload, PayloadWords));
    BuildTxFrame(CommandWord, ArgumentWord, FramePayload);
    FlushOutQ(port);
    FlushInQ(port);
    ComWrt(port, reinterpret_cast<const char *>(RequestBuffer), FrameBytes);
    ResponseCode = 0;
    if (!AwaitAnyResponse(Timer())) {
        SetStatusText("Timeout-RS-232...");
        result = -1;
    } else if (ResponseCode == 1) {
        // The sync word may stand in either of the first two words of the echo.
        FramePayload[0] = ReceivedFrameWord(0);
        FramePayload[1] = ReceivedFrameWord(1);
        if (FramePayload[0] == kSyncWord || FramePayload[1] == kSyncWord) {
            SetStatusText("Echo Check - Line Ok!");
            result = 1;
        } else {
            SetStatusText("read error - not sync byte 0xAA!");
        }
    }
    ShowStatus(kAllStatusLines, StatusText);
    return result;
}

int ChangeSensorBaudRate() {
    const ConnectPopup &front = frontPopup();
    BaudIndex = shownBaudIndex(front);
    ComPort = shownPort(front);
    std::memset(FramePayload, 0, sizeof FramePayload);

    // The port still runs at the old rate, so the sensor hears the request at the rate it knows.
    AckRequest request;
    request.command = 190;
    request.argument = BaudIndex;
    request.flush = FLUSH_BEFORE_FILL;
    request.progressText = "Try to change baudrate...";
    request.progressLines = STATUS_MAIN | STATUS_COM_MAIN | STATUS_COM_TSD;
    request.successText = "Baudrate-change OK!";
    request.timeoutText = "Timeout: changing RS-232-baudrate...";
    request.statusLines = 0;
    int result = AcknowledgedExchange(request);

    if (result == 1) {
        FlushInQ(ComPort);
        FlushOutQ(ComPort);
        closePort(ComPort);
        // The sensor speaks the new rate from now on: there is no old rate to go back to, so
        // DISCARD keeps this port at this rate.
        SavedComPort = ComPort;
        SavedBaudIndex = BaudIndex;
        const int opened = openPortAt(ComPort, BaudIndex);
        if (opened >= 0) {
            for (const ConnectPopup *popup : kBothPopups)
                SetCtrlAttribute(*popup->panel, popup->tryConnect, ATTR_DIMMED, 0);
        } else {
            SetStatusText(ComErrorMessage(opened));
            result = opened;
        }
    }
    ShowStatus(kAllStatusLines, StatusText);
    return result;
}

void OpenConnectPopupsAfterFailure() {
    SetCtrlVal(MainPanel, PANEL_TOGGBTNConnect, 1);
    SetCtrlVal(TsdPanel, TSDPANEL_TTOGG_Connect, 1);
    dimAcceptOnBothPopups(1);
    const ConnectPopup &front = frontPopup();
    SavedComPort = shownPort(front);
    SavedBaudIndex = shownBaudIndex(front);
    DisplayPanel(ConnectPanel);
    DisplayPanel(TsdConnectPanel);
    takeKeyboard(front);
    SetCommandButtonsDimmed(1);
}

void OpenConnectPopup(int touchScreen) {
    const ConnectPopup &popup = touchScreen == 1 ? kTsdPopup : kMainPopup;
    SavedComPort = shownPort(popup);
    SavedBaudIndex = shownBaudIndex(popup);
    dimAccept(popup, 1);
    SetCtrlAttribute(*popup.panel, popup.discard, ATTR_DIMMED, 0);
    ShowComPortDevice(SavedComPort);
    DisplayPanel(*popup.panel);
    takeKeyboard(popup);
}

// ---- control callbacks ------------------------------------------------------------------------

int CC_TOGGBTNConnect(int panel, int control, int event, void *, int, int) {
    switch (event) {
    case EVENT_LEFT_CLICK:
        // A running cycle ends before the popup opens, and the status line no longer shows
        // requests that are not made any more.
        if (StopFlag == 0) ShowStatus(STATUS_MAIN, "RS232 data-transfer stopped!");
        StopFlag = 1;
        break;
    case EVENT_COMMIT: {
        int wasOn = 0;
        GetCtrlVal(panel, control, &wasOn);
        SetCtrlVal(panel, control, 1); // the toggle only opens; ACCEPT or DISCARD closes
        if (wasOn) OpenConnectPopup(0);
        break;
    }
    case EVENT_RIGHT_CLICK:
        ToggleHelpText(MainPanel, PANEL_TEXTHelp, panel, control, 10, 60, kConnectHelp);
        break;
    default:
        break;
    }
    return 0;
}

int CC_NUMrs232comport(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT) return 0;
    const ConnectPopup &front = frontPopup();
    const std::uint16_t port = shownPort(front);
    for (const ConnectPopup *popup : kBothPopups)
        SetCtrlVal(*popup->panel, popup->port, static_cast<int>(port));
    ShowComPortDevice(port);
    return 0;
}

int CC_DROPBaudRate(int, int, int event, void *, int, int) {
    if (event != EVENT_VAL_CHANGED) return 0;
    const ConnectPopup &front = frontPopup();
    const ConnectPopup &other = &front == &kMainPopup ? kTsdPopup : kMainPopup;
    SetCtrlVal(*other.panel, other.baud, static_cast<int>(shownBaudIndex(front)));
    return 0;
}

int CC_CBTNTryToConnect(int panel, int control, int event, void *, int, int) {
    if (event == EVENT_LEFT_CLICK) StopFlag = 1;
    if (event == EVENT_COMMIT) tryToConnect();
    if (event == EVENT_RIGHT_CLICK) toggleComHelp(panel, control, 15, kTryHelp);
    return 0;
}

int CC_CBTNAcceptComSetting(int panel, int control, int event, void *, int, int) {
    if (event == EVENT_LEFT_CLICK) StopFlag = 1;
    if (event == EVENT_COMMIT) acceptSettings();
    if (event == EVENT_RIGHT_CLICK) toggleComHelp(panel, control, 10, kAcceptHelp);
    return 0;
}

int CC_CBTNDiscardComSetting(int panel, int control, int event, void *, int, int) {
    if (event == EVENT_LEFT_CLICK) StopFlag = 1;
    if (event == EVENT_COMMIT) discardSettings();
    if (event == EVENT_RIGHT_CLICK) toggleComHelp(panel, control, -200, kDiscardHelp);
    return 0;
}

int CC_CBTNChangeBaudRate(int, int, int event, void *, int, int) {
    if (event == EVENT_LEFT_CLICK) StopFlag = 1;
    if (event == EVENT_COMMIT) ChangeSensorBaudRate();
    return 0;
}
