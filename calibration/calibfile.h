// Calibration files: the text a sensor's calibration comes in, made for one sensor.
//
//   [HEADER]
//   <name> TAB <CalWord1: 0 to 65000>
//   <name> TAB <CalWord0>
//   <name> TAB <range in µm>
//   <name> TAB <CalWord2>
//   <name> TAB <value count: 1024, any other value means 2048>
//   [XFLASH]
//   <the linearisation values, decimal, separated by blanks, tabs, line ends, ',' or ';'>
//
// Items are known by their position, their names are not checked; an item's value is the one
// whole number after the tab. A value that does not fit its field (a table value of 70000 or
// -1, a CalWord1 of the sensor's "no record" marker) refuses the file, naming the line: it is
// never wrapped into another value. A file is read whole into scratch and is either valid as a
// whole or not at all, so that a bad file never changes a record or a table half-way.
#pragma once

#include "sensoridentity.h"

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int LinTableWords = 2048;
inline constexpr int ShortLinTableWords = 1024;
// Far above the biggest sensible file (2048 values of a few digits each); anything larger is
// not a calibration file and is not read.
inline constexpr long CalibFileMaxBytes = 1L << 20;
// CalWord1 above this marks an XF page that holds no record (what an erased page reads as).
inline constexpr long long CalWord1Max = 65000;

inline constexpr const char CalibFileDefaultName[] = "XF-LINEAR.DAT";
inline constexpr const char CalibFilePattern[] = "*.dat";
inline constexpr const char CalibFileTitle[] = "K-VEX-Calibration-File";

// What a valid file holds. Table words past the file's values are 0: a 1024-value file leaves
// the upper 1024 words 0, and all 2048 go to the flash.
struct CalibrationFileData {
    std::uint16_t CalWord1 = 0;
    std::uint16_t CalWord0 = 0;
    std::uint32_t Range = 0; // µm
    std::uint16_t CalWord2 = 0;
    std::uint16_t LinValueCount = 0; // item 5 as written
    int valueCount = 0;              // 1024 or 2048
    std::uint16_t table[LinTableWords] = {};
};

// Parses the text of a calibration file. 1 valid, 0 not; `why` (if given) then names the first
// fault in a few words, e.g. "line 9: bad number".
int ParseCalibrationText(std::string_view text, CalibrationFileData *out,
                         std::string *why = nullptr);
// Reads and parses the file at `path` (a regular file of at most CalibFileMaxBytes).
int LoadCalibrationFile(const std::string &path, CalibrationFileData *out,
                        std::string *why = nullptr);
// Puts a valid file's header items into `record` (virtual offset and scale factor are not in
// the file and stay) and its values into `table`.
void ApplyCalibrationFile(const CalibrationFileData &data, CalibrationRecord *record,
                          std::uint16_t table[LinTableWords]);
