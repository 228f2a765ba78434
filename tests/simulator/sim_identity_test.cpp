// Identification answers: echo, hardware information per family, firmware text, and silence for
// commands the sensor does not know.
#include "simcli.h"
#include "simfixture.h"

#include <cstring>

namespace hxtest {
namespace {

// The echo (command 5) answers 0x00 0xAA and the command word, then the 15 request data words
// unchanged.
TEST(SimIdentity, EchoCarriesSyncCodeAndTheRequestData) {
    RunningSim s;
    ASSERT_EQ(s.started, 1);
    const Words15 data = {1, 0, 0, 1, 1, 1, 0, 0, 1, 0, 1000, 0, 1000, 0, 50000};
    const Bytes answer = s.peer->exchange(5, 0, data);
    ASSERT_EQ(answer.size(), 36u);
    EXPECT_EQ(answer[0], 0x00);
    EXPECT_EQ(answer[1], 0xAA);
    EXPECT_EQ(wordAt(answer, 1), 5);
    EXPECT_EQ(dataWords(answer), data);
}

// For each family, the expected answer word 5 (pixels), words 9 and 10 (MASTER and SLAVE head,
// both the family default) and word 11 (video).
struct FamilyCase {
    int family;
    std::uint16_t pixels, head, video;
};

class SimHardwareInfo : public ::testing::TestWithParam<FamilyCase> {};

// Answer word 2 carries the family number and word 8 the firmware version, 318 by default. The
// listed unused words must read 0.
TEST_P(SimHardwareInfo, WordsFollowTheFamilyDefaults) {
    const FamilyCase c = GetParam();
    RunningSim s(hxsim::optionsForFamily(c.family));
    ASSERT_EQ(s.started, 1);
    const Bytes answer = s.peer->exchange(10);
    ASSERT_EQ(answer.size(), 36u);
    EXPECT_EQ(wordAt(answer, 0), 0x00AA);
    EXPECT_EQ(wordAt(answer, 1), 10);
    EXPECT_EQ(wordAt(answer, 2), c.family);
    EXPECT_EQ(wordAt(answer, 5), c.pixels);
    EXPECT_EQ(wordAt(answer, 8), 318);
    EXPECT_EQ(wordAt(answer, 9), c.head);
    EXPECT_EQ(wordAt(answer, 10), c.head);
    EXPECT_EQ(wordAt(answer, 11), c.video);
    for (std::size_t w : {3u, 4u, 6u, 7u, 12u, 17u})
        EXPECT_EQ(wordAt(answer, w), 0) << "word " << w;
}

// Each case starts a simulator from optionsForFamily, so the defaults come from the family alone.
INSTANTIATE_TEST_SUITE_P(Families, SimHardwareInfo,
                         ::testing::Values(FamilyCase{1, 4096, 10080, 256},
                                           FamilyCase{4, 2048, 10064, 1024},
                                           FamilyCase{104, 8192, 11000, 1024}));

// Explicit options replace the family defaults word by word: pixels, firmware version and each
// head.
TEST(SimIdentity, ChosenHeadsAndFirmwareAreReported) {
    hxsim::Options options;
    options.masterHead = 10082;
    options.slaveHead = 10083;
    options.firmwareVersion = 317;
    options.pixelWord = 1000; // not a known line length: sent as given
    RunningSim s(options);
    ASSERT_EQ(s.started, 1);
    const Bytes answer = s.peer->exchange(10);
    EXPECT_EQ(wordAt(answer, 5), 1000);
    EXPECT_EQ(wordAt(answer, 8), 317);
    EXPECT_EQ(wordAt(answer, 9), 10082);
    EXPECT_EQ(wordAt(answer, 10), 10083);
}

TEST(SimIdentity, FirmwareTextIs72ZeroPaddedBytes) {
    RunningSim s;
    ASSERT_EQ(s.started, 1);
    // Command 7 answers 72 bytes of text with no sync or command words in front.
    s.peer->send(7);
    const Bytes text = s.peer->read(72);
    ASSERT_EQ(text.size(), 72u);
    EXPECT_TRUE(s.peer->readUntilQuiet(100ms).empty()); // nothing beyond the 72 bytes
    // The string stops at the first zero byte, so its length marks where the padding begins; every
    // byte after it must be zero.
    const std::string shown(reinterpret_cast<const char *>(text.data()));
    EXPECT_EQ(shown.rfind("HX-MS SIM firmware V3.18", 0), 0u) << shown;
    EXPECT_LT(shown.size(), 72u);
    for (std::size_t i = shown.size(); i < text.size(); ++i)
        EXPECT_EQ(text[i], 0) << "byte " << i;
}

TEST(SimIdentity, DummyAndUnknownCommandsGetNoAnswer) {
    RunningSim s;
    ASSERT_EQ(s.started, 1);
    s.peer->send(0);
    s.peer->send(77);
    s.peer->send(12);
    EXPECT_TRUE(s.peer->readUntilQuiet(200ms).empty());
    // Waits until the simulator has taken all three frames, so the counter is not read before the
    // last one is counted.
    ASSERT_TRUE(s.sim.waitForRequests(3, 2000ms));
    EXPECT_EQ(s.sim.counters().unknown, 2u); // the dummy frame is known, just unanswered
    // A normal echo afterwards shows the silent requests did not stall the line.
    EXPECT_EQ(s.peer->exchange(5).size(), 36u);
}

TEST(SimCommandLine, ParsesFlagsAndRejectsBadOnes) {
    hxsim::CommandLine cli;
    std::string error;
    const char *args[] = {"hxms-sim",
                          "--master-head",
                          "10082",
                          "--family",
                          "104",
                          "--pixels",
                          "2048",
                          "--paced",
                          "--turnaround-ms",
                          "1.5",
                          "--fault",
                          "late:2500@10#1",
                          "--baud-index",
                          "3"};
    // parseCommandLine returns 1 on success, and 0 on a rejected argument with a reason left in
    // error.
    ASSERT_EQ(hxsim::parseCommandLine(std::size(args), args, cli, error), 1) << error;
    const hxsim::Options &o = cli.options;
    EXPECT_EQ(o.family, 104);
    EXPECT_EQ(o.masterHead, 10082); // given before --family, still wins over its default
    // Family 104's default SLAVE head, 11000, still applies because no SLAVE head flag was given.
    EXPECT_EQ(o.slaveHead, 11000);
    EXPECT_EQ(o.pixelWord, 2048);
    EXPECT_TRUE(o.paced);
    EXPECT_DOUBLE_EQ(o.turnaroundMs, 1.5);
    EXPECT_EQ(o.baudIndex, 3);
    ASSERT_EQ(o.faults.size(), 1u);
    // The spec late:2500@10#1 fills kind Late, argument 2500, command 10 and a count of 1.
    EXPECT_EQ(o.faults[0].fault.kind, hxsim::FaultKind::Late);
    EXPECT_EQ(o.faults[0].fault.arg, 2500);
    EXPECT_EQ(o.faults[0].command, 10);
    EXPECT_EQ(o.faults[0].remaining, 1);

    // Each argv fails for one reason: an unknown fault kind, a non-numeric fault argument, a
    // non-numeric baud index, a pixel count above 65535, an unknown flag, or a flag with nothing
    // after it.
    const std::vector<std::vector<const char *>> bad = {
        {"hxms-sim", "--fault", "bogus"},  {"hxms-sim", "--fault", "late:x"},
        {"hxms-sim", "--baud-index", "x"}, {"hxms-sim", "--pixels", "70000"},
        {"hxms-sim", "--whatever"},        {"hxms-sim", "--link"}};
    for (const auto &argv : bad) {
        // A fresh CommandLine per case keeps values from an earlier case out of the result.
        hxsim::CommandLine rejected;
        EXPECT_EQ(
            hxsim::parseCommandLine(static_cast<int>(argv.size()), argv.data(), rejected, error), 0)
            << argv[1];
        EXPECT_FALSE(error.empty());
    }
}

TEST(SimCommandLine, FaultSpecDefaults) {
    std::string error;
    const auto rule = hxsim::parseFaultRule("partial", error);
    ASSERT_TRUE(rule);
    // A bare kind takes the default argument 35, applies to any command and never runs out.
    EXPECT_EQ(rule->fault.arg, 35);
    EXPECT_EQ(rule->command, hxsim::AnyCommand);
    EXPECT_EQ(rule->remaining, hxsim::Forever);
}

} // namespace
} // namespace hxtest
