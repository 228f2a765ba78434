// The exchange patterns over a real pseudo-terminal with the simulated sensor on the far end.
#include "linkfixture.h"

#include <cstring>

namespace linktest {
namespace {

using hxsim::Fault;
using hxsim::FaultKind;
using hxsim::Memory;

// Builds a command 2 request for parameter frame `frame` with all-zero data words. The zeros are
// static, so the pointer stored in the request stays valid after return.
AckRequest GetParameterFrame(std::uint16_t frame) {
    static const std::uint16_t zeros[RequestDataWords] = {};
    AckRequest r;
    r.command = 2;
    r.argument = frame;
    r.payload = zeros;
    r.successText = "Parameter frame read!";
    return r;
}

void ExpectPayloadIs(const hxsim::DataBlock &expected) {
    // Compares only the first RequestDataWords words of FramePayload with the sensor's frame.
    for (int i = 0; i < RequestDataWords; ++i)
        EXPECT_EQ(FramePayload[i], expected[static_cast<size_t>(i)]) << "payload word " << i;
}

// Word i gets base + i; for example, base 0x4000 gives 0x4000, 0x4001 and so on, so a word that
// was overwritten or shifted shows up.
void FillPayload(std::uint16_t base) {
    for (int i = 0; i < PayloadWords; ++i)
        FramePayload[i] = static_cast<std::uint16_t>(base + i);
}

TEST_F(LinkTest, AcknowledgedExchangeTakesTheAnswerAndShowsItsTexts) {
    AckRequest r = GetParameterFrame(1);
    r.progressText = "Reading PARA1 ...";
    r.successText = "PARA1 read!";
    // With this mask, the progress text is expected once on the main line and the success text on
    // both chosen lines, three entries in all.
    r.statusLines = STATUS_MAIN | STATUS_COM_MAIN;
    FramePayload[15] = 0x7777;

    EXPECT_EQ(AcknowledgedExchange(r), 1);
    EXPECT_STREQ(StatusText, "PARA1 read!");
    EXPECT_EQ(LinkTimedOut, 0);
    EXPECT_EQ(ResponseCode, 1);
    EXPECT_EQ(FrameReceived, 1);
    EXPECT_EQ(CommandWord, 2);
    EXPECT_EQ(ArgumentWord, 1);
    ExpectPayloadIs(sim->parameterFrame(Memory::Ram, 1));
    // Word 15 must still hold the value set before the exchange, so the answer is expected to fill
    // only the words ahead of it.
    EXPECT_EQ(FramePayload[15], 0x7777);

    ASSERT_EQ(Shown().size(), 3u);
    EXPECT_EQ(Shown()[0].line, STATUS_MAIN);
    EXPECT_EQ(Shown()[0].text, "Reading PARA1 ...");
    EXPECT_TRUE(WasShown(STATUS_MAIN, "PARA1 read!"));
    EXPECT_TRUE(WasShown(STATUS_COM_MAIN, "PARA1 read!"));

    auto log = requests(1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].command, 2);
    EXPECT_EQ(log[0].argument, 1);
    EXPECT_EQ(log[0].data, hxsim::DataBlock{});
}

TEST_F(LinkTest, AcknowledgedExchangeTimesOutWithItsTextAndWithoutBurningTheCpu) {
    struct Case {
        const char *timeoutText;
        const char *expected;
        int touchFront;
        int line;
    };
    const Case cases[] = {
        {nullptr, "Timeout-RS-232...", 0, STATUS_MAIN},
        {"Timeout: changing RS-232-baudrate...", "Timeout: changing RS-232-baudrate...", 1,
         STATUS_TSD},
    };
    for (const Case &c : cases) {
        sim->injectFault(Fault{FaultKind::NoAnswer, 0}, 1, 10);
        // TouchFront picks the line the timeout text is shown on: 0 the main line, 1 the TSD line.
        TouchFront() = c.touchFront;
        Shown().clear();
        FillPayload(0x4000);
        AckRequest r;
        r.command = 10; // current content
        r.successText = "Hardware information read!";
        // With no timeout text given, the default "Timeout-RS-232..." is expected.
        r.timeoutText = c.timeoutText;

        const double t0 = Timer();
        const double cpu0 = CpuSeconds();
        EXPECT_EQ(AcknowledgedExchange(r), 0);
        const double waited = Timer() - t0;
        const double cpu = CpuSeconds() - cpu0;

        EXPECT_GE(waited, LinkTimeout - 0.01);
        // Less CPU time than half the wall time shows the wait sleeps in the event loop instead of
        // spinning.
        EXPECT_LT(cpu, 0.5 * waited) << "the wait must sleep in the event loop";
        EXPECT_STREQ(StatusText, c.expected);
        EXPECT_EQ(LinkTimedOut, 1);
        EXPECT_TRUE(WasShown(c.line, c.expected));
        for (int i = 0; i < PayloadWords; ++i)
            EXPECT_EQ(FramePayload[i], 0x4000 + i) << "data must stay as they were";
    }
}

TEST_F(LinkTest, FragmentRaisesNoNotificationAndIsFlushedByTheNextRequest) {
    // The sensor sends only 35 bytes of the frame, so no frame is taken and those bytes stay
    // queued.
    sim->injectFault(Fault{FaultKind::Partial, 35}, 1, 2);
    EXPECT_EQ(AcknowledgedExchange(GetParameterFrame(0)), 0);
    EXPECT_EQ(FrameReceived, 0);
    EXPECT_EQ(GetInQLen(kPort), 35);

    // The next request is expected to flush the 35 stray bytes before it writes, so its answer is
    // read aligned.
    EXPECT_EQ(AcknowledgedExchange(GetParameterFrame(2)), 1);
    ExpectPayloadIs(sim->parameterFrame(Memory::Ram, 2));
    Pump(0.1);
    EXPECT_EQ(GetInQLen(kPort), 0);
}

TEST_F(LinkTest, SurplusBytesAfterAFrameAreDropped) {
    // Four extra bytes follow the frame; they must be gone from the queue before the next
    // exchange.
    sim->injectFault(Fault{FaultKind::Surplus, 4}, 1, 2);
    EXPECT_EQ(AcknowledgedExchange(GetParameterFrame(1)), 1);
    ExpectPayloadIs(sim->parameterFrame(Memory::Ram, 1));
    Pump(0.2);
    EXPECT_EQ(GetInQLen(kPort), 0);
    EXPECT_EQ(AcknowledgedExchange(GetParameterFrame(0)), 1);
    ExpectPayloadIs(sim->parameterFrame(Memory::Ram, 0));
}

TEST_F(LinkTest, LateResponseIsNotTakenAndTheNextExchangeStartsFromZero) {
    // The answer comes after the timeout. Pumping until 3 s after the start lets it arrive while
    // no exchange is waiting.
    sim->injectFault(Fault{FaultKind::Late, 2500}, 1, 2);
    const double t0 = Timer();
    EXPECT_EQ(AcknowledgedExchange(GetParameterFrame(0)), 0);
    EXPECT_STREQ(StatusText, "Timeout-RS-232...");

    // The late answer arrives with nobody waiting; the notification still takes it.
    Pump(t0 + 3.0 - Timer());
    EXPECT_EQ(ResponseCode, 1);

    // The next exchange clears it before its write, so it cannot mistake it for its own.
    sim->injectFault(Fault{FaultKind::NoAnswer, 0}, 1, 2);
    EXPECT_EQ(AcknowledgedExchange(GetParameterFrame(1)), 0);
    EXPECT_EQ(LinkTimedOut, 1);
    EXPECT_EQ(requests(2).size(), 2u);
}

TEST_F(LinkTest, DummyFrameZeroesThePayloadForTheNextCurrentContentRequest) {
    FillPayload(0x1234);
    // The 0xCC fill shows which bytes of the request buffer the dummy frame rewrites.
    std::memset(RequestBuffer, 0xCC, sizeof RequestBuffer);
    // With TouchFront set, the success text is expected on the TSD line only.
    TouchFront() = 1;
    EXPECT_EQ(SendDummyFrame(kPort), 1);
    EXPECT_STREQ(StatusText, "Writing RS-232 dummy frame ok!");
    EXPECT_TRUE(WasShown(STATUS_TSD, "Writing RS-232 dummy frame ok!"));
    EXPECT_FALSE(WasShown(STATUS_MAIN, "Writing RS-232 dummy frame ok!"));
    for (int i = 0; i < PayloadWords; ++i)
        EXPECT_EQ(FramePayload[i], 0) << i;
    for (int i = 0; i < LinkBufferBytes; ++i)
        ASSERT_EQ(RequestBuffer[i], i == 1 ? 0x55 : 0) << "request buffer byte " << i;

    AckRequest hw;
    hw.command = 10; // hardware information sends the current content
    EXPECT_EQ(AcknowledgedExchange(hw), 1);
    EXPECT_EQ(FramePayload[2], sim->options().pixelWord); // frame word 5

    auto log = requests(2);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].command, 0);
    EXPECT_EQ(log[0].data, hxsim::DataBlock{});
    EXPECT_EQ(log[1].command, 10);
    EXPECT_EQ(log[1].data, hxsim::DataBlock{});
}

TEST_F(LinkTest, DummyFrameReportsAFailedWrite) {
    CloseCom(kPort);
    EXPECT_EQ(SendDummyFrame(kPort), 0);
    EXPECT_STREQ(StatusText, "Error transmit dummy frame!");
    EXPECT_TRUE(WasShown(STATUS_MAIN, "Error transmit dummy frame!"));
}

TEST_F(LinkTest, UnansweredRequestWritesWithoutWaiting) {
    const std::uint16_t words[RequestDataWords] = {1, 2,  3,  4,  5,  6,  7, 8,
                                                   9, 10, 11, 12, 13, 14, 15};
    // The return value is the number of bytes written, one whole frame, and no answer is awaited.
    EXPECT_EQ(UnansweredRequest(1, 2, words), FrameBytes);
    auto log = requests(1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].command, 1);
    EXPECT_EQ(log[0].argument, 2);
    for (int i = 0; i < RequestDataWords; ++i)
        EXPECT_EQ(log[0].data[static_cast<size_t>(i)], words[i]);
}

TEST_F(LinkTest, StartMeasurementExchangeReturnsTheMeasurementCode) {
    // Both commands are expected back as the return value and in ResponseCode.
    for (std::uint16_t command : {8, 18}) {
        Shown().clear();
        sim->clearRequests();
        std::memset(FramePayload, 0, sizeof FramePayload); // the touch-screen cycle sends zeros
        EXPECT_EQ(StartMeasurementExchange(command), command);
        EXPECT_EQ(ResponseCode, command);
        EXPECT_EQ(FrameReceived, 1);
        EXPECT_TRUE(WasShown(STATUS_MAIN, "Line Ok!"));
        EXPECT_TRUE(WasShown(STATUS_TSD, "Line Ok!"));
        auto log = requests(1);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].command, command);
        EXPECT_EQ(log[0].argument, 0);
    }
}

TEST_F(LinkTest, StartMeasurementExchangeTimesOutAndStops) {
    sim->injectFault(Fault{FaultKind::NoAnswer, 0}, 1, 8);
    // StopFlag is cleared, so the timeout is seen to set it.
    StopFlag = 0;
    EXPECT_EQ(StartMeasurementExchange(8), 0);
    EXPECT_EQ(StopFlag, 1);
    EXPECT_TRUE(WasShown(STATUS_MAIN, "Timeout RS232-Line!"));
    EXPECT_TRUE(WasShown(STATUS_TSD, "Timeout RS232-Line!"));
}

TEST_F(LinkTest, PolledReadTakesTheWholeRawAnswer) {
    PolledRequest r;
    r.command = 7;
    r.expectedBytes = 72;
    int end = -1;
    // The raw answer is read whole into ReceiveBuffer without frame decoding, and the end reason
    // is reported through `end`.
    EXPECT_EQ(PolledRead(r, &end), 72);
    EXPECT_EQ(end, POLL_COMPLETE);
    EXPECT_EQ(std::memcmp(ReceiveBuffer, "HX-MS SIM firmware", 18), 0);
    EXPECT_EQ(FrameReceived, 0) << "the notification must not take the first 36 bytes";

    // The notification is back: a framed exchange works again.
    EXPECT_EQ(AcknowledgedExchange(GetParameterFrame(0)), 1);
    ExpectPayloadIs(sim->parameterFrame(Memory::Ram, 0));
}

TEST_F(LinkTest, PolledReadEndsByTimeOutOrByStop) {
    struct Case {
        bool endOnStop;
        int end;
    };
    // With StopFlag already set, endOnStop ends the read as stopped at once. Without it, the read
    // waits out LinkTimeout.
    const Case cases[] = {{false, POLL_TIMEOUT}, {true, POLL_STOPPED}};
    for (const Case &c : cases) {
        sim->injectFault(Fault{FaultKind::NoAnswer, 0}, 1, 7);
        StopFlag = 1;
        PolledRequest r;
        r.command = 7;
        r.expectedBytes = 72;
        r.endOnStop = c.endOnStop;
        int end = -1;
        const double t0 = Timer();
        EXPECT_EQ(PolledRead(r, &end), 0);
        EXPECT_EQ(end, c.end);
        if (c.end == POLL_TIMEOUT) {
            EXPECT_GE(Timer() - t0, LinkTimeout);
        }
    }
    // The notification was installed again after each.
    EXPECT_EQ(AcknowledgedExchange(GetParameterFrame(0)), 1);
}

} // namespace
} // namespace linktest
