// Identification of the connected sensors: echo check, hardware information, the calibration
// records of both sensors, the three parameter frames and the firmware text, and what the
// panels make of them (the calibration page's information lines, the sensor-type-dependent
// choices and the display scaling).
#pragma once

#include "sensoridentity.h"

#include <cstdint>

// The connect sequence on an open port. Returns the result of the echo check (1 connected).
// Without a line both CONNECT popups open and the command buttons are dimmed.
int ConnectSensor(std::uint16_t port);

// Asks for the hardware information (command 10) and applies it. 1 identified, 0 not (time-out,
// no answer frame, or an answer that does not repeat command 10; nothing is changed then).
int ReadHardwareInfo(std::uint16_t port);

// Reads a sensor's calibration record from XF page 1 (command 24). 1 read, 0 time-out, -1 the
// MASTER page holds no record, -2 the SLAVE page holds none; the record keeps what was read.
int ReadCalibPage1(SensorSide sensor);

// Reads the firmware text (command 7, a raw 72-byte answer). Returns the number of bytes read;
// StatusText holds the text.
int ReadFirmwareInfo(std::uint16_t port);

// The pixel count a CCD line runs with for the count the sensor sent: one of the known line
// sizes, otherwise 2048.
std::uint16_t ValidPixelCount(std::uint16_t sent);
