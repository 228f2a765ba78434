// The line itself: fault injection, pacing, baud-rate change, resynchronisation, hang-up,
// reopening, unsolicited external-trigger samples, the request log and the symlink.
#include "simfixture.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace hxtest {
namespace {

using hxsim::Fault;
using hxsim::FaultKind;
using Clock = std::chrono::steady_clock;

// One spoiled-answer case holds the fault to inject, the byte count readUntilQuiet must collect,
// and an optional check of those bytes. The name becomes the test's suffix.
struct FaultCase {
    const char *name;
    Fault fault;
    std::size_t bytes;
    void (*check)(const Bytes &answer);
};

class SimFault : public ::testing::TestWithParam<FaultCase> {};

// The fault is injected for one answer to command 5. readUntilQuiet collects until 300 ms of
// silence, so surplus bytes are counted too.
TEST_P(SimFault, SpoilsOneAnswerOnTheWire) {
    const FaultCase c = GetParam();
    RunningSim s;
    ASSERT_EQ(s.started, 1);
    s.sim.injectFault(c.fault, 1, 5);
    s.peer->send(5);
    const Bytes answer = s.peer->readUntilQuiet(300ms);
    EXPECT_EQ(answer.size(), c.bytes);
    if (c.check) c.check(answer);
    // A second echo must come back whole, so the count of 1 was used up. The faults counter reads
    // 1 for the single spoiled answer.
    const Bytes clean = s.peer->exchange(5);
    EXPECT_EQ(clean.size(), 36u) << "the fault was for one request only";
    EXPECT_EQ(wordAt(clean, 1), 5);
    EXPECT_EQ(s.sim.counters().faults, 1u);
}

// Partial 35 cuts the echo to 35 bytes with its header intact. Surplus 4 appends four bytes to a
// full answer, 40 in all. Garbage sends 36 bytes with no zero, so nothing matches the leading 0x00
// of a real answer. WrongCode keeps the sync word but puts 0x8001 in the command word.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SimFault,
    ::testing::Values(FaultCase{"NoAnswer", {FaultKind::NoAnswer, 0}, 0, nullptr},
                      FaultCase{"Partial",
                                {FaultKind::Partial, 35},
                                35,
                                [](const Bytes &a) { EXPECT_EQ(wordAt(a, 1), 5); }},
                      FaultCase{"Surplus",
                                {FaultKind::Surplus, 4},
                                40,
                                [](const Bytes &a) {
                                    EXPECT_EQ(wordAt(a, 0), 0x00AA);
                                    EXPECT_EQ(wordAt(a, 1), 5);
                                }},
                      FaultCase{
                          "Garbage",
                          {FaultKind::Garbage, 36},
                          36,
                          [](const Bytes &a) { EXPECT_EQ(std::count(a.begin(), a.end(), 0), 0); }},
                      FaultCase{"WrongCode",
                                {FaultKind::WrongCode, 0x8001},
                                36,
                                [](const Bytes &a) {
                                    EXPECT_EQ(wordAt(a, 0), 0x00AA);
                                    EXPECT_EQ(wordAt(a, 1), 0x8001);
                                }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SimFaults, LateAnswerArrivesAfterTheDelay) {
    RunningSim s;
    ASSERT_EQ(s.started, 1);
    s.sim.injectFault({FaultKind::Late, 600});
    const auto sent = Clock::now();
    s.peer->send(10);
    // Nothing may arrive within 200 ms. The 3000 ms read then collects the answer, and the time
    // since sending must be at least the 600 ms delay.
    EXPECT_TRUE(s.peer->read(36, 200ms).empty());
    const Bytes answer = s.peer->read(36, 3000ms);
    EXPECT_EQ(answer.size(), 36u);
    EXPECT_GE(Clock::now() - sent, 600ms);
}

TEST(SimFaults, RulesChooseCommandAndCountAndSkipUnansweredRequests) {
    RunningSim s;
    ASSERT_EQ(s.started, 1);
    // A lasting rule for command 10 and a one-off rule for any command are active together.
    s.sim.injectFault({FaultKind::NoAnswer, 0}, hxsim::Forever, 10);
    s.sim.injectFault({FaultKind::NoAnswer, 0}, 1);
    const auto answerTo = [&](std::uint16_t command) {
        s.peer->send(command);
        return s.peer->readUntilQuiet(300ms).size();
    };
    // Commands 0 and 1 get no answer, so they leave the one-off rule for the echo that follows.
    s.peer->send(0);                // the dummy frame has nothing to spoil
    s.peer->send(1, 0, Words15{1}); // nor has a SEND
    EXPECT_EQ(answerTo(5), 0u) << "the one-off rule hits the echo";
    EXPECT_EQ(answerTo(5), 36u);
    EXPECT_EQ(answerTo(10), 0u);
    EXPECT_EQ(answerTo(10), 0u) << "the command rule lasts";
    s.sim.clearFaults();
    // clearFaults drops the lasting rule too, so command 10 answers again.
    EXPECT_EQ(answerTo(10), 36u);
}

TEST(SimFaults, HangUpIsSeenByTheReader) {
    RunningSim s;
    ASSERT_EQ(s.started, 1);
    s.sim.injectFault({FaultKind::HangUp, 0});
    s.peer->send(5);
    // After the hang-up, the peer's descriptor reports POLLHUP within 2 s. A read then returns end
    // of file or fails with EIO, and the test accepts either.
    pollfd p{s.peer->fd(), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 2000), 1);
    EXPECT_TRUE(p.revents & POLLHUP);
    std::uint8_t byte = 0;
    const ssize_t n = ::read(s.peer->fd(), &byte, 1);
    EXPECT_TRUE(n == 0 || (n < 0 && errno == EIO)) << n;
    EXPECT_TRUE(s.sim.hungUp());
    s.sim.stop(); // still a clean stop after the line died
}

TEST(SimLine, PacedExchangeTakesTheLineTime) {
    hxsim::Options options;
    options.paced = true;
    options.baudIndex = 1;
    options.turnaroundMs = 20;
    RunningSim s(options);
    ASSERT_EQ(s.started, 1);
    const auto sent = Clock::now();
    s.peer->send(5);
    ASSERT_EQ(s.peer->read(1).size(), 1u);
    const auto firstByte = Clock::now();
    EXPECT_EQ(s.peer->read(35).size(), 35u);
    const auto lastByte = Clock::now();
    // The request takes 36 byte times at 10 bits per byte and 19200 baud, then the turnaround,
    // then the answer as many byte times again. Only lower bounds: the simulator never sends
    // early, but a loaded machine may make it late.
    const auto byteTime = std::chrono::microseconds(10 * 1000000 / 19200);
    // At 19200 baud, one byte takes 10 * 1000000 / 19200 = 520 µs in integer arithmetic. The first
    // answer byte is due after 37 byte times plus 20 ms, about 39.2 ms, and the last after 72 byte
    // times plus 20 ms, about 57.4 ms.
    EXPECT_GE(firstByte - sent, 37 * byteTime + 20ms);
    EXPECT_GE(lastByte - sent, 72 * byteTime + 20ms);
}

TEST(SimLine, BaudChangeIsAcknowledgedAtTheOldRate) {
    hxsim::Options options;
    options.paced = true;
    options.baudIndex = 0;
    RunningSim s(options);
    ASSERT_EQ(s.started, 1);
    const auto sent = Clock::now();
    const Bytes ack = s.peer->exchange(190, 4);
    const auto took = Clock::now() - sent;
    ASSERT_EQ(ack.size(), 36u);
    EXPECT_EQ(wordAt(ack, 1), 190);
    EXPECT_EQ(wordAt(ack, 2), 4);
    // Index 0 is 9600 baud. Request and acknowledge are 72 bytes of 10 bits, at least 75 ms, so
    // the acknowledge went out at the old rate.
    EXPECT_GE(took, std::chrono::microseconds(72 * 10 * 1000000 / 9600));
    // The simulator switches once the acknowledge's last byte is out; on a loaded machine the
    // reader may see that byte before the simulator's thread gets on.
    for (int i = 0; i < 100 && s.sim.baudIndex() != 4; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(s.sim.baudIndex(), 4);
    // Still at the old rate the peer is not understood; at the new one it is.
    EXPECT_TRUE(s.peer->exchange(5, 0, {}, 36).empty());
    // Bytes at the wrong rate are counted but never logged as a request, so the log still holds
    // only the 190.
    EXPECT_GT(s.sim.counters().wrongSpeedBytes, 0u);
    EXPECT_EQ(s.sim.requests().size(), 1u);
    // Index 4 is 115200 baud, the rate the acknowledged change set.
    s.peer->setSpeed(115200);
    EXPECT_EQ(s.peer->exchange(5).size(), 36u);

    // With the acknowledge suppressed, the change to index 2 is not applied.
    s.sim.injectFault({FaultKind::NoAnswer, 0});
    EXPECT_TRUE(s.peer->exchange(190, 2).empty());
    EXPECT_EQ(s.sim.baudIndex(), 4) << "an unacknowledged change changes nothing";
}

TEST(SimLine, ResynchronisesOnGarbageAndDropsStaleFragments) {
    RunningSim s;
    ASSERT_EQ(s.started, 1);
    // Five stray bytes come ahead of a real request. The simulator skips to the request's 0x00
    // 0x55, answers it and counts all five as dropped.
    s.peer->write({0x12, 0x55, 0x00, 0x34, 0x00});
    EXPECT_EQ(wordAt(s.peer->exchange(5), 1), 5);
    EXPECT_EQ(s.sim.counters().droppedBytes, 5u);

    // The first 20 of the 36 bytes of a command-10 request. After a pause longer than the frame
    // gap they are discarded, not joined to the echo's bytes.
    Bytes fragment = requestBytes(10, 0);
    fragment.resize(20);
    s.peer->write(fragment);
    std::this_thread::sleep_for(300ms); // longer than the frame gap
    EXPECT_EQ(wordAt(s.peer->exchange(5), 1), 5);
    // One stale frame is counted, and no late answer to the command-10 fragment arrives.
    EXPECT_EQ(s.sim.counters().staleFrames, 1u);
    EXPECT_TRUE(s.peer->readUntilQuiet(100ms).empty());
}

TEST(SimLine, SlaveMayBeClosedAndReopened) {
    RunningSim s;
    ASSERT_EQ(s.started, 1);
    EXPECT_EQ(s.peer->exchange(5).size(), 36u);
    // Destroying the peer closes its descriptor. A new LinePeer on the same slave path is
    // answered, and the close does not count as a hang-up.
    s.peer.reset();
    s.peer = std::make_unique<LinePeer>(s.sim.slavePath());
    ASSERT_TRUE(s.peer->isOpen());
    EXPECT_EQ(s.peer->exchange(10).size(), 36u);
    EXPECT_FALSE(s.sim.hungUp());
}

TEST(SimLine, ExternalTriggerSendsSamplesUnasked) {
    hxsim::Options options;
    options.triggerPeriodMs = 50;
    RunningSim s(options);
    ASSERT_EQ(s.started, 1);
    // With triggerPeriodMs set but RS-232-Mode still 0, no samples arrive on their own.
    EXPECT_TRUE(s.peer->readUntilQuiet(200ms).empty()) << "no trigger mode yet";
    // fireTrigger sends exactly one command-19 sample, and none follows within 150 ms.
    s.sim.fireTrigger();
    const Bytes one = s.peer->read(36);
    EXPECT_EQ(wordAt(one, 1), 19);
    EXPECT_TRUE(s.peer->readUntilQuiet(150ms).empty());

    // PARA1 is read with command 2 and written back with SEND (command 1), so only data word 9
    // changes. From then on, samples arrive without requests.
    Words15 para1 = dataWords(s.peer->exchange(2, 1));
    para1[9] = 1; // RS-232-Mode: samples on the external trigger
    s.peer->send(1, 1, para1);
    for (int i = 0; i < 3; ++i) {
        const Bytes sample = s.peer->read(36);
        ASSERT_EQ(sample.size(), 36u);
        EXPECT_EQ(wordAt(sample, 0), 0x00AA);
        EXPECT_EQ(wordAt(sample, 1), 19);
    }
    // The fired sample plus the three periodic ones make at least four.
    EXPECT_GE(s.sim.counters().triggered, 4u);
}

TEST(SimLine, LogRecordsEveryRequest) {
    RunningSim s;
    ASSERT_EQ(s.started, 1);
    const Words15 frame = {500, 25, 75, 512, 1, 4096};
    s.peer->send(3, 1, frame);
    s.peer->exchange(24, 0x110F);
    // Command 3 gets no answer, so this wait is what ensures both requests are logged before the
    // log is read.
    ASSERT_TRUE(s.sim.waitForRequests(2, 2000ms));
    const auto log = s.sim.requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].command, 3);
    EXPECT_EQ(log[0].argument, 1);
    // Logged data are compared with the sent words, and logged raw bytes with a frame built here
    // by requestBytes, apart from the simulator's framing.
    EXPECT_EQ(std::vector<std::uint16_t>(log[0].data.begin(), log[0].data.end()),
              std::vector<std::uint16_t>(frame.begin(), frame.end()));
    const Bytes raw = requestBytes(3, 1, frame);
    EXPECT_TRUE(std::equal(raw.begin(), raw.end(), log[0].raw.begin()));
    EXPECT_EQ(log[1].argument, 0x110F);
    // The received times follow arrival order.
    EXPECT_LE(log[0].received, log[1].received);
    s.sim.clearRequests();
    EXPECT_TRUE(s.sim.requests().empty());
}

TEST(SimLine, SymlinkPointsAtTheSlaveUntilStop) {
    // mkdtemp makes a fresh directory, so the link name cannot clash with another run.
    char pattern[] = "/tmp/hxsim-link-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path link = std::filesystem::path(pattern) / "ttySIM";
    hxsim::Options options;
    options.linkPath = link.string();
    {
        RunningSim s(options);
        ASSERT_EQ(s.started, 1);
        // While the simulator runs, the link points at the pseudo-terminal slave and opens like
        // the slave itself.
        EXPECT_EQ(std::filesystem::read_symlink(link).string(), s.sim.slavePath());
        LinePeer viaLink(link.string());
        EXPECT_EQ(viaLink.exchange(5).size(), 36u);
    }
    // Leaving the block destroys RunningSim, and the link must be gone then. symlink_status looks
    // at the link itself, not its target.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
    std::filesystem::remove_all(pattern);
}

} // namespace
} // namespace hxtest
