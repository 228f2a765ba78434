// The connect sequence and the identification of the sensors.
//
// Nothing is retried: a step that fails leaves its message in StatusText and the sequence goes
// on, so the final status names the last thing that went wrong (or holds the firmware text).
// The information lines of the calibration page are only replaced, never cleared, so a line
// that this connection does not write keeps the text of an earlier one.
#include "identify.h"

#include "com232.h"
#include "connect.h"
#include "feed.h"
#include "panels.h"
#include "paramtransfer.h"
#include "serialport.h"
#include "toolkit.h"
#include "utility.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr int kAllStatusLines = STATUS_MAIN | STATUS_TSD | STATUS_COM_MAIN | STATUS_COM_TSD;

// Sensor families and head type codes.
enum : int { kFamilyCcd = 1, kFamilyDa = 4, kFamilyRe = 104 };
enum : int { kHeadVa8 = 10080, kHeadDa6 = 10064, kHeadRe100 = 11000 };
// Firmware from this version on knows every averaging choice.
constexpr int kFullAverageFirmware = 318;
constexpr int kAverageChoicesOfOldFirmware = 9;

const char *const kNoMasterInfo = "MASTER: No info avialable!";
const char *const kNoSlaveInfo = "SLAVE: No info avialable!";

struct CameraHead {
    int code;
    const char *lines[4];
};
const CameraHead kCameraHeads[] = {
    {10081,
     {"-- K-VEX-CAM-1024-SL-OBA1 --", "8192-subpixel;  res = +/- 1.0µm", "working range = 8.0 mm, ",
      "reference-distance = 90 mm"}},
    {10082,
     {"-- K-VEX-CAM-1024-SL-OBA2 --", "8192-subpixel;  res = +/- 0.5µm", "working range = 4.0 mm, ",
      "reference-distance = 75 mm"}},
    {10084,
     {"-- K-VEX-CAM-1024-SL-OBA4 --", "8192-subpixel;  res = +/- 0.250µm",
      "working range = 2.0 mm, ", "reference-distance = 75 mm"}},
    {10086,
     {"-- K-VEX-CAM-1024-SL-OBA6 --", "8192-subpixel;  res = +/- 0.188µm",
      "working range = 1.5 mm, ", "reference-distance = 75 mm"}},
    {10088,
     {"-- K-VEX-CAM-1024-SL-OBA8 --", "8192-subpixel;  res = +/- 0.125µm",
      "working range = 1.0 mm, ", "reference-distance = 75 mm"}},
};

struct Ctrl {
    int *panel;
    int control;
};

// The Operation-Mode rings of the PARA1 and PARA2 pages of both front ends.
const Ctrl kOperationModeRings[] = {
    {&Para1Panel, PARA1PANEL_RINGOperationMode},
    {&Para2Panel, PARA2PANEL_RINGOperationMode},
    {&TsdPara1Panel, TSDPARA1PANEL_RINGOperationMode},
    {&TsdPara2Panel, TSDPARA2PANEL_RINGOperationMode},
};
const Ctrl kAverageInputs[] = {
    {&Para0Panel, PARA0PANEL_NUMAverage},
    {&TsdPara0Panel, TSDPARA0PANEL_NUMAverage},
};
const Ctrl kToleranceInputs[] = {
    {&Para0Panel, PARA0PANEL_NUMToleranceUP},
    {&Para0Panel, PARA0PANEL_NUMToleranceLO},
    {&TsdPara0Panel, TSDPARA0PANEL_NUMToleranceUP},
    {&TsdPara0Panel, TSDPARA0PANEL_NUMToleranceLO},
};

// Distances in mm on both front ends; inputs also step by the finer increment.
struct MmField {
    int *panel;
    int control;
    bool input;
};
const MmField kDistanceFields[] = {
    {&MainPanel, PANEL_NDISPmmValue, false},
    {&MainPanel, PANEL_NDISPmmMaster, false},
    {&MainPanel, PANEL_NDISPmmSlave, false},
    {&MainPanel, PANEL_NDISPmmUpperTol, false},
    {&MainPanel, PANEL_NDISPmmLowerTol, false},
    {&MainPanel, PANEL_NDISPmmMax, false},
    {&MainPanel, PANEL_NDISPmmMin, false},
    {&Para0Panel, PARA0PANEL_NUMToleranceUP, true},
    {&Para0Panel, PARA0PANEL_NUMToleranceLO, true},
    {&Para1Panel, PARA1PANEL_NUMumTeachA, true},
    {&Para2Panel, PARA2PANEL_NUMumTeachB, true},
    {&CalibPanel, CALIBPANEL_NUMSetpoint, false},
    {&TsdNumPanel, TSDNUMPANEL_NDISPmmValue, false},
    {&TsdNumPanel, TSDNUMPANEL_NDISPmmSetpoint, false},
    {&TsdNumPanel, TSDNUMPANEL_NDISPmmTolPlus, false},
    {&TsdNumPanel, TSDNUMPANEL_NDISPmmTolMinus, false},
    {&TsdNumPanel, TSDNUMPANEL_NDISPmmMax, false},
    {&TsdNumPanel, TSDNUMPANEL_NDISPmmMin, false},
    {&TsdNumPanel, TSDNUMPANEL_NDISPmmMaster, false},
    {&TsdNumPanel, TSDNUMPANEL_NDISPmmSlave, false},
    {&TsdValuePanel, TSDVALUEPANEL_NDISPmmValue, false},
    {&TsdValuePanel, TSDVALUEPANEL_NDISPmmMaster, false},
    {&TsdValuePanel, TSDVALUEPANEL_NDISPmmSlave, false},
    {&TsdGraphPanel, TSDGRAPHPANEL_NDISPmmSetpoint, false},
    {&TsdGraphPanel, TSDGRAPHPANEL_NDISPmmTolPlus, false},
    {&TsdGraphPanel, TSDGRAPHPANEL_NDISPmmTolMinus, false},
    {&TsdGraphPanel, TSDGRAPHPANEL_NDISPmmMax, false},
    {&TsdGraphPanel, TSDGRAPHPANEL_NDISPmmMin, false},
    {&TsdRecorderPanel, TSDRECORDERPANEL_NDISPmmValue, false},
    {&TsdPara0Panel, TSDPARA0PANEL_NUMSetpoint, true},
    {&TsdPara0Panel, TSDPARA0PANEL_NUMToleranceUP, true},
    {&TsdPara0Panel, TSDPARA0PANEL_NUMToleranceLO, true},
    {&TsdPara1Panel, TSDPARA1PANEL_NUMumTeachA, true},
    {&TsdPara2Panel, TSDPARA2PANEL_NUMumTeachB, true},
};

// The words of a hardware-information answer that the program uses.
struct HardwareInfo {
    std::uint16_t echo;      // word 1: the command repeated
    std::int16_t family;     // word 2
    std::uint16_t pixelWord; // word 5, as sent
    std::uint16_t firmware;  // word 8
    std::int16_t masterHead; // word 9
    std::int16_t slaveHead;  // word 10
    std::uint16_t videoWord; // word 11: 1024, or anything else for 256
};

// Keeps the panels alive for `seconds`.
void pumpEvents(double seconds) {
    const double end = Timer() + seconds;
    while (Timer() < end)
        ProcessSystemEventsUntil(end);
}

void setCalibLine(int line, const char *text) {
    ReplaceTextBoxLine(CalibPanel, CALIBPANEL_TBOXCalibration, line, text);
}

void relabelOperationModes(const char *mode0, const char *mode1) {
    for (const Ctrl &ring : kOperationModeRings) {
        ReplaceListItem(*ring.panel, ring.control, 0, mode0, 0);
        ReplaceListItem(*ring.panel, ring.control, 1, mode1, 1);
    }
}

// Firmware before 318 knows only the first nine averaging choices. A numeric input offers
// the choices minimum, minimum + increment, ...; its top becomes the ninth of them.
void trimAverageChoices() {
    for (const Ctrl &average : kAverageInputs) {
        int count = 0;
        if (GetNumListItems(*average.panel, average.control, &count) >= 0) {
            if (count > kAverageChoicesOfOldFirmware)
                DeleteListItem(*average.panel, average.control, kAverageChoicesOfOldFirmware, -1);
            continue;
        }
        double minimum = 0, step = 1, maximum = 0;
        GetCtrlAttribute(*average.panel, average.control, ATTR_MIN_VALUE, &minimum);
        GetCtrlAttribute(*average.panel, average.control, ATTR_INCR_VALUE, &step);
        GetCtrlAttribute(*average.panel, average.control, ATTR_MAX_VALUE, &maximum);
        const double top = minimum + (kAverageChoicesOfOldFirmware - 1) * step;
        if (maximum > top) SetCtrlAttribute(*average.panel, average.control, ATTR_MAX_VALUE, top);
    }
}

void setToleranceIncrement(double step) {
    for (const Ctrl &input : kToleranceInputs)
        SetCtrlAttribute(*input.panel, input.control, ATTR_INCR_VALUE, step);
}

// An RE-100 head measures to 10 µm: distances show 2 decimals and inputs step by 0.1 mm.
void showDistancesForRe100() {
    for (const MmField &field : kDistanceFields) {
        SetCtrlAttribute(*field.panel, field.control, ATTR_PRECISION, 2);
        if (field.input) SetCtrlAttribute(*field.panel, field.control, ATTR_INCR_VALUE, 0.1);
    }
}

const CameraHead *findCameraHead(int code) {
    for (const CameraHead &head : kCameraHeads)
        if (head.code == code) return &head;
    return nullptr;
}

void identifyCcdFamily(const std::string &subpixel) {
    setCalibLine(0, "CCD-LINE-SENSOR");
    setCalibLine(1, subpixel.c_str());
    relabelOperationModes("LOW GAIN", "HIGH GAIN");
    if (Sensor.MasterHeadType == kHeadVa8) {
        setCalibLine(2, "MASTER: VA-8");
        setToleranceIncrement(0.1);
    } else if (const CameraHead *camera = findCameraHead(Sensor.MasterHeadType)) {
        for (int line = 0; line < 4; ++line)
            setCalibLine(line, camera->lines[line]);
        SetCtrlAttribute(MainPanel, PANEL_NDISPmmValue, ATTR_PRECISION, 3);
    } else {
        setCalibLine(2, kNoMasterInfo);
    }
    if (Sensor.SlaveHeadType == kHeadVa8) setCalibLine(3, "SLAVE: VA-8");
    if (Sensor.FirmwareVersion < kFullAverageFirmware) trimAverageChoices();
    ChartMax = Sensor.PixelCount;
    ChartMin = 0;
    MmDigits = 3;
    DigitScale = 1.0;
    DigitStep = 0.001;
}

void identifyDaFamily() {
    setCalibLine(0, "CCD-LINE-SENSOR");
    setCalibLine(1, "2048-subpixel");
    relabelOperationModes("ADC-CONV", "DIG-COMP");
    setCalibLine(2, Sensor.MasterHeadType == kHeadDa6 ? "MASTER: DA-6-DO" : kNoMasterInfo);
    setCalibLine(3,
                 Sensor.SlaveHeadType == kHeadDa6 ? "SLAVE: DA-6-DO" : "SLAVE: no info avialable!");
    ChartMax = Sensor.PixelCount;
    ChartMin = 0;
    MmDigits = 2;
    DigitScale = 1.0;
    DigitStep = 0.001;
}

void identifyReFamily(const std::string &subpixel) {
    setCalibLine(0, "CCD-LINE-SENSOR");
    setCalibLine(1, subpixel.c_str());
    relabelOperationModes("ADC CONV", "DIG COMP");
    if (Sensor.MasterHeadType == kHeadRe100) {
        setCalibLine(2, "MASTER: RE-100");
        showDistancesForRe100();
        MmDigits = 2;
        ChartMin = 0;
    } else {
        setCalibLine(2, kNoMasterInfo);
    }
    setCalibLine(3, Sensor.SlaveHeadType == kHeadRe100 ? "SLAVE: RE-100" : kNoSlaveInfo);
    ChartMax = Sensor.PixelCount;
    DigitScale = 10.0;
    DigitStep = 0.01;
}

void identifyUnknownFamily() {
    const std::string blank(31, ' ');
    setCalibLine(0, "CCD-SENSOR: No Info Avialable!");
    for (int line = 1; line < 4; ++line)
        setCalibLine(line, blank.c_str());
    ChartMax = 4096;
    DigitScale = 1.0;
    DigitStep = 0.001;
}

HardwareInfo receivedHardwareInfo() {
    HardwareInfo info{};
    info.echo = ReceivedFrameWord(1);
    info.family = static_cast<std::int16_t>(ReceivedFrameWord(2));
    info.pixelWord = ReceivedFrameWord(5);
    info.firmware = ReceivedFrameWord(8);
    info.masterHead = static_cast<std::int16_t>(ReceivedFrameWord(9));
    info.slaveHead = static_cast<std::int16_t>(ReceivedFrameWord(10));
    info.videoWord = ReceivedFrameWord(11);
    return info;
}

void applyHardwareInfo(const HardwareInfo &info) {
    // The video graphs span the pixel positions the sensor reports, even an unusual count.
    SetAxisScalingMode(MainPanel, PANEL_GRAPHVideoMaster, VAL_XAXIS, VAL_MANUAL, 1.0,
                       info.pixelWord);
    SetAxisScalingMode(MainPanel, PANEL_GRAPHVideoSlave, VAL_XAXIS, VAL_MANUAL, 1.0,
                       info.pixelWord);
    Sensor.PixelCount = ValidPixelCount(info.pixelWord);
    for (int i = 0; i < VideoPointCount; ++i)
        Sensor.VideoXPositions[i] = static_cast<double>(i) * Sensor.PixelCount / VideoPointCount;
    Sensor.SensorFamily = info.family;
    Sensor.FirmwareVersion = info.firmware;
    Sensor.MasterHeadType = info.masterHead;
    Sensor.SlaveHeadType = info.slaveHead;

    const std::string subpixel = std::to_string(info.pixelWord) + "-subpixel";
    const std::uint16_t videoFullScale = info.videoWord == 1024 ? 1024 : 256;
    switch (info.family) {
    case kFamilyCcd:
        identifyCcdFamily(subpixel);
        break;
    case kFamilyDa:
        identifyDaFamily();
        break;
    case kFamilyRe:
        identifyReFamily(subpixel);
        break;
    default:
        identifyUnknownFamily();
        Sensor.VideoFullScale = 256;
        return;
    }
    Sensor.VideoFullScale = videoFullScale;
}

// Who answered, in one line for the plant's state record.
std::string sensorSummary() {
    return "family " + std::to_string(Sensor.SensorFamily) + ", MASTER head " +
           std::to_string(Sensor.MasterHeadType) + ", SLAVE head " +
           std::to_string(Sensor.SlaveHeadType) + ", " + std::to_string(Sensor.PixelCount) +
           " pixel";
}

// The rest of the connect sequence once the line answered.
void identifySensors(std::uint16_t port) {
    pumpEvents(0.05);
    if (ReadHardwareInfo(port) == 0) SetStatusText("Error reading HARDWARE-info!");

    const int master = ReadCalibPage1(SENSOR_MASTER);
    if (master == 0) SetStatusText("Error reading MASTER-CALIB-data!");
    if (master == -1) setCalibLine(2, kNoMasterInfo);
    pumpEvents(0.1);
    const int slave = ReadCalibPage1(SENSOR_SLAVE);
    if (slave == 0) SetStatusText("Error reading SLAVE-CALIB-data!");
    if (slave == -2) setCalibLine(3, kNoSlaveInfo);

    // Always from RAM, whatever GET is set to; all three frames or none.
    const bool parametersRead = ReadParameterFrames(1, 0.05, 0.0) == 1;
    const std::string parameterFailure = StatusText;
    pumpEvents(0.05);
    if (ReadFirmwareInfo(port) < FirmwareTextBytes) SetStatusText("Error reading firmware-info!");
    // A set that was not read matters more than the firmware text that would hide it.
    if (!parametersRead) SetStatusText(parameterFailure.c_str());
    PostFeedEvent(FeedEventKind::LinkChanged, 1, sensorSummary(), Sensor.FirmwareText);
    if (parametersRead) PostParametersChanged("CONNECT");
}

} // namespace

std::uint16_t ValidPixelCount(std::uint16_t sent) {
    static const std::uint16_t lineSizes[] = {256,  512,  768,  1024, 1280, 1536, 2048,
                                              2560, 3072, 4096, 6144, 8192, 12288};
    return std::find(std::begin(lineSizes), std::end(lineSizes), sent) != std::end(lineSizes)
               ? sent
               : 2048;
}

int ConnectSensor(std::uint16_t port) {
    // Whatever answers now may be another sensor: its records must be read anew.
    Sensor.CalibRead[SENSOR_MASTER] = Sensor.CalibRead[SENSOR_SLAVE] = 0;
    const int line = EchoCheck(port);
    if (line == 1)
        identifySensors(port);
    else
        OpenConnectPopupsAfterFailure();
    if (line != 1) PostFeedEvent(FeedEventKind::LinkChanged, 0);
    ShowStatus(kAllStatusLines, StatusText);
    return line;
}

int ReadHardwareInfo(std::uint16_t port) {
    CommandWord = 10;
    ArgumentWord = 0;
    BuildTxFrame(CommandWord, ArgumentWord, FramePayload);
    FlushOutQ(port);
    FlushInQ(port);
    LinkTimedOut = 0;
    ResponseCode = 0;
    ComWrt(port, reinterpret_cast<const char *>(RequestBuffer), FrameBytes);
    // Noise or a late answer to another request would become the sensor's identity.
    if (!AwaitOwnAnswer(CommandWord, Timer())) {
        SetStatusText(LinkFailureText("Timeout-RS-232..."));
        LinkTimedOut = 1;
        return 0;
    }
    const HardwareInfo info = receivedHardwareInfo();
    if (info.echo != 10) return 0;
    applyHardwareInfo(info);
    return 1;
}

int ReadCalibPage1(SensorSide sensor) {
    const bool master = sensor == SENSOR_MASTER;
    AckRequest request;
    request.command = 24;
    request.argument = master ? 0x1100 : 0x110F;
    request.flush = FLUSH_BEFORE_FILL; // the request carries FramePayload as it stands
    request.successText = master ? "XF-read-master OK: PAGE1" : "XF-read-slave  OK: PAGE1";
    request.statusLines = 0;
    request.ownAnswerOnly = true; // the record is kept and shapes every measurement
    int result = AcknowledgedExchange(request);
    if (result == 1) {
        Sensor.CalibRead[sensor] = 1;
        CalibrationRecord &record = Sensor.Calib[sensor];
        UnpackCalibrationRecord(FramePayload, &record);
        if (record.CalWord1 > 65000) { // an erased page: no record written yet
            SetStatusText(master ? "Error-read-MASTER-hw-info" : "Error-read-SLAVE-hw-info");
            result = master ? -1 : -2;
        }
    }
    ShowStatus(STATUS_MAIN | STATUS_TSD, StatusText);
    return result;
}

int ReadFirmwareInfo(std::uint16_t) {
    PolledRequest request;
    request.command = 7;
    request.argument = 0;
    request.expectedBytes = FirmwareTextBytes;
    request.progressText = "Waiting for firmware info ...";
    request.progressLines =
        TsdMode == 1 ? (STATUS_TSD | STATUS_COM_TSD) : (STATUS_MAIN | STATUS_COM_MAIN);
    const int read = PolledRead(request);

    char text[FirmwareTextBytes + 1] = {};
    if (read > 0)
        std::memcpy(text, ReceiveBuffer, static_cast<size_t>(std::min(read, FirmwareTextBytes)));
    SetStatusText(text); // ends at the first zero byte
    if (read >= FirmwareTextBytes) std::memcpy(Sensor.FirmwareText, text, sizeof text);

    FlushInQ(ComPort);
    FlushOutQ(ComPort);
    ResponseCode = 0;
    return read;
}
