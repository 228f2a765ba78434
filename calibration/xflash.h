// The sensors' external flash (XF): page 1 holds the calibration record, pages 2-9 the
// 2048-word linearisation table. Page n starts at word address 0x1000 + n × 0x100.
//
// A table is written by erasing pages 2-9 and then writing 256 frames of 8 words, each
// acknowledged before the next goes out. The first failure stops the sequence and says which
// page and address failed: a table must never go onto a page whose erase was not acknowledged,
// and on a dead link every further frame would only cost its time-out.
#pragma once

#include "sensoridentity.h"

#include <cstdint>

inline constexpr std::uint16_t XFBase = 0x1000;
inline constexpr std::uint16_t XFPageWords = 0x100;
inline constexpr std::uint16_t XFTableBase = 0x1200; // page 2
inline constexpr int XFFirstTablePage = 2;
inline constexpr int XFLastTablePage = 9;
inline constexpr int XFWordsPerFrame = 8;
inline constexpr int XFMaxWordsPerFrame = 14; // what one request could carry
// The pause after each acknowledged erase that the electronics have always been given.
inline constexpr double XFEraseSettle = 0.1;

inline constexpr std::uint16_t XFWritePage1Command = 23;
inline constexpr std::uint16_t XFReadPage1Command = 24;
inline constexpr std::uint16_t XFMasterRecordAddress = 0x1100;
inline constexpr std::uint16_t XFSlaveRecordAddress = 0x110F;
inline constexpr std::uint16_t XFEraseCommand(SensorSide sensor) {
    return sensor == SENSOR_MASTER ? 180 : 100;
}
inline constexpr std::uint16_t XFWriteCommand(SensorSide sensor) {
    return sensor == SENSOR_MASTER ? 182 : 102;
}
inline constexpr std::uint16_t XFPageStart(int page) {
    return static_cast<std::uint16_t>(XFBase + page * XFPageWords);
}

inline constexpr const char XFTableIncompleteText[] = "table incomplete - write it again!";
inline constexpr const char XFMasterRecordUnreadText[] =
    "PAGE1 not written: MASTER record not read since CONNECT - READ it first!";
inline constexpr const char XFSlaveRecordUnreadText[] =
    "PAGE1 not written: SLAVE record not read since CONNECT - READ XF first!";

// Writes the sensor's record (command 23) to XF page 1. 1 acknowledged, 0 time-out or refused:
// a record not read from the sensor since the connection is not written (nothing is sent).
int WriteCalibPage1(SensorSide sensor);
// Erases the page that starts at `address`. 1 acknowledged, 0 time-out.
int EraseXFPage(std::uint16_t address, SensorSide sensor);
// Writes table[offset] .. table[offset + count - 1] at base + offset (count 1..14) and draws
// the progress on the sensor's bar graph. 1 acknowledged, 0 time-out.
int WriteXFWords(std::uint16_t count, std::uint16_t base, std::uint16_t offset,
                 const std::uint16_t *table, SensorSide sensor);
// Erases pages 2-9 and writes the whole table, stopping at the first failure with a text that
// names the page and address. 1 written, 0 failed, -1 ended by STOP between two frames (see
// xfhold.h) with a text that says the table is incomplete.
int WriteLinearisationTable(SensorSide sensor, const std::uint16_t *table);

// Builds the erase and write requests byte by byte into RequestBuffer (the command's high byte
// is sent as 0).
void BuildXFEraseRequest(std::uint16_t command, std::uint16_t address);
void BuildXFWriteRequest(std::uint16_t command, std::uint16_t address, std::uint16_t count,
                         const std::uint16_t *words);
