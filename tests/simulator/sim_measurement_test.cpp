// Parameter memories, measurement responses, teach and the held maximum/minimum.
#include "simfixture.h"

#include <cstdlib>

namespace hxtest {
namespace {

// PARA0 as the main panel sends it, with a chosen evaluation and setpoint mode.
Words15 para0(std::uint16_t evalMode, std::uint16_t measurementMode = 0,
              std::uint32_t setpoint = 50000) {
    // Data word 0 is the evaluation mode and word 7 the measurement mode. The setpoint is split
    // high word first into words 13 and 14, so 50000 becomes 0 and 50000.
    Words15 w = {evalMode, 0, 0, 1, 1, 1, 0, measurementMode, 1, 0, 1000, 0, 1000};
    w[13] = static_cast<std::uint16_t>(setpoint >> 16);
    w[14] = static_cast<std::uint16_t>(setpoint);
    return w;
}

// send stores a frame and get must return it. otherGet reads the other memory, which must not
// change.
struct MemoryCase {
    std::uint16_t send, get, otherGet;
};

class SimParameterMemory : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(SimParameterMemory, GetReturnsWhatSendStoredAndLeavesTheOtherMemory) {
    const MemoryCase c = GetParam();
    RunningSim s;
    ASSERT_EQ(s.started, 1);
    // Frame 2 of the other memory is read before the SEND, for comparison afterwards.
    const Words15 before = dataWords(s.peer->exchange(c.otherGet, 2));
    const Words15 frame = {800, 30, 60, 700, 10, 4000, 1, 1, 0, 0, 0, 0, 7, 0x0001, 0x2345};
    s.peer->send(c.send, 2, frame);
    EXPECT_TRUE(s.peer->readUntilQuiet(150ms).empty()) << "SEND has no answer";

    const Bytes got = s.peer->exchange(c.get, 2, Words15{}); // request data are ignored
    ASSERT_EQ(got.size(), 36u);
    EXPECT_EQ(wordAt(got, 1), c.get);
    EXPECT_EQ(wordAt(got, 2), 2);
    EXPECT_EQ(dataWords(got), frame);
    EXPECT_EQ(dataWords(s.peer->exchange(c.otherGet, 2)), before);
    // Frame 1 must read the same from both memories, so storing frame 2 left frame 1 alone.
    EXPECT_EQ(dataWords(s.peer->exchange(c.get, 1)), dataWords(s.peer->exchange(c.otherGet, 1)))
        << "other frames untouched";
}

// Command 1 stores and 2 reads, with 4 as the other memory. Command 3 stores and 4 reads, with 2
// as the other.
INSTANTIATE_TEST_SUITE_P(RamAndEeprom, SimParameterMemory,
                         ::testing::Values(MemoryCase{1, 2, 4}, MemoryCase{3, 4, 2}));

TEST(SimParameters, StartValuesAreTheDefaults) {
    RunningSim s;
    ASSERT_EQ(s.started, 1);
    // PARA0 starts as para0(1): evaluation mode 1, measurement mode 0, setpoint 50000.
    const Bytes p0 = s.peer->exchange(2, 0);
    EXPECT_EQ(dataWords(p0), para0(1));
    const Bytes p1 = s.peer->exchange(4, 1);
    EXPECT_EQ(wordAt(p1, 3), 500);  // Power
    EXPECT_EQ(wordAt(p1, 6), 512);  // Teach-Value [pix]
    EXPECT_EQ(wordAt(p1, 8), 4096); // Eval-End
    // Words 16 and 17, high word first, hold PARA1's 32-bit value, 55000.
    EXPECT_EQ(highFirst(p1, 16), 55000u);
}

TEST(SimMeasurement, HeldMeasurementIsWhatEveryAnswerReports) {
    // steppedOptions(37) moves the edges between samples, so the fixed answers below come only
    // from the hold.
    RunningSim s(steppedOptions(37));
    ASSERT_EQ(s.started, 1);
    hxsim::Measurement held;
    held.master = -123456;
    held.slave = 2000000000;
    held.value = -7;
    held.masterPixel = 0xFFFE;
    held.slavePixel = 0x8000;
    held.valuePixel = 4095;
    held.masterEdges = 3;
    held.slaveEdges = 0x8001;
    // lowFirst returns signed values, so -123456 and -7 must survive the low-word-first split into
    // two words.
    s.sim.holdMeasurement(held);
    for (int i = 0; i < 3; ++i) {
        const Bytes r19 = s.peer->exchange(19);
        ASSERT_EQ(r19.size(), 36u);
        EXPECT_EQ(lowFirst(r19, 2), -123456);
        EXPECT_EQ(lowFirst(r19, 4), 2000000000);
        EXPECT_EQ(lowFirst(r19, 6), -7);
        EXPECT_EQ(wordAt(r19, 10), 0xFFFE);
        EXPECT_EQ(wordAt(r19, 11), 0x8000);
        EXPECT_EQ(wordAt(r19, 12), 4095);
    }
    s.sim.holdMeasurement(std::nullopt);
    EXPECT_NE(lowFirst(s.peer->exchange(19), 2), -123456) << "the edges move again";
}

TEST(SimMeasurement, ResponsesFollowTheLayoutOfEachCode) {
    // Two simulators with the same seed give the same motion: one answers 8, the other 19.
    RunningSim a(steppedOptions(37));
    RunningSim b(steppedOptions(37));
    ASSERT_EQ(a.started, 1);
    ASSERT_EQ(b.started, 1);
    // Both simulators take one step per request, so the i-th 8 and 19 answers see the same edges.
    for (int i = 0; i < 5; ++i) {
        const Bytes r8 = a.peer->exchange(8);
        const Bytes r19 = b.peer->exchange(19);
        ASSERT_EQ(r8.size(), 36u);
        ASSERT_EQ(r19.size(), 36u);
        EXPECT_EQ(wordAt(r8, 1), 8);
        EXPECT_EQ(wordAt(r19, 1), 19);
        const std::uint16_t maPix = wordAt(r8, 2), slPix = wordAt(r8, 3);
        EXPECT_EQ(wordAt(r19, 10), maPix);
        EXPECT_EQ(wordAt(r19, 11), slPix);
        EXPECT_EQ(wordAt(r19, 12), wordAt(r8, 4));    // VAL-PIX
        EXPECT_EQ(wordAt(r8, 4), maPix);              // MASTER mode: VAL-PIX is MA-PIX
        EXPECT_EQ(lowFirst(r19, 6), lowFirst(r8, 5)); // VAL
        // Range 10000 µm over 4096 pixels, both edges inside the window.
        EXPECT_EQ(lowFirst(r19, 2), maPix * 10000 / 4096);
        EXPECT_EQ(lowFirst(r19, 4), slPix * 10000 / 4096);
        EXPECT_EQ(wordAt(r8, 8), 2);  // MA-E
        EXPECT_EQ(wordAt(r19, 9), 2); // SL-E
        EXPECT_GT(wordAt(r8, 10), 0); // MA-W-PIX
        EXPECT_EQ(wordAt(r8, 14), 512);
        EXPECT_EQ(wordAt(r8, 15), 512);
        // 1000 * 2048 / 10000 = 204 in integer arithmetic.
        EXPECT_EQ(wordAt(r8, 7), 1000 * 2048 / 10000); // HW-TOL from the upper tolerance
    }
}

TEST(SimMeasurement, MotionRepeatsPerSeedAndMoves) {
    // The second argument is the seed: a and b share 7, while c uses 8.
    RunningSim a(steppedOptions(400, 7));
    RunningSim b(steppedOptions(400, 7));
    RunningSim c(steppedOptions(400, 8));
    ASSERT_EQ(a.started + b.started + c.started, 3);
    std::vector<Bytes> first, second, third;
    for (int i = 0; i < 8; ++i) {
        first.push_back(a.peer->exchange(18));
        second.push_back(b.peer->exchange(18));
        third.push_back(c.peer->exchange(18));
    }
    EXPECT_EQ(first, second);
    EXPECT_NE(first, third);
    // Over eight requests, the first and last values differ for each edge.
    EXPECT_NE(lowFirst(first.front(), 2), lowFirst(first.back(), 2)) << "the MASTER edge moves";
    EXPECT_NE(lowFirst(first.front(), 4), lowFirst(first.back(), 4)) << "the SLAVE edge moves";
}

struct EvalCase {
    std::uint16_t mode, measurementMode;
    // expected VAL from MA, SL (µm), with setpoint 50000 and teach values 55000
    std::int32_t (*expected)(std::int32_t ma, std::int32_t sl);
};

class SimEvalMode : public ::testing::TestWithParam<EvalCase> {};

TEST_P(SimEvalMode, ValueFollowsTheModeCarriedInTheRequest) {
    const EvalCase c = GetParam();
    RunningSim s(steppedOptions(250));
    ASSERT_EQ(s.started, 1);
    std::int32_t lowest = INT32_MAX, highest = INT32_MIN;
    for (int i = 0; i < 6; ++i) {
        // Every request carries PARA0 with the case's modes, and the simulator evaluates with
        // those modes.
        const Bytes r = s.peer->exchange(18, 0, para0(c.mode, c.measurementMode));
        ASSERT_EQ(r.size(), 36u);
        const std::int32_t ma = lowFirst(r, 2), sl = lowFirst(r, 4), val = lowFirst(r, 6);
        EXPECT_EQ(val, c.expected(ma, sl)) << "sample " << i;
        lowest = std::min(lowest, val);
        highest = std::max(highest, val);
        // Words 12 and 13 carry the largest VAL so far and words 14 and 15 the smallest, each low
        // word first.
        EXPECT_EQ(lowFirst(r, 12), highest);
        EXPECT_EQ(lowFirst(r, 14), lowest);
    }
    EXPECT_EQ(wordAt(s.peer->exchange(2, 0), 3), c.mode) << "the request's PARA0 is kept";
}

// Mode 0 reports SL, mode 1 MA, mode 2 their sum, and mode 4 the SLAVE offset from teach minus the
// MASTER one. Mode 1 with measurement mode 1 gives setpoint plus MA minus teach, so MA 56000 gives
// 51000.
INSTANTIATE_TEST_SUITE_P(
    Modes, SimEvalMode,
    ::testing::Values(EvalCase{0, 0, [](std::int32_t, std::int32_t sl) { return sl; }},
                      EvalCase{1, 0, [](std::int32_t ma, std::int32_t) { return ma; }},
                      EvalCase{1, 1,
                               [](std::int32_t ma, std::int32_t) { return 50000 + ma - 55000; }},
                      EvalCase{2, 0, [](std::int32_t ma, std::int32_t sl) { return ma + sl; }},
                      EvalCase{4, 0, [](std::int32_t ma, std::int32_t sl) {
                                   return (sl - 55000) - (ma - 55000);
                               }}));

TEST(SimMeasurement, AllZeroRequestDataLeavesPara0Alone) {
    RunningSim s;
    ASSERT_EQ(s.started, 1);
    // The first request sets evaluation mode 2. The all-zero request after it leaves that mode, so
    // PARA0 still reads 2.
    s.peer->exchange(8, 0, para0(2));
    s.peer->exchange(8, 0, Words15{});
    EXPECT_EQ(wordAt(s.peer->exchange(2, 0), 3), 2);
}

TEST(SimMeasurement, ResetStartsTheHeldValuesAfresh) {
    RunningSim s(steppedOptions(300));
    ASSERT_EQ(s.started, 1);
    Bytes r;
    for (int i = 0; i < 6; ++i)
        r = s.peer->exchange(18);
    // Six moving samples leave the maximum above the minimum.
    EXPECT_GT(lowFirst(r, 12), lowFirst(r, 14));
    const Bytes ack = s.peer->exchange(11);
    EXPECT_EQ(wordAt(ack, 0), 0x00AA);
    EXPECT_EQ(wordAt(ack, 1), 11);
    r = s.peer->exchange(18);
    // After command 11, the next sample is the only one held, so maximum and minimum both equal
    // its VAL.
    EXPECT_EQ(lowFirst(r, 12), lowFirst(r, 6));
    EXPECT_EQ(lowFirst(r, 14), lowFirst(r, 6));
}

TEST(SimTeach, PresentPositionsBecomeTeachValuesAndSetpoint) {
    for (const std::uint16_t measurementMode : {0, 1}) {
        RunningSim s(steppedOptions(1));
        ASSERT_EQ(s.started, 1);
        const Bytes ack = s.peer->exchange(6, 0, para0(2, measurementMode));
        EXPECT_EQ(wordAt(ack, 1), 6);
        const Bytes p0 = s.peer->exchange(2, 0), p1 = s.peer->exchange(2, 1),
                    p2 = s.peer->exchange(2, 2);
        const Bytes r8 = s.peer->exchange(8, 0, dataWords(p0)); // same motion step as the teach
        // PARA1 word 6 (teach pixel) takes the MASTER pixel and PARA2 the SLAVE one. The 8 answer
        // reports both in words 14 and 15.
        EXPECT_EQ(wordAt(p1, 6), wordAt(r8, 2));
        EXPECT_EQ(wordAt(p2, 6), wordAt(r8, 3));
        EXPECT_EQ(wordAt(r8, 14), wordAt(r8, 2));
        EXPECT_EQ(wordAt(r8, 15), wordAt(r8, 3));
        // The new setpoint in PARA0 equals that step's VAL in either measurement mode.
        EXPECT_EQ(static_cast<std::int32_t>(highFirst(p0, 16)), lowFirst(r8, 5))
            << "VAL equals the new setpoint, measurement mode " << measurementMode;
        // PARA1's 32-bit teach value is the MASTER pixel in µm, so pixel 2048 would give 5000.
        EXPECT_EQ(highFirst(p1, 16), static_cast<std::uint32_t>(wordAt(r8, 2) * 10000 / 4096));
    }
}

TEST(SimService, SavedAutoThresholdReachesRamAndEeprom) {
    RunningSim s;
    ASSERT_EQ(s.started, 1);
    // Command 14 with argument 75 puts 75 into word 5 of frame 2 in both memories, as reads 4 and
    // 2 show.
    const Bytes ack = s.peer->exchange(14, 75, Words15{2});
    EXPECT_EQ(wordAt(ack, 1), 14);
    EXPECT_EQ(wordAt(ack, 2), 75);
    // Command 13 with 40 then shows in EEPROM frame 1, word 5, while frame 2 keeps 75.
    s.peer->exchange(13, 40, Words15{2});
    EXPECT_EQ(wordAt(s.peer->exchange(4, 2), 5), 75);
    EXPECT_EQ(wordAt(s.peer->exchange(2, 2), 5), 75);
    EXPECT_EQ(wordAt(s.peer->exchange(4, 1), 5), 40);
}

} // namespace
} // namespace hxtest
