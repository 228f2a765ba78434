// Video blocks: 128 raw bytes, profiles whose shadow sits at the measured edges, threshold
// curves that follow the thresholds of the parameter frames.
#include "simfixture.h"

namespace hxtest {
namespace {

// Builds the full 128-point profile from two command-9 requests with first points 0 and 64. Each
// raw 128-byte block holds 64 words. Point i of the result is point i of the first block for i <
// 64, and point i - 64 of the second block otherwise.
std::vector<std::uint16_t> profile(LinePeer &peer, std::uint16_t selector) {
    std::vector<std::uint16_t> points;
    for (const std::uint16_t first : {0, 64}) {
        peer.send(9, first, Words15{selector});
        const Bytes block = peer.read(128);
        EXPECT_EQ(block.size(), 128u);
        for (std::size_t k = 0; k < 64; ++k)
            points.push_back(wordAt(block, k));
    }
    return points;
}

TEST(SimVideo, BlockIsExactly128BytesWithoutHeader) {
    RunningSim s;
    ASSERT_EQ(s.started, 1);
    s.peer->send(9, 64, Words15{1});
    const Bytes block = s.peer->read(128);
    ASSERT_EQ(block.size(), 128u);
    // Nothing may follow the block within 100 ms, since the block comes without header or trailer.
    EXPECT_TRUE(s.peer->readUntilQuiet(100ms).empty());
    EXPECT_NE(wordAt(block, 0), 0x00AA);
    const auto slave = s.sim.videoBuffer(1);
    // The tolerance is 5 % of 256, about 12.8 counts. The block that starts at point 64 must end
    // at point 127 of the simulator's slave buffer.
    EXPECT_NEAR(wordAt(block, 63), slave[127], 256 * 0.05) << "block 64 ends at the last point";
}

TEST(SimVideo, ShadowLiesBetweenTheMeasuredEdges) {
    for (const std::uint16_t line : {0, 1}) {
        RunningSim s(steppedOptions(1, 3));
        ASSERT_EQ(s.started, 1);
        const Bytes r8 = s.peer->exchange(8);
        // Reply 8 carries the first edge of each line in word 2 + line and the width in word 10 +
        // line.
        const int first = wordAt(r8, 2 + line);
        const int width = wordAt(r8, 10 + line);
        // Points lie 4096 / 128 = 32 apart. A width above 128 keeps the inner band, from first +
        // 64 to first + width - 64, from being empty.
        ASSERT_GT(width, 4 * 32);
        const auto points = profile(*s.peer, line);
        ASSERT_EQ(points.size(), 128u);
        int dark = 0, bright = 0;
        for (int i = 0; i < 128; ++i) {
            // Maps point i onto the 0..4095 scale; point 10 lands at 320.
            const int x = i * 4096 / 128;
            // Positions within 64 of an edge are skipped, because the transition slopes lie there.
            // Inside, a point must be below 15 % of 256 (38.4). Well outside, it must be above 40
            // % (102.4).
            if (x > first + 64 && x < first + width - 64) {
                EXPECT_LT(points[i], 256 * 0.15) << "line " << line << " point " << i;
                ++dark;
            } else if (x < first - 64 || x > first + width + 64) {
                EXPECT_GT(points[i], 256 * 0.4) << "line " << line << " point " << i;
                ++bright;
            }
        }
        // Both counters must be non-zero so that both branches really ran.
        EXPECT_GT(dark, 0);
        EXPECT_GT(bright, 0);
    }
}

TEST(SimVideo, FullScaleFollowsTheVideoResolution) {
    RunningSim s(hxsim::optionsForFamily(4));
    ASSERT_EQ(s.started, 1);
    const auto points = profile(*s.peer, 0);
    const auto top = *std::max_element(points.begin(), points.end());
    // Family 4 reaches a top above 256 but no higher than 1024.
    EXPECT_GT(top, 256);
    EXPECT_LE(top, 1024);
}

TEST(SimVideo, ThresholdCurvesFollowTheParameterFrames) {
    RunningSim s;
    ASSERT_EQ(s.started, 1);
    // Static mode (start values): a flat line at Video-Thd-Fix = 25 % of 256.
    for (const auto point : profile(*s.peer, 2))
        EXPECT_EQ(point, 64);

    // Dynamic mode for the SLAVE at 75 %: the illumination without the shadow, scaled.
    Words15 para2 = dataWords(s.peer->exchange(2, 2));
    // The frame read back with command 2 gets word 7 set to 1 and is written with command 1 to the
    // same argument, 2. This switches the slave threshold (selector 3) to dynamic mode.
    para2[7] = 1;
    s.peer->send(1, 2, para2);
    const auto at75 = profile(*s.peer, 3);
    EXPECT_NE(at75.front(), at75[64]) << "a curve, not a line";
    const auto light = profile(*s.peer, 1);
    // The dynamic curve is scaled down from the slave illumination (selector 1), so it may not
    // exceed it.
    EXPECT_LE(at75[0], light[0]);

    // Command 14 with argument 50 and data word 2 moves the level to 50 %. Each point then scales
    // by 50/75, so 120 becomes 80, give or take one count of rounding.
    s.peer->exchange(14, 50, Words15{2});
    const auto at50 = profile(*s.peer, 3);
    for (std::size_t i = 0; i < at50.size(); ++i)
        EXPECT_NEAR(at50[i], at75[i] * 50.0 / 75.0, 1.0) << "point " << i;
    for (const auto point : profile(*s.peer, 2))
        EXPECT_EQ(point, 64) << "the MASTER keeps its static line";
}

// The edges the electronics report are where the profile crosses the threshold they apply, in
// static and in dynamic mode.
TEST(SimVideo, ProfileCrossesTheThresholdAtTheMeasuredEdges) {
    // The same check runs once in static and once in dynamic mode. Dynamic mode sets word 7 of
    // parameter frame 1 to 1 and its word 2 to 50.
    for (const bool dynamic : {false, true}) {
        SCOPED_TRACE(dynamic);
        RunningSim s(steppedOptions(1, 3));
        ASSERT_EQ(s.started, 1);
        if (dynamic) {
            Words15 para1 = dataWords(s.peer->exchange(2, 1));
            para1[7] = 1;
            para1[2] = 50;
            s.peer->send(1, 1, para1);
        }
        const Bytes r8 = s.peer->exchange(8);
        const int first = wordAt(r8, 2);
        const int width = wordAt(r8, 10);
        const auto light = profile(*s.peer, 0);
        const auto threshold = profile(*s.peer, 2);
        for (int i = 0; i < 128; ++i) {
            const int x = i * 4096 / 128;
            // The same 64-unit margins as in ShadowLiesBetweenTheMeasuredEdges, now comparing the
            // master light (selector 0) with its threshold (selector 2) point by point.
            const bool shadow = x > first + 64 && x < first + width - 64;
            const bool lit = x < first - 64 || x > first + width + 64;
            if (shadow) {
                EXPECT_LT(light[i], threshold[i]) << "point " << i;
            }
            if (lit) {
                EXPECT_GT(light[i], threshold[i]) << "point " << i;
            }
        }
    }
}

// Raw blocks take the line faults as frames do; a wrong code leaves them alone (no code word).
TEST(SimVideo, BlocksTakeTheUsualFaults) {
    RunningSim s(steppedOptions(1, 3));
    ASSERT_EQ(s.started, 1);
    s.peer->send(9, 0, Words15{0});
    // This fault-free block is the reference for the answers that should come through unchanged.
    const Bytes clean = s.peer->read(128);
    // Each fault pairs with the byte count it must produce. Partial 100 gives 100 bytes, Surplus 4
    // gives 132, NoAnswer gives none, and WrongCode leaves all 128 bytes.
    const std::pair<hxsim::Fault, std::size_t> cases[] = {
        {{hxsim::FaultKind::Partial, 100}, 100},
        {{hxsim::FaultKind::Surplus, 4}, 132},
        {{hxsim::FaultKind::NoAnswer, 0}, 0},
        {{hxsim::FaultKind::WrongCode, 99}, 128},
    };
    for (const auto &[fault, bytes] : cases) {
        // The fault is armed for command 9 before each request.
        s.sim.injectFault(fault, 1, 9);
        s.peer->send(9, 0, Words15{0});
        // readUntilQuiet collects whatever arrives, so short, long and missing answers can all be
        // measured.
        const Bytes answer = s.peer->readUntilQuiet(300ms);
        EXPECT_EQ(answer.size(), bytes);
        if (bytes == 128) {
            EXPECT_EQ(answer, clean);
        }
    }
}

TEST(SimVideo, UnknownSelectorGivesZeros) {
    RunningSim s;
    ASSERT_EQ(s.started, 1);
    // Selector 9 yields zeros in both blocks.
    for (const auto point : profile(*s.peer, 9))
        EXPECT_EQ(point, 0);
}

} // namespace
} // namespace hxtest
