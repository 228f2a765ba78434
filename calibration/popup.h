// The calibration page and its popups: edit mode, calibration files, programming of the
// sensors' external flash (XF) and the virtual offset of the touch-screen offset view.
// Chief header of the calibration library.
#pragma once

#include "calibfile.h"
#include "sensoridentity.h"

#include <cstdint>
#include <string>

// ---- calibration page ----------------------------------------------------------------------
// 1 while the calibration page is in edit mode (start value 0, display mode).
extern int CalibEditMode;
// One linearisation table per sensor (indexed by SensorSide), 0 until a file is loaded. A write
// takes a copy when it starts, so that nothing done meanwhile changes what reaches the flash.
extern std::uint16_t LinearisationTable[2][LinTableWords];

inline constexpr const char NoCalibFileText[] = "No valid calib.-file selected!";

// Start-up, before the first record is shown: no table loaded, the scale factor fields able
// to show every record, the path box following the sensor switch.
void InitialiseCalibrationPage();

// 0 = edit mode: the record fields become inputs, the file button and the XF buttons with their
// options appear, the setpoint inputs and SEND/GET are dimmed. 1 (and above) = display mode,
// the reverse; dimming that edit mode did not set is left as it was. Both clear the
// linearisation write option. CalibEditMode follows.
void SetCalibEditMode(unsigned int mode);

// 1 when a table was loaded from a file for `sensor` (and its last file choice did not fail);
// the file's path (empty when none). WRITE XF writes no table that was not loaded.
int LinTableLoaded(SensorSide sensor);
const std::string &LinTableFile(SensorSide sensor);
// Forgets which tables were loaded (start-up).
void ForgetLinTables();

// Asks for a calibration file and loads it for `sensor`: the header items into that sensor's
// record, the values into `table`. A file that is not valid as a whole changes nothing. 1
// loaded (the chosen path in *path), 0 not (cancelled or not valid; `why` says which fault).
int ReadCalibrationFile(std::string *path, std::uint16_t table[LinTableWords], SensorSide sensor,
                        std::string *why = nullptr);

// The sensor the page is set to (BINSWmasterslave: 1 MASTER, 0 SLAVE).
SensorSide CalibPageSensor();
// The record fields of both columns into the records: the three words, the range, the scale
// factor (shown factor × 1024, truncated) and the MASTER's virtual offset.
void TakeCalibrationFields();
// Shows a sensor's record in its column. The SLAVE column's offset field shows the MASTER's
// virtual offset. `withScaleFactor` false leaves the scale factor field as it is.
void ShowCalibrationColumn(SensorSide sensor, bool withScaleFactor);
// The scale factor word for a shown factor: the word k whose six-decimal display it is (so
// that an unchanged field means the word it shows), else × 1024 truncated toward zero; held in
// 0..2^32-1.
std::uint32_t ScaleFactorField(double factor);

// ---- control callbacks -----------------------------------------------------------------------
// Right double click: toggles the edit mode.
int CC_TBOXCalibration(int panel, int control, int event, void *callbackData, int eventData1,
                       int eventData2);
// Commit: loads a calibration file for the sensor the page is set to; the path box shows the
// file, and follows the sensor switch. A failed or cancelled choice forgets that sensor's table.
int CC_PICBTNSelectCalibFile(int panel, int control, int event, void *callbackData, int eventData1,
                             int eventData2);
// Commit: writes the record (option 1) and/or the linearisation table (option 2) of the chosen
// sensor into its XF (see xflash.h).
int CC_BTNWriteCalibXF(int panel, int control, int event, void *callbackData, int eventData1,
                       int eventData2);
// Commit: reads both records back from XF page 1 and shows them.
int CC_BTNReadCalibXF(int panel, int control, int event, void *callbackData, int eventData1,
                      int eventData2);

// ---- virtual offset (OFFSETPANEL) ----------------------------------------------------------
// offset = reference − (SLAVE + MASTER), at least 0, into NUMVirtualOffset. Nothing is sent.
int CC_CBTNCalculateOffset(int panel, int control, int event, void *callbackData, int eventData1,
                           int eventData2);
// Reads the MASTER record and shows it, with the offset in mm.
int CC_CBTNReadOffset(int panel, int control, int event, void *callbackData, int eventData1,
                      int eventData2);
// Writes the MASTER record with the offset of NUMVirtualOffset (mm → µm as the parameter
// pages convert) and the MASTER column's other fields.
int CC_CBTNWriteOffset(int panel, int control, int event, void *callbackData, int eventData1,
                       int eventData2);
