// The calibration page: edit mode, the record fields of both columns, loading a calibration
// file.
#include "popup.h"
#include "xfhold.h"

#include "com232.h"
#include "frontend.h"
#include "modes.h"
#include "panels.h"
#include "parampages.h"
#include "toolkit.h"
#include "utility.h"

#include <cmath>

int CalibEditMode = 0;
std::uint16_t LinearisationTable[2][LinTableWords] = {};

namespace {

// Which file each sensor's table came from; empty while none was loaded for it (or the last
// choice failed), and then nothing is written from the table.
std::string g_tableFile[2];

constexpr int EditBackground = 0xFFFFFF;
// Half the last of the six decimals the scale factor field keeps, and a little for the binary
// neighbour of the decimal number.
constexpr double ShownFactorTolerance = 0.5e-6 + 1.0e-9;
// The largest scale factor word, as a factor: the field must hold it to show every record.
constexpr double MaxScaleFactor = 4294967295.0 / 1024.0;
constexpr int DisplayBackground = 0xE0E0E0;

struct Column {
    int calWord1, calWord0, calWord2, virtualOffset, range, scaleFactor;
};
constexpr Column kColumns[2] = {
    {CALIBPANEL_NUMCalWord1Master, CALIBPANEL_NUMCalWord0Master, CALIBPANEL_NUMCalWord2Master,
     CALIBPANEL_NUMVirtualOffsetMaster, CALIBPANEL_NUMRangeMaster, CALIBPANEL_NUMScaleFactorMaster},
    {CALIBPANEL_NUMCalWord1Slave, CALIBPANEL_NUMCalWord0Slave, CALIBPANEL_NUMCalWord2Slave,
     CALIBPANEL_NUMVirtualOffsetSlave, CALIBPANEL_NUMRangeSlave, CALIBPANEL_NUMScaleFactorSlave},
};

// What edit mode shows, and what it dims. The setpoint inputs get their dimming back as it was
// found (the evaluation mode dims them); SEND and GET follow the link (see releaseEditDims).
struct Dimmable {
    int *panel;
    int control;
};
const Dimmable kEditDims[] = {{&CalibPanel, CALIBPANEL_NUMSetpoint},
                              {&CalibPanel, CALIBPANEL_BINSWmMode},
                              {&MainPanel, PANEL_BTNSend},
                              {&MainPanel, PANEL_BTNGet}};
constexpr int kEditDimCount = sizeof kEditDims / sizeof kEditDims[0];
int g_dimmedBefore[kEditDimCount] = {};
bool g_editDimsHeld = false;
int g_heldOnPanel = 0; // the calibration page the dims were taken from

const int kEditOnlyControls[] = {CALIBPANEL_BTNWriteCalibXF, CALIBPANEL_BTNReadCalibXF,
                                 CALIBPANEL_BINSWWritePage1, CALIBPANEL_BINSWWriteLinTable};

void holdEditDims() {
    if (g_editDimsHeld && g_heldOnPanel == CalibPanel) return;
    for (int i = 0; i < kEditDimCount; ++i) {
        g_dimmedBefore[i] = 0;
        GetCtrlAttribute(*kEditDims[i].panel, kEditDims[i].control, ATTR_DIMMED,
                         &g_dimmedBefore[i]);
        SetCtrlAttribute(*kEditDims[i].panel, kEditDims[i].control, ATTR_DIMMED, 1);
    }
    g_editDimsHeld = true;
    g_heldOnPanel = CalibPanel;
}

// SEND and GET are worked out from the link as it is now, not as it was on entry: a line lost
// meanwhile keeps them dimmed, and so does an operation that runs (a cycle dims them itself).
int sendGetDimmed() {
    return CommandButtonsDimmed() == 1 || StopFlag == 0 ? 1 : 0;
}

void releaseEditDims() {
    if (!g_editDimsHeld) return;
    g_editDimsHeld = false;
    // Panels loaded anew (a restart in the same process) start with their own dimming.
    if (g_heldOnPanel != CalibPanel) return;
    for (int i = 0; i < kEditDimCount; ++i) {
        const bool linkCommand = kEditDims[i].panel == &MainPanel;
        SetCtrlAttribute(*kEditDims[i].panel, kEditDims[i].control, ATTR_DIMMED,
                         linkCommand ? sendGetDimmed() : g_dimmedBefore[i]);
    }
}

void showTableFile(SensorSide sensor) {
    SetCtrlVal(CalibPanel, CALIBPANEL_TBOXCalibFile,
               g_tableFile[sensor].empty() ? std::string(NoCalibFileText) : g_tableFile[sensor]);
}

// The sensor switch flipped: the path box follows it.
void followSensorSwitch() {
    showTableFile(CalibPageSensor());
}

void setFieldsEditable(bool editable) {
    for (const Column &column : kColumns) {
        for (int field : {column.calWord1, column.calWord0, column.calWord2, column.virtualOffset,
                          column.range, column.scaleFactor}) {
            SetCtrlAttribute(CalibPanel, field, ATTR_CTRL_MODE, editable ? VAL_HOT : VAL_INDICATOR);
            SetCtrlAttribute(CalibPanel, field, ATTR_TEXT_BGCOLOR,
                             editable ? EditBackground : DisplayBackground);
        }
    }
}

unsigned int fieldWord(int control) {
    unsigned int value = 0;
    GetCtrlVal(CalibPanel, control, &value);
    return value;
}

} // namespace

void InitialiseCalibrationPage() {
    ForgetLinTables();
    // The form's limit, rounded to its decimals, is below the largest word's factor.
    for (const Column &column : kColumns)
        SetCtrlAttribute(CalibPanel, column.scaleFactor, ATTR_MAX_VALUE, MaxScaleFactor);
    SetSensorSwitchFollower(followSensorSwitch);
}

void SetCalibEditMode(unsigned int mode) {
    const bool edit = mode == 0;
    SetCtrlAttribute(CalibPanel, CALIBPANEL_TBOXCalibration, ATTR_VISIBLE, edit ? 0 : 1);
    for (int control : kEditOnlyControls)
        SetCtrlAttribute(CalibPanel, control, ATTR_VISIBLE, edit ? 1 : 0);
    SetCtrlAttribute(CalibPanel, CALIBPANEL_PICBTNSelectCalibFile, ATTR_DIMMED, edit ? 0 : 1);
    if (edit)
        holdEditDims();
    else
        releaseEditDims();
    setFieldsEditable(edit);
    // Writing the whole table takes a deliberate choice each time the page is opened for it.
    SetCtrlVal(CalibPanel, CALIBPANEL_BINSWWriteLinTable, 0);
    CalibEditMode = edit ? 1 : 0;
}

SensorSide CalibPageSensor() {
    int master = 0;
    GetCtrlVal(CalibPanel, CALIBPANEL_BINSWmasterslave, &master);
    return master == 1 ? SENSOR_MASTER : SENSOR_SLAVE;
}

std::uint32_t ScaleFactorField(double factor) {
    if (!std::isfinite(factor) || factor <= 0.0) return 0;
    const double product = factor * 1024.0;
    if (product >= 4294967295.0) return 0xFFFFFFFFu;
    // The field keeps six decimals, k / 1024 needs up to ten: the factor shown for a word k lies
    // up to half a millionth away from k / 1024, and truncating it would give k - 1 for about
    // half of all words. A factor that close to some k / 1024 is the display of k and means k,
    // so that a record read and written back unchanged reaches the sensor bit for bit. No other
    // six-decimal number lies that close to a k / 1024.
    const long long nearest = std::llround(product);
    if (std::fabs(factor - static_cast<double>(nearest) / 1024.0) <= ShownFactorTolerance)
        return static_cast<std::uint32_t>(nearest);
    // A factor typed by hand: as with the mm inputs, the field holds a decimal number whose
    // binary neighbour may lie a hair below the exact product, so truncate from whole millionths.
    const long long millionths = std::llround(product * 1.0e6);
    return static_cast<std::uint32_t>(millionths / 1000000);
}

void TakeCalibrationFields() {
    for (SensorSide side : {SENSOR_MASTER, SENSOR_SLAVE}) {
        const Column &column = kColumns[side];
        CalibrationRecord &record = Sensor.Calib[side];
        record.CalWord1 = static_cast<std::uint16_t>(fieldWord(column.calWord1));
        record.CalWord0 = static_cast<std::uint16_t>(fieldWord(column.calWord0));
        record.CalWord2 = static_cast<std::uint16_t>(fieldWord(column.calWord2));
        record.Range = fieldWord(column.range);
        double factor = 0.0;
        GetCtrlVal(CalibPanel, column.scaleFactor, &factor);
        record.ScaleFactor = ScaleFactorField(factor);
    }
    // The SLAVE column's offset field only mirrors the MASTER's.
    Sensor.Calib[SENSOR_MASTER].VirtualOffset = fieldWord(kColumns[SENSOR_MASTER].virtualOffset);
}

void ShowCalibrationColumn(SensorSide sensor, bool withScaleFactor) {
    const Column &column = kColumns[sensor];
    const CalibrationRecord &record = Sensor.Calib[sensor];
    SetCtrlVal(CalibPanel, column.calWord1, static_cast<unsigned int>(record.CalWord1));
    SetCtrlVal(CalibPanel, column.calWord0, static_cast<unsigned int>(record.CalWord0));
    SetCtrlVal(CalibPanel, column.calWord2, static_cast<unsigned int>(record.CalWord2));
    SetCtrlVal(CalibPanel, column.virtualOffset,
               static_cast<unsigned int>(Sensor.Calib[SENSOR_MASTER].VirtualOffset));
    SetCtrlVal(CalibPanel, column.range, static_cast<unsigned int>(record.Range));
    if (withScaleFactor) SetCtrlVal(CalibPanel, column.scaleFactor, record.ScaleFactor / 1024.0);
}

int LinTableLoaded(SensorSide sensor) {
    return g_tableFile[sensor].empty() ? 0 : 1;
}

const std::string &LinTableFile(SensorSide sensor) {
    return g_tableFile[sensor];
}

void ForgetLinTables() {
    g_tableFile[SENSOR_MASTER].clear();
    g_tableFile[SENSOR_SLAVE].clear();
}

int ReadCalibrationFile(std::string *path, std::uint16_t table[LinTableWords], SensorSide sensor,
                        std::string *why) {
    std::string dir;
    GetProjectDir(&dir);
    std::string chosen;
    const int picked = FileSelectPopup(dir.c_str(), CalibFileDefaultName, CalibFilePattern,
                                       CalibFileTitle, VAL_LOAD_BUTTON, 0, 1, 1, 1, &chosen);
    if (picked != VAL_EXISTING_FILE_SELECTED) {
        if (why) why->clear();
        return 0;
    }
    // Read whole into scratch first: the record and the table change together or not at all.
    CalibrationFileData data;
    if (!LoadCalibrationFile(chosen, &data, why)) return 0;
    ApplyCalibrationFile(data, &Sensor.Calib[sensor], table);
    *path = chosen;
    return 1;
}

int CC_TBOXCalibration(int, int, int event, void *, int, int) {
    if (event == EVENT_RIGHT_DOUBLE_CLICK) SetCalibEditMode(CalibEditMode == 0 ? 0 : 1);
    return 0;
}

int CC_PICBTNSelectCalibFile(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT || FlashWriteRunning()) return 0;
    const SensorSide sensor = CalibPageSensor();
    std::string path;
    std::string why;
    const char *side = sensor == SENSOR_MASTER ? "MASTER" : "SLAVE";
    if (ReadCalibrationFile(&path, LinearisationTable[sensor], sensor, &why) == 1) {
        g_tableFile[sensor] = path;
        showTableFile(sensor);
        ShowCalibrationColumn(sensor, false);
        // Also puts aside the refusal of an earlier choice.
        ShowStatus(STATUS_MAIN, (std::string("Calib.-file loaded for the ") + side + "!").c_str());
        return 0;
    }
    // The box says no valid file is chosen, and WRITE XF must not write an earlier file's
    // table behind it.
    g_tableFile[sensor].clear();
    showTableFile(sensor);
    if (!why.empty()) ShowStatus(STATUS_MAIN, ("Calib.-file not loaded: " + why).c_str());
    return 0;
}
