// Moving parameter frames between the program and the sensor: the memory that GET and SEND
// use, and the request of one parameter frame.
#pragma once

#include "sensoridentity.h"

// Where GET and SEND move the parameter set: 1 sensor RAM (start value), 2 sensor EEPROM,
// 3 parameter file.
extern int ParameterMemory;

// Requests parameter frame `frame` (0 PARA0, 1 PARA1, 2 PARA2) from sensor memory `memory`
// (1 RAM, 2 EEPROM) and waits up to the link time-out for it; whatever frame arrives is
// unpacked into the set. After frame 2, and always for memory 3 (the file was read before),
// the threshold curves of the sensors in dynamic threshold mode are read and the whole set is
// shown.
void RequestParameterFrame(int memory, int frame);

// Reads one sensor's threshold curve and copies it into that sensor's preview. The video unit
// installs it; until then (null) a parameter read does not touch the threshold curves.
using ThresholdCurveReader = void (*)(SensorSide sensor);
void SetThresholdCurveReader(ThresholdCurveReader reader);
