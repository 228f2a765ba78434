// Video blocks and the service commands against the simulated sensor over a pseudo-terminal.
#include "connectfixture.h"

#include "service.h"
#include "videoblock.h"

#include <QTimer>

#include <algorithm>
#include <array>

namespace connecttest {
namespace {

class VideoLinkTest : public ConnectTest {
  protected:
    // Each buffer is filled with 0xBEEF so that any written point shows, and the touch-screen
    // status gets a light background so that a switch to red is visible.
    hxsim::SensorSim &open(hxsim::Options options = hxsim::optionsForFamily(1)) {
        hxsim::SensorSim &sim = StartSim(std::move(options));
        EXPECT_EQ(OpenSensorPort(kPort, 1), 0);
        sim.clearRequests();
        for (auto &buffer : VideoBuffers)
            std::fill(std::begin(buffer), std::end(buffer), 0xBEEF);
        SetCtrlAttribute(TsdPanel, TSDPANEL_TSDTEXTStatus, ATTR_TEXT_BGCOLOR, 0xF0F0F0);
        return sim;
    }
    // Reads one block the way the callers do: the notification off around it, StopFlag 0 so
    // that the wait is not cut short.
    static int readBlock(int first, int selector) {
        // The receive notification is off so that the block's answer is not taken by the callback;
        // StopFlag goes back to 1 only if the read left it at 0.
        RemoveReceiveNotification(ComPort);
        StopFlag = 0;
        const int result = ReadVideoBlock(first, selector);
        if (StopFlag == 0) StopFlag = 1;
        InstallReceiveNotification(ComPort);
        return result;
    }
};

TEST_F(VideoLinkTest, BlockFillsItsHalfOfTheChosenBufferFromTheBigEndianAnswer) {
    hxsim::SensorSim &sim = open();
    ASSERT_EQ(readBlock(64, VIDEO_SLAVE_PROFILE), 1);

    const auto log = sim.requests();
    ASSERT_EQ(log.size(), 1u);
    // Sync 00 55, command 9, first point 64, selector 1, each as a big-endian word; the rest of
    // the request frame is zero.
    const std::array<unsigned char, 8> head = {0x00, 0x55, 0x00, 0x09, 0x00, 0x40, 0x00, 0x01};
    EXPECT_TRUE(std::equal(head.begin(), head.end(), log[0].raw.begin()));
    EXPECT_TRUE(
        std::all_of(log[0].raw.begin() + 8, log[0].raw.end(), [](auto b) { return b == 0; }));
    // The answer's bytes as they came, word by word, high byte first.
    for (int k = 0; k < VideoBlockPoints; ++k)
        EXPECT_EQ(VideoBuffers[VIDEO_SLAVE_PROFILE][64 + k],
                  ReceiveBuffer[2 * k] << 8 | ReceiveBuffer[2 * k + 1])
            << k;
    // Point 100 lies in the block (64 to 127), so it must no longer hold the sentinel.
    EXPECT_NE(VideoBuffers[VIDEO_SLAVE_PROFILE][100], 0xBEEF);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(VideoBuffers[VIDEO_SLAVE_PROFILE][i], 0xBEEF) << "point " << i;
    // Only the chosen buffer is written: the others keep 0xBEEF at the same point.
    for (int selector : {0, 2, 3})
        EXPECT_EQ(VideoBuffers[selector][100], 0xBEEF) << "selector " << selector;
    EXPECT_EQ(CtrlText(MainPanel, PANEL_TEXTStatus), VideoBlockReceivedText);
    EXPECT_EQ(CommandWord, 9);
}

TEST_F(VideoLinkTest, BlocksOutsideTheBuffersStoreNothing) {
    open();
    // Blocks 2 and 3 of a longer line and an unknown selector are answered, but there is no
    // room for them.
    for (auto [first, selector] : {std::pair{128, 0}, {192, 1}, {0, 7}}) {
        // Each request is answered and reported as read (1), yet no buffer changes.
        EXPECT_EQ(readBlock(first, selector), 1);
        for (const auto &buffer : VideoBuffers)
            EXPECT_TRUE(std::all_of(std::begin(buffer), std::end(buffer),
                                    [](std::uint16_t v) { return v == 0xBEEF; }));
    }
}

TEST_F(VideoLinkTest, WaitingTextsNameTheBlock) {
    const std::pair<int, const char *> cases[] = {{0, "Waiting for Data[64] Block 0 ..."},
                                                  {64, "Waiting for Data[64] Block 1 ..."},
                                                  {128, "Waiting for Data[64] Block 2 ..."},
                                                  {192, "Waiting for Data[64] Block 3 ..."},
                                                  {32, "Waiting for Data[64] Block x ..."}};
    // The block number is first/64 for 0, 64, 128 and 192; 32 is no block start and gets "x".
    for (const auto &[first, text] : cases)
        EXPECT_STREQ(VideoBlockWaitingText(first), text);
}

struct FailureCase {
    const char *name;
    hxsim::Fault fault;
    bool stop; // STOP comes while the block is awaited
    const char *text;
    int timedOut;
};

class VideoBlockFailure : public VideoLinkTest,
                          public ::testing::WithParamInterface<FailureCase> {};

TEST_P(VideoBlockFailure, LeavesTheBufferAndSaysWhy) {
    const FailureCase c = GetParam();
    hxsim::SensorSim &sim = open();
    sim.injectFault(c.fault, 1, 9);
    // Sets StopFlag to 1 after 300 ms, only in the stop rows; it can only fire while the read
    // keeps processing events during its wait.
    QTimer stop;
    stop.setSingleShot(true);
    QObject::connect(&stop, &QTimer::timeout, [] { StopFlag = 1; });
    if (c.stop) stop.start(300);
    TsdMode = 1; // the touch screen in front: its status line gets the text
    const double start = Timer();
    EXPECT_EQ(readBlock(0, VIDEO_MASTER_PROFILE), 0);
    const double waited = Timer() - start;
    TsdMode = 0;

    EXPECT_EQ(CtrlText(TsdPanel, TSDPANEL_TSDTEXTStatus), c.text);
    EXPECT_EQ(LinkTimedOut, c.timedOut);
    // Red only for a time-out; a stop or a surplus keeps the light background set by open.
    EXPECT_EQ(CtrlAttr(TsdPanel, TSDPANEL_TSDTEXTStatus, ATTR_TEXT_BGCOLOR),
              c.timedOut ? 0xFF0000 : 0xF0F0F0);
    if (c.timedOut) {
        // A time-out must have waited the whole LinkTimeout, with 50 ms of leeway.
        EXPECT_GE(waited, LinkTimeout - 0.05);
    }
    EXPECT_TRUE(std::all_of(std::begin(VideoBuffers[0]), std::end(VideoBuffers[0]),
                            [](std::uint16_t v) { return v == 0xBEEF; }));
}

// Silent and short answers time out, four surplus bytes give the short text without a time-out,
// and a STOP before or after part of the block gives the stopped text.
INSTANTIATE_TEST_SUITE_P(
    Faults, VideoBlockFailure,
    ::testing::Values(
        FailureCase{"Silent", {hxsim::FaultKind::NoAnswer, 0}, false, VideoBlockTimeoutText, 1},
        FailureCase{"Short", {hxsim::FaultKind::Partial, 100}, false, VideoBlockTimeoutText, 1},
        // The surplus bytes come in the same write as the block, so the queue holds 132.
        FailureCase{"Long", {hxsim::FaultKind::Surplus, 4}, false, VideoBlockShortText, 0},
        FailureCase{"Stopped", {hxsim::FaultKind::NoAnswer, 0}, true, VideoBlockStoppedText, 0},
        FailureCase{
            "StoppedAfterPart", {hxsim::FaultKind::Partial, 50}, true, VideoBlockStoppedText, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- service commands ---------------------------------------------------------------------

TEST_F(VideoLinkTest, SaveThresholdSendsTheValueAndModeWordAndReportsTheAcknowledge) {
    hxsim::SensorSim &sim = open();
    EXPECT_EQ(SaveVideoThresholdSlave(75, 2), 0);
    const auto log = sim.requests();
    ASSERT_EQ(log.size(), 1u);
    // Command 14, then the threshold 75 and mode 2 as big-endian words, the rest zero.
    const std::array<unsigned char, 8> head = {0x00, 0x55, 0x00, 14, 0x00, 75, 0x00, 0x02};
    EXPECT_TRUE(std::equal(head.begin(), head.end(), log[0].raw.begin()));
    EXPECT_TRUE(
        std::all_of(log[0].raw.begin() + 8, log[0].raw.end(), [](auto b) { return b == 0; }));
    EXPECT_EQ(CtrlText(MainPanel, PANEL_TEXTStatus), ThresholdSavedText);
    // The simulator stores the saved threshold in word 2 of its EEPROM frame 2.
    EXPECT_EQ(sim.parameterFrame(hxsim::Memory::Eeprom, 2)[2], 75);

    // No answer to the MASTER save (command 13): it still returns 0 but shows the time-out and
    // marks the link.
    sim.injectFault({hxsim::FaultKind::NoAnswer, 0}, 1);
    EXPECT_EQ(SaveVideoThresholdMaster(40, 2), 0);
    EXPECT_EQ(sim.requests().back().command, 13);
    EXPECT_EQ(CtrlText(MainPanel, PANEL_TEXTStatus), "Timeout-RS-232...");
    EXPECT_EQ(LinkTimedOut, 1);
}

// A reset hands the line back to a cycle suspended underneath (StopFlag 0), also after a
// time-out; without one it leaves the acknowledge, or nothing, in ResponseCode.
TEST_F(VideoLinkTest, ResetMaxMinHandsTheLineBackOnlyToASuspendedCycle) {
    struct Case {
        int stopFlag;
        bool silent;
        int responseCode;
        const char *text;
    };
    // With StopFlag 1 the acknowledge (1) or nothing (0) stays in ResponseCode; with StopFlag 0 it
    // is 8 whether answered or not.
    const Case cases[] = {{1, false, 1, ResetMaxMinOkText},
                          {1, true, 0, "Timeout-RS-232..."},
                          {0, false, 8, ResetMaxMinOkText},
                          {0, true, 8, "Timeout-RS-232..."}};
    hxsim::SensorSim &sim = open();
    for (const Case &c : cases) {
        // The trace reads as two digits: 10 is StopFlag 1 answered, 1 is StopFlag 0 silent.
        SCOPED_TRACE(c.stopFlag * 10 + c.silent);
        if (c.silent) sim.injectFault({hxsim::FaultKind::NoAnswer, 0}, 1);
        sim.clearRequests();
        // A recognisable first payload word, checked in the request, as the reset sends
        // FramePayload unchanged.
        FramePayload[0] = 0x1234; // sent as it stands
        StopFlag = c.stopFlag;
        ResetMaxMin();
        ASSERT_EQ(sim.requests().size(), 1u);
        EXPECT_EQ(sim.requests()[0].command, 11);
        EXPECT_EQ(sim.requests()[0].data[0], 0x1234);
        EXPECT_EQ(ResponseCode, c.responseCode);
        EXPECT_EQ(LinkTimedOut, c.silent ? 1 : 0);
        EXPECT_EQ(CtrlText(MainPanel, PANEL_TEXTStatus), c.text);
        if (c.stopFlag == 0) {
            EXPECT_EQ(FrameReceived, 0) << "the acknowledge is no measurement";
        }
    }
    // Leaves StopFlag at 1, as the fixture sets it, for the tests after this one.
    StopFlag = 1;
}

} // namespace
} // namespace connecttest
