// The parameter set: the program's copy of the sensor's three parameter records, their
// defaults and validation, their word layout in a parameter frame, and the parameter file.
//
// Field names follow the parameter-file keys ("Eval-Mode" -> EvalMode, "Teach-Value [pix]"
// -> TeachValuePix, "um-Setpoint" -> umSetpoint). Fields are unsigned 16-bit unless noted;
// the 32-bit fields are unsigned µm values.
#pragma once

#include "inifile.h"

#include <cstdint>
#include <span>
#include <string>

// PARA0: settings common to the MASTER/SLAVE pair.
struct Para0Record {
    uint16_t EvalMode = 1; // 0 SLAVE, 1 MASTER, 2 WIDTH, 3 CENTER, 4 DIFF
    uint16_t TriggerMode = 0;
    uint16_t AnalogOutMode = 0;
    uint16_t HardwareMode = 1;
    uint16_t Average = 1;
    uint16_t Polarity = 1;
    uint16_t AnalogOutZoom = 0;
    uint16_t MeasurementMode = 0; // setpoint mode: 0 absolute, 1 relative
    uint16_t RS232Baudrate = 1;   // carried unchanged
    uint32_t umUpperTolerance = 1000;
    uint32_t umLowerTolerance = 1000;
    uint32_t umSetpoint = 50000;

    bool operator==(const Para0Record &) const = default;
};

// PARA1 (MASTER) and PARA2 (SLAVE): the settings of one sensor.
struct SensorParaRecord {
    uint16_t Power = 500;
    uint16_t VideoThdFix = 25;  // static threshold, percent of the video full scale
    uint16_t VideoThdAuto = 75; // dynamic threshold, percent
    uint16_t TeachValuePix = 512;
    uint16_t EvalBeginPix = 1;
    uint16_t EvalEndPix = 4096;
    uint16_t OperationMode = 0;
    uint16_t VideoThdMode = 0; // 0 static (VideoThdFix), 1 dynamic (VideoThdAuto)
    uint16_t VideoSmooth = 0;
    // The file calls this word "RS-232-Mode" in PARA1 and "Para9" in PARA2; the MASTER's is
    // the recorder's RS-232 mode, the SLAVE's is reserved. Both are carried unchanged.
    uint16_t RS232Mode = 0;
    uint16_t Para10 = 0;
    uint16_t Para11 = 0;
    uint16_t Para12 = 0;
    uint32_t umTeachValue = 55000;

    bool operator==(const SensorParaRecord &) const = default;
};

struct ParameterSetRecord {
    Para0Record PARA0;
    SensorParaRecord PARA1; // MASTER
    SensorParaRecord PARA2; // SLAVE

    bool operator==(const ParameterSetRecord &) const = default;
};

// The program's one parameter set, alive for the whole run; holds the defaults at start.
extern ParameterSetRecord ParameterSet;

// Puts the defaults back into the module-level set (start-up).
void SetParameterDefaults();

// Default file name and file pattern of parameter files.
inline constexpr const char *ParameterFileDefaultName = "K-VEX-PARA-MS.ini";
inline constexpr const char *ParameterFilePattern = "*.ini";

// ---- Parameter frames ----------------------------------------------------------------------
// A record travels in words 0 to 14 of the frame payload; a 32-bit field takes two words,
// high word first. Word 15 is neither written nor read. Frame 0 is PARA0, 1 is PARA1, 2 is
// PARA2; any other frame number changes nothing.
//
// The payload is passed in (callers hand over FramePayload of the serial link) so that this
// unit does not depend on the link.
void PackParameterFrame(int frame, std::span<uint16_t, 16> payload);
void UnpackParameterFrame(int frame, std::span<const uint16_t, 16> payload);
// The same on an explicit set.
void PackParameterFrame(const ParameterSetRecord &set, int frame, std::span<uint16_t, 16> payload);
void UnpackParameterFrame(ParameterSetRecord &set, int frame,
                          std::span<const uint16_t, 16> payload);

// ---- Validation ----------------------------------------------------------------------------
// Replaces out-of-range values in place (run before the set is shown). pixelCount is the
// number of pixels of a CCD line (4096 until a sensor is identified).
void ValidateParameterSet(ParameterSetRecord &set, uint16_t pixelCount);
void ValidateParameterSet(uint16_t pixelCount);

// ---- Parameter file ------------------------------------------------------------------------
// Writes the whole module-level set. 1 on success, 0 when the file could not be written (the
// old file then stays as it was), -1 when the path (or where its links end) is no regular file
// (a FIFO, a device): it is left untouched. Callers do not have to report the result.
int WriteParameterFile(const std::string &path);
// Reads the file into the module-level set key by key: every key found with a valid integer
// value is stored (16-bit fields take the low 16 bits), every other field keeps its value.
// Values are not range-checked here. 1 when the file was read, 0 when it could not be read,
// -1 when it holds none of the keys (nothing changed in either case).
int ReadParameterFile(const std::string &path);

// The file's content as INI text, and the key-by-key read from INI text, on explicit sets.
IniText ParameterSetToIni(const ParameterSetRecord &set);
// Returns the number of fields taken from the text.
int ApplyParameterIni(const IniText &ini, ParameterSetRecord &set);
