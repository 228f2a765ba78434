// Moving the parameter set between the program and the sensor's RAM or EEPROM or a parameter
// file: the memory that GET and SEND use, the request of one parameter frame, the memory
// radios and the GET and SEND buttons.
#pragma once

#include "sensoridentity.h"

#include <string>

// Where GET and SEND move the parameter set: 1 sensor RAM (start value), 2 sensor EEPROM,
// 3 parameter file.
extern int ParameterMemory;

// Requests parameter frame `frame` (0 PARA0, 1 PARA1, 2 PARA2) from sensor memory `memory`
// (1 RAM, 2 EEPROM) and waits up to the link time-out for its answer; only an answer of the
// electronics to this request is unpacked into the set. After frame 2, and always for memory 3
// (the file was read before), the threshold curves of the sensors in dynamic threshold mode
// are read and the whole set is shown. 1 when the frame was taken (always for memory 3), 0
// when it was not (StatusText says why: time-out or BadParameterFrameText).
int RequestParameterFrame(int memory, int frame);
// The three frames from sensor memory `memory`, each after `pauseBefore` and followed by
// `pauseAfter` seconds, taken together or not at all: the first frame that fails ends the
// read, the set returns to what it was before, and the status line of the front end names the
// frame that failed. 1 when all three were taken.
int ReadParameterFrames(int memory, double pauseBefore, double pauseAfter);
// Frames arrived, but none was an answer to the parameter request.
inline constexpr const char BadParameterFrameText[] = "Bad answer to parameter request!";

// Reads one sensor's threshold curve and copies it into that sensor's preview. The video unit
// installs it; until then (null) a parameter read does not touch the threshold curves.
using ThresholdCurveReader = void (*)(SensorSide sensor);
void SetThresholdCurveReader(ThresholdCurveReader reader);

// ---- GET and SEND ----------------------------------------------------------------------------
// The path chosen in the last parameter-file popup.
extern std::string ParameterFilePath;

// Status texts of a transfer to or from a parameter file.
inline constexpr const char ParamSaveCancelledText[] = "Parameter saving to file failed!";
inline constexpr const char ParamNotOverwrittenText[] = "Parameter not saved to file!";
inline constexpr const char ParamSavedText[] = "Parameter saved to file!";
inline constexpr const char ParamNotWrittenText[] = "Parameter file could not be written!";
inline constexpr const char ParamNotRegularText[] =
    "Parameter file not written: the path is no regular file (FIFO, device...)!";
inline constexpr const char ParamReadCancelledText[] = "Parameter not read from file!";
inline constexpr const char ParamReadText[] = "Parameter read from file!";
inline constexpr const char ParamNotReadText[] = "Parameter file could not be read!";
inline constexpr const char ParamNoneInFileText[] = "No parameters in the file!";
inline constexpr const char TransmitText[] = "Transmit...";
// A parameter frame of a SEND could not be written to the port.
inline constexpr const char SendFailedText[] = "Error transmit parameter-frame!";
inline constexpr const char OverwriteQuestionTitle[] = "ATTENTION!";
inline constexpr const char OverwriteQuestion[] = "Parameter-File already exists - overwrite ?";
inline constexpr const char SendFileTitle[] = "K-VEX-MASTER/SLAVE-Series Parameter File";
inline constexpr const char GetFileTitle[] = "K-VEX-MASTER/SLAVE Series-Parameter-File";

// Help texts of the main panel's SEND and GET buttons (right click), placed at button left +
// width + TransferHelpGap and button top - TransferHelpRise.
inline constexpr int TransferHelpGap = 20;
inline constexpr int TransferHelpRise = 25;
inline constexpr const char SendHelpText[] =
    "SEND-BUTTON:\nSend parameter-frame to EEPROM-\nor RAM-memory of the K-VEX-sensor!";
inline constexpr const char GetHelpText[] =
    "GET-BUTTON:\nGet parameter-frame of K-VEX-\nsensor from EEPROM-memory\nor RAM-memory ...";

// The whole set to the chosen memory: three parameter frames to the sensor's RAM or EEPROM
// (written one after the other without waiting for answers), or a parameter file. The inputs
// are read back first.
void SendParameterSet();
// The whole set from the chosen memory: three parameter-frame requests, or a parameter file;
// then the set is shown.
void GetParameterSet();
// Tells the measurement feed that the set now matches the sensor, after "GET", "SEND" or
// "CONNECT", with the set in the parameter file's form.
void PostParametersChanged(const char *after);

// The touch-screen front end's part in a transfer. SEND closes its digit editors, and both
// transfers hold the touch-screen recorder's timer off while they use the line, starting it
// again afterwards only if the recorder is armed. The touch-screen units connect themselves
// here; until they do, no editor is closed and the timer stays off after a transfer.
struct TransferTouchLink {
    // DimmTSD_MVALDigits, DimmTSD_SETPTDigits, DimmTSD_TOLPLUSDigits, DimmTSD_TOLMINUSDigits.
    void (*dimDigitEditors)(int dimmed) = nullptr;
    const int *recorderArmed = nullptr; // RecorderArmed
};
void ConnectTransferTouchPanel(const TransferTouchLink &link);

// Memory radios: RBTRam and RBTEeprom on both front ends, RBTFile on the main panel only
// (EVENT_VAL_CHANGED). A radio switched off falls back to RAM.
int CC_RBTRam(int panel, int control, int event, void *callbackData, int eventData1,
              int eventData2);
int CC_RBTEeprom(int panel, int control, int event, void *callbackData, int eventData1,
                 int eventData2);
int CC_RBTFile(int panel, int control, int event, void *callbackData, int eventData1,
               int eventData2);
// SEND and GET of both front ends: the mouse-down prepares (GET also ends a running cycle and
// wakes the line with the dummy frame), the release transfers, a right click on the main
// panel toggles the help text.
int CC_BTNSend(int panel, int control, int event, void *callbackData, int eventData1,
               int eventData2);
int CC_BTNGet(int panel, int control, int event, void *callbackData, int eventData1,
              int eventData2);
