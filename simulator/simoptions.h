// What kind of sensor the simulator pretends to be, and how it behaves on the line.
#pragma once

#include "faults.h"
#include "simwire.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace hxsim {

// A parameter record as it travels: 15 words, 32-bit fields high word first.
using ParameterFrame = DataBlock;
// A calibration record (XF page 1) as it travels: 15 words, 32-bit fields high word first.
using CalibrationWords = DataBlock;

enum class Memory { Ram, Eeprom };
enum class Sensor { Master = 0, Slave = 1 };

// Start-up values of the three parameter records (PARA0, PARA1, PARA2).
ParameterFrame defaultParameterFrame(int frame);
// Start-up content of an XF page-1 record, identical for both sensors.
CalibrationWords defaultCalibrationRecord();

// Baud rate of a baud-rate index; unknown indices run at 19200 like the program does.
int baudRateOfIndex(int index);

struct Options {
    // Hardware information (answer to command 10).
    std::int16_t family = 1;
    std::uint16_t pixelWord = 4096; // word 5 as sent; the line itself uses the program's rule
    std::int16_t masterHead = 10080;
    std::int16_t slaveHead = 10080;
    std::uint16_t firmwareVersion = 318;
    std::uint16_t videoResolution = 256; // word 11: 1024, anything else means 256

    std::array<ParameterFrame, 3> parameters = {defaultParameterFrame(0), defaultParameterFrame(1),
                                                defaultParameterFrame(2)};
    CalibrationWords masterCalibration = defaultCalibrationRecord();
    CalibrationWords slaveCalibration = defaultCalibrationRecord();

    // Line behaviour.
    int baudIndex = 1;
    bool paced = false;        // deliver bytes at the speed of the baud rate
    double turnaroundMs = 1.0; // pause between a request and its answer (paced mode only)
    int frameGapMs = 100;      // a partial request older than this is thrown away

    // Motion of the edges: same seed, same motion.
    std::uint64_t seed = 1;
    // 0: edges move with the wall clock; > 0: each measurement advances the motion by this
    // many milliseconds, so a test sees exactly the same values on every run.
    int motionStepMs = 0;

    // External trigger: while PARA1 RS-232-Mode is 1 in RAM (or always, if forced) the sensor
    // sends a recorder sample (code 19) by itself every triggerPeriodMs (0 = only on fireTrigger).
    int triggerPeriodMs = 1000;
    bool forceExternalTrigger = false;

    std::string linkPath; // optional symlink to the slave side
    std::vector<FaultRule> faults;
};

// Hardware defaults of a sensor family: 1 (VA-8 heads), 4 (DA-6-DO), 104 (RE-100).
// Other families keep the family-1 heads and line.
Options optionsForFamily(int family);

} // namespace hxsim
