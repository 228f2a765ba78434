/*
 * Builds the simulator's start-up records and the settings of each sensor family. Options calls
 * these functions for its member defaults, so they fill the three parameter frames and both
 * calibration records of every default Options.
 */
#include "simoptions.h"

namespace hxsim {

ParameterFrame defaultParameterFrame(int frame) {
    ParameterFrame words{};
    // Only frame 0 gets the first layout; frames 1 and 2, and any other number, share the second.
    if (frame == 0) {
        // Eval-Mode MASTER, no trigger, analog out 0, hardware mode 1, average 1, direct
        // polarity, zoom 0, absolute setpoint, baud index 1; tolerances 1000 µm, setpoint 50 mm.
        const std::uint16_t head[9] = {1, 0, 0, 1, 1, 1, 0, 0, 1};
        for (int i = 0; i < 9; ++i)
            words[i] = head[i];
        // Each 32-bit value takes two words, high first: 50000 fits in 16 bits, so words 13 and 14
        // become 0 and 50000.
        putHighFirst(&words[9], 1000);
        putHighFirst(&words[11], 1000);
        putHighFirst(&words[13], 50000);
        return words;
    }
    // Power 500, thresholds 25 % fixed / 75 % auto, teach pixel 512, window 1-4096.
    const std::uint16_t head[9] = {500, 25, 75, 512, 1, 4096, 0, 0, 0};
    for (int i = 0; i < 9; ++i)
        words[i] = head[i];
    // Words 9 to 12 stay zero in this layout, and only the pair at 13 and 14 holds a 32-bit value.
    putHighFirst(&words[13], 55000);
    return words;
}

CalibrationWords defaultCalibrationRecord() {
    CalibrationWords words{};
    words[0] = 1;
    words[1] = 1055;
    words[2] = 0;
    words[3] = 2048;
    putHighFirst(&words[9], 0);
    putHighFirst(&words[11], 10000);
    putHighFirst(&words[13], 32512);
    return words;
}

int baudRateOfIndex(int index) {
    // Index 1 has no case of its own and reaches 19200 through the default.
    switch (index) {
    case 0:
        return 9600;
    case 2:
        return 38400;
    case 3:
        return 57600;
    case 4:
        return 115200;
    default:
        return 19200;
    }
}

Options optionsForFamily(int family) {
    Options options;
    options.family = static_cast<std::int16_t>(family);
    // Only the heads, the pixel word and the video resolution change here. The family number is
    // stored even when it matches neither branch.
    if (family == 4) {
        options.masterHead = options.slaveHead = 10064;
        options.pixelWord = 2048;
        options.videoResolution = 1024;
    } else if (family == 104) {
        options.masterHead = options.slaveHead = 11000;
        options.pixelWord = 8192;
        options.videoResolution = 1024;
    }
    return options;
}

} // namespace hxsim
