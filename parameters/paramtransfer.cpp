// The request of one parameter frame, used by GET, by the identification at connect and by
// TEACH; GET and SEND of the whole set with their memory choice.
#include "paramtransfer.h"

#include "com232.h"
#include "feed.h"
#include "frontend.h"
#include "panels.h"
#include "paramdisplay.h"
#include "parameterset.h"
#include "parampages.h"
#include "serialport.h"
#include "toolkit.h"
#include "utility.h"

#include <initializer_list>
#include <span>
#include <string>

int ParameterMemory = 1;

namespace {

ThresholdCurveReader g_readThresholdCurve = nullptr;

std::span<std::uint16_t, 16> payload() {
    return std::span<std::uint16_t, 16>(FramePayload, PayloadWords);
}

// Keeps the panels alive for `seconds`.
void pumpEvents(double seconds) {
    const double end = Timer() + seconds;
    while (Timer() < end)
        ProcessSystemEventsUntil(end);
}

// Writes the request for the frame; the request carries the program's own copy of the record.
void sendFrameRequest(std::uint16_t command, int frame) {
    PackParameterFrame(frame, payload());
    FlushInQ(ComPort);
    FlushOutQ(ComPort);
    CommandWord = command;
    ArgumentWord = static_cast<std::uint16_t>(frame);
    BuildTxFrame(command, ArgumentWord, FramePayload);
    FrameReceived = 0;
    ResponseCode = 0;
    if (WriteRequestBuffer() == FrameBytes)
        ShowStatus(STATUS_MAIN, "Waiting for parameter-frame ...");
}

// Only an answer of the electronics to this request is unpacked: noise or a late answer to
// an earlier request would otherwise become the set and go back into the sensor with the
// next SEND. 1 when the frame was taken.
int awaitFrame(std::uint16_t command, int frame) {
    int rejected = 0;
    if (AwaitOwnAnswer(command, Timer(), &rejected)) {
        UnpackParameterFrame(frame, payload());
        SetStatusText("Parameter-frame received! - Line Ok!");
        return 1;
    }
    SetStatusText(rejected > 0 ? BadParameterFrameText : LinkFailureText("Timeout-RS-232..."));
    return 0;
}

// A sensor in dynamic threshold mode has a threshold curve worth previewing.
void readThresholdCurves() {
    if (!g_readThresholdCurve) return;
    if (ParameterSet.PARA1.VideoThdMode == 1) {
        pumpEvents(0.2);
        g_readThresholdCurve(SENSOR_MASTER);
    }
    if (ParameterSet.PARA2.VideoThdMode == 1) g_readThresholdCurve(SENSOR_SLAVE);
}

} // namespace

void SetThresholdCurveReader(ThresholdCurveReader reader) {
    g_readThresholdCurve = reader;
}

int RequestParameterFrame(int memory, int frame) {
    const bool fromSensor = memory == 1 || memory == 2;
    if (fromSensor) {
        sendFrameRequest(memory == 2 ? 4 : 2, frame);
        const int taken = awaitFrame(CommandWord, frame);
        ShowStatus(STATUS_FRONT, StatusText);
        if (!taken) return 0;
    }
    if (frame == 2 || memory == 3) {
        if (fromSensor) readThresholdCurves();
        ShowParameterSet();
    }
    return 1;
}

int ReadParameterFrames(int memory, double pauseBefore, double pauseAfter) {
    // Three frames make one set: a set of which one frame failed would mix old and new
    // records, so the set as it stood comes back whole.
    const ParameterSetRecord before = ParameterSet;
    for (int frame = 0; frame < 3; ++frame) {
        pumpEvents(pauseBefore);
        if (!RequestParameterFrame(memory, frame)) {
            ParameterSet = before;
            ShowParameterSet(); // the panels show the set as it stands, not unsent edits
            const std::string text = std::string(StatusText) + " - PARA" + std::to_string(frame) +
                                     " not read, set unchanged!";
            SetStatusText(text.c_str());
            ShowStatus(STATUS_FRONT, StatusText);
            pumpEvents(pauseAfter);
            return 0;
        }
        pumpEvents(pauseAfter);
    }
    return 1;
}

// ---- GET and SEND ----------------------------------------------------------------------------

std::string ParameterFilePath;

namespace {

TransferTouchLink g_touch;

constexpr double kFramePause = 0.1;  // after each of the three frames of a GET or SEND
constexpr double kDummyPause = 0.05; // after the dummy frame that wakes the line for a GET
constexpr std::uint16_t kSendToRam = 1;
constexpr std::uint16_t kSendToEeprom = 3;
const char *const kSendProgress[] = {"Sending Para-Frame 0 ...", "Sending Para-Frame 1 ...",
                                     "Line Ok!"};

// The touch-screen recorder asks for samples by its timer; its requests must not slip in
// between the frames of a transfer.
void holdRecorderTimer() {
    SetCtrlAttribute(TsdRecorderPanel, TSDRECORDERPANEL_TIMER1interrupt, ATTR_ENABLED, 0);
}

void resumeRecorderTimer() {
    if (g_touch.recorderArmed && *g_touch.recorderArmed == 1)
        SetCtrlAttribute(TsdRecorderPanel, TSDRECORDERPANEL_TIMER1interrupt, ATTR_ENABLED, 1);
}

// The file popup of GET and SEND, in the program directory. The chosen path is remembered.
int chooseParameterFile(const char *title, int buttonKind, std::string *path) {
    std::string dir;
    GetProjectDir(&dir);
    const int chosen = FileSelectPopup(dir.c_str(), ParameterFileDefaultName, ParameterFilePattern,
                                       title, buttonKind, 0, 1, 1, 1, path);
    if (chosen == VAL_EXISTING_FILE_SELECTED || chosen == VAL_NEW_FILE_SELECTED)
        ParameterFilePath = *path;
    return chosen;
}

void sendToFile() {
    ReadParameterControls();
    std::string path;
    // The popup must accept a name that does not exist yet, so it is asked as a save dialog.
    const int chosen = chooseParameterFile(SendFileTitle, VAL_SAVE_BUTTON, &path);
    if (chosen != VAL_EXISTING_FILE_SELECTED && chosen != VAL_NEW_FILE_SELECTED) {
        ShowStatus(STATUS_MAIN, ParamSaveCancelledText);
        return;
    }
    if (chosen == VAL_EXISTING_FILE_SELECTED &&
        ConfirmPopup(OverwriteQuestionTitle, OverwriteQuestion) != 1) {
        ShowStatus(STATUS_MAIN, ParamNotOverwrittenText);
        return;
    }
    const int written = WriteParameterFile(path);
    ShowStatus(STATUS_MAIN, written == 1  ? ParamSavedText
                            : written < 0 ? ParamNotRegularText
                                          : ParamNotWrittenText);
}

// Writes one parameter frame; the sensor does not answer a SEND. Returns the bytes written.
int writeParameterFrame(std::uint16_t command, int frame) {
    CommandWord = command;
    ArgumentWord = static_cast<std::uint16_t>(frame);
    PackParameterFrame(frame, payload());
    FlushInQ(ComPort);
    FlushOutQ(ComPort);
    FrameReceived = 0;
    BuildTxFrame(command, ArgumentWord, FramePayload);
    return WriteRequestBuffer();
}

void sendToSensor() {
    const std::uint16_t command = ParameterMemory == 2 ? kSendToEeprom : kSendToRam;
    ReadParameterControls();
    for (int frame = 0; frame < 3; ++frame) {
        const int written = writeParameterFrame(command, frame);
        ProcessSystemEvents();
        if (written != FrameBytes) {
            // "Transmit..." would stay although the frame never left; a port that refused one
            // frame is not given the next.
            std::string text = SendFailedText;
            if (ComHungUp(ComPort) == 1) text += std::string(" ") + DeviceGoneText;
            ShowStatus(STATUS_MAIN | STATUS_TSD, text.c_str());
            return;
        }
        ShowStatus(STATUS_MAIN | STATUS_TSD, kSendProgress[frame]);
        pumpEvents(kFramePause);
    }
    PostParametersChanged("SEND");
    // SEND leaves a running cycle running.
    HandLinkBackToCycle();
}

// 1 when the set was read from a file, 0 when the popup was cancelled or the file unreadable
// (the status line says which).
int readFromFile() {
    std::string path;
    const int chosen = chooseParameterFile(GetFileTitle, VAL_LOAD_BUTTON, &path);
    if (chosen != VAL_EXISTING_FILE_SELECTED && chosen != VAL_NEW_FILE_SELECTED) {
        ShowStatus(STATUS_MAIN, ParamReadCancelledText);
        return 0;
    }
    const int read = ReadParameterFile(path);
    if (read != 1) {
        ShowStatus(STATUS_MAIN, read < 0 ? ParamNoneInFileText : ParamNotReadText);
        return 0;
    }
    ShowStatus(STATUS_MAIN, ParamReadText);
    return 1;
}

// Radio buttons of the memory choice on the main panel and the touch screen.
void setRadios(std::initializer_list<int> mainRadios, std::initializer_list<int> tsdRadios,
               int value) {
    for (int radio : mainRadios)
        SetCtrlVal(MainPanel, radio, value);
    for (int radio : tsdRadios)
        SetCtrlVal(TsdPanel, radio, value);
}

int frontRadio(int mainRadio, int tsdRadio) {
    int value = 0;
    if (TsdMode == 1)
        GetCtrlVal(TsdPanel, tsdRadio, &value);
    else
        GetCtrlVal(MainPanel, mainRadio, &value);
    return value;
}

void fallBackToRam() {
    ParameterMemory = 1;
    setRadios({PANEL_RBTRam}, {TSDPANEL_RBTRam}, 1);
}

// GET's mouse-down: a running cycle ends before the set is replaced under it.
void prepareGet() {
    StopFlag = 1;
    holdRecorderTimer();
    if (ParameterMemory != 3) {
        SendDummyFrame(ComPort);
        pumpEvents(kDummyPause);
    }
}

} // namespace

void ConnectTransferTouchPanel(const TransferTouchLink &link) {
    g_touch = link;
}

void PostParametersChanged(const char *after) {
    PostFeedEvent(FeedEventKind::ParametersChanged, 0, after,
                  ParameterSetToIni(ParameterSet).serialize());
}

void SendParameterSet() {
    ShowStatus(STATUS_FRONT, TransmitText);
    if (ParameterMemory == 3)
        sendToFile();
    else
        sendToSensor();
}

void GetParameterSet() {
    if (ParameterMemory != 3) {
        if (ReadParameterFrames(ParameterMemory, 0.0, kFramePause) == 1) PostParametersChanged("GET");
        return;
    }
    if (!readFromFile()) return;
    for (int frame = 0; frame < 3; ++frame) {
        RequestParameterFrame(ParameterMemory, frame);
        pumpEvents(kFramePause);
    }
    PostParametersChanged("GET");
}

int CC_RBTRam(int, int, int event, void *, int, int) {
    if (event != EVENT_VAL_CHANGED) return 0;
    const int on = frontRadio(PANEL_RBTRam, TSDPANEL_RBTRam);
    fallBackToRam(); // RAM stays chosen also when its button was clicked off
    if (on) setRadios({PANEL_RBTEeprom, PANEL_RBTFile}, {TSDPANEL_RBTEeprom}, 0);
    return 0;
}

int CC_RBTEeprom(int, int, int event, void *, int, int) {
    if (event != EVENT_VAL_CHANGED) return 0;
    if (!frontRadio(PANEL_RBTEeprom, TSDPANEL_RBTEeprom)) {
        fallBackToRam();
        return 0;
    }
    ParameterMemory = 2;
    setRadios({PANEL_RBTEeprom}, {TSDPANEL_RBTEeprom}, 1);
    setRadios({PANEL_RBTRam, PANEL_RBTFile}, {TSDPANEL_RBTRam}, 0);
    return 0;
}

// The touch screen has no file choice; its radios keep showing RAM or EEPROM meanwhile.
int CC_RBTFile(int, int, int event, void *, int, int) {
    if (event != EVENT_VAL_CHANGED) return 0;
    int on = 0;
    GetCtrlVal(MainPanel, PANEL_RBTFile, &on);
    if (!on) {
        ParameterMemory = 1;
        SetCtrlVal(MainPanel, PANEL_RBTRam, 1);
        return 0;
    }
    ParameterMemory = 3;
    setRadios({PANEL_RBTEeprom, PANEL_RBTRam}, {}, 0);
    return 0;
}

int CC_BTNSend(int panel, int, int event, void *, int, int) {
    switch (event) {
    case EVENT_LEFT_CLICK:
        if (g_touch.dimDigitEditors) g_touch.dimDigitEditors(1);
        holdRecorderTimer();
        break;
    case EVENT_COMMIT:
        SendParameterSet();
        resumeRecorderTimer();
        break;
    case EVENT_RIGHT_CLICK:
        if (panel == MainPanel)
            ToggleHelpText(MainPanel, PANEL_TEXTHelp, MainPanel, PANEL_BTNSend, TransferHelpGap,
                           TransferHelpRise, SendHelpText);
        break;
    default:
        break;
    }
    return 0;
}

int CC_BTNGet(int panel, int, int event, void *, int, int) {
    switch (event) {
    case EVENT_LEFT_CLICK:
        prepareGet();
        break;
    case EVENT_COMMIT:
        // Activated from the keyboard there was no mouse-down: a cycle still running underneath
        // would take the last parameter answer for a measurement once GET returns.
        if (StopFlag == 0) prepareGet();
        GetParameterSet();
        resumeRecorderTimer();
        break;
    case EVENT_RIGHT_CLICK:
        if (panel == MainPanel)
            ToggleHelpText(MainPanel, PANEL_TEXTHelp, MainPanel, PANEL_BTNGet, TransferHelpGap,
                           TransferHelpRise, GetHelpText);
        break;
    default:
        break;
    }
    return 0;
}
