// The identity of the connected sensors and the display scaling derived from it.
#include "sensoridentity.h"

SensorIdentity Sensor;
std::int32_t ChartMax = 4096;
std::int32_t ChartMin = 0;
int MmDigits = 1;
double DigitScale = 1.0;
double DigitStep = 0.001;

void ResetSensorIdentity() {
    // Also clears CalibRead for both sides and puts both calibration records back to their
    // defaults.
    Sensor = SensorIdentity{};
    ChartMax = 4096;
    ChartMin = 0;
    MmDigits = 1;
    DigitScale = 1.0;
    DigitStep = 0.001;
}

namespace {

// High half first, e.g. 70000 becomes words 1 and 4464 (1 × 65536 + 4464).
void putLong(std::uint16_t *words, std::uint32_t value) {
    words[0] = static_cast<std::uint16_t>(value >> 16);
    words[1] = static_cast<std::uint16_t>(value & 0xFFFF);
}

std::uint32_t getLong(const std::uint16_t *words) {
    return (static_cast<std::uint32_t>(words[0]) << 16) | words[1];
}

} // namespace

// Word layout: 0 to 3 the four 16-bit fields, 4 to 8 Reserved, 9 and 10 VirtualOffset, 11 and 12
// Range, 13 and 14 ScaleFactor; UnpackCalibrationRecord reads the same positions, so unpacking the
// packed words gives the record back.
void PackCalibrationRecord(const CalibrationRecord &record, std::uint16_t words[15]) {
    words[0] = record.CalWord0;
    words[1] = record.CalWord1;
    words[2] = record.CalWord2;
    words[3] = record.LinValueCount;
    for (int i = 0; i < 5; ++i)
        words[4 + i] = record.Reserved[i];
    putLong(words + 9, record.VirtualOffset);
    putLong(words + 11, record.Range);
    putLong(words + 13, record.ScaleFactor);
}

void UnpackCalibrationRecord(const std::uint16_t words[15], CalibrationRecord *record) {
    record->CalWord0 = words[0];
    record->CalWord1 = words[1];
    record->CalWord2 = words[2];
    record->LinValueCount = words[3];
    for (int i = 0; i < 5; ++i)
        record->Reserved[i] = words[4 + i];
    record->VirtualOffset = getLong(words + 9);
    record->Range = getLong(words + 11);
    record->ScaleFactor = getLong(words + 13);
}
