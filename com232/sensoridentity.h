// Who the program is talking to: the hardware information and the calibration records read
// when a sensor is identified, and the display scaling derived from them.
#pragma once

#include <cstdint>

inline constexpr int VideoPointCount = 128;
inline constexpr int FirmwareTextBytes = 72;

enum SensorSide { SENSOR_MASTER = 0, SENSOR_SLAVE = 1 };

// One sensor's record of XF page 1. On the link a 32-bit value takes two words, high half
// first. `VirtualOffset` is the MASTER's; the SLAVE keeps the same two words unchanged.
struct CalibrationRecord {
    std::uint16_t CalWord0 = 1;
    std::uint16_t CalWord1 = 1055; // above 65000: the page holds no record
    std::uint16_t CalWord2 = 0;
    std::uint16_t LinValueCount = 2048;
    std::uint16_t Reserved[5] = {0, 0, 0, 0, 0}; // kept and written back unchanged
    std::uint32_t VirtualOffset = 0;             // µm
    std::uint32_t Range = 10000;                 // `Range-Master` / `Range-Slave`, µm
    std::uint32_t ScaleFactor = 32512;           // the factor × 1024 (31.75)
};

struct SensorIdentity {
    std::int16_t SensorFamily = 0;
    std::uint16_t PixelCount = 4096;
    std::uint16_t FirmwareVersion = 0;
    std::int16_t MasterHeadType = 0;
    std::int16_t SlaveHeadType = 0;
    std::uint16_t VideoFullScale = 256;
    double VideoXPositions[VideoPointCount] = {};
    char FirmwareText[FirmwareTextBytes + 1] = {};
    CalibrationRecord Calib[2]; // indexed by SensorSide
    // 1 once the sensor answered a read of its XF page 1 since the connection (also when the
    // page held no record): only then does Calib hold what the sensor holds, and only then may
    // the record be written back. Cleared by every connect sequence.
    int CalibRead[2] = {0, 0};
};

extern SensorIdentity Sensor;

// Display scaling, set by the identification and by the evaluation mode: the history chart's
// bounds in whole mm (recomputed before every chart update), the decimals of the mm displays,
// and the scale and step of the touch-screen digit editors.
extern std::int32_t ChartMax; // start value 4096
extern std::int32_t ChartMin; // start value 0
extern int MmDigits;          // start value 1
extern double DigitScale;     // start value 1.0
extern double DigitStep;      // start value 0.001

// Start values of everything above.
void ResetSensorIdentity();

// The record as the 15 data words of commands 23 and 24, and back.
void PackCalibrationRecord(const CalibrationRecord &record, std::uint16_t words[15]);
void UnpackCalibrationRecord(const std::uint16_t words[15], CalibrationRecord *record);
