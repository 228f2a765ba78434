// A started simulator with a peer on its slave side, for tests that talk over the line.
#pragma once

#include "linepeer.h"
#include "sensorsim.h"

#include <gtest/gtest.h>

#include <memory>

namespace hxtest {

struct RunningSim {
    explicit RunningSim(hxsim::Options options = {}) : sim(std::move(options)) {
        started = sim.start();
        if (started == 1) peer = std::make_unique<LinePeer>(sim.slavePath());
    }
    hxsim::SensorSim sim;
    int started = 0;
    std::unique_ptr<LinePeer> peer;
};

// Options with a motion that advances a fixed step per measurement, so values repeat exactly.
inline hxsim::Options steppedOptions(int stepMs = 10, std::uint64_t seed = 1) {
    hxsim::Options options;
    options.motionStepMs = stepMs;
    options.seed = seed;
    return options;
}

// A 32-bit measurement value: frame words k (low half) and k + 1 (high half).
inline std::int32_t lowFirst(const Bytes &frame, std::size_t word) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(wordAt(frame, word + 1)) << 16 |
                                     wordAt(frame, word));
}

// A 32-bit value of a parameter frame or calibration record: high half first.
inline std::uint32_t highFirst(const Bytes &frame, std::size_t word) {
    return static_cast<std::uint32_t>(wordAt(frame, word)) << 16 | wordAt(frame, word + 1);
}

// The 15 data words of an acknowledge (frame words 3-17).
inline Words15 dataWords(const Bytes &frame) {
    Words15 words{};
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = wordAt(frame, 3 + i);
    return words;
}

} // namespace hxtest
