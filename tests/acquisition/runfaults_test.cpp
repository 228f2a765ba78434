// RUN on the main panel against one spoilt answer (noise, a wrong response code, an answer
// 2.5 s late, a partial frame, the line hanging up), to the first request of the run and to a
// later one. The cycle either passes the bad answer over and goes on, or ends with a text that
// says why; it never sits on a spinner with nothing on the line.
#include "cyclefixture.h"

#include <cctype>
#include <string>
#include <vector>

using namespace acqtest;

namespace {

using hxsim::Fault;
using hxsim::FaultKind;

struct RunFaultCase {
    const char *name;
    Fault fault;
    int command;         // the request that gets the fault: 8 the first, 18 the second
    const char *endText; // null: the cycle goes on until STOP
};

const RunFaultCase kRunFaults[] = {
    {"noise first", Fault{FaultKind::Garbage, 36}, 8, BadAnswerText},
    {"wrong code first", Fault{FaultKind::WrongCode, 99}, 8, BadAnswerText},
    {"late first", Fault{FaultKind::Late, 2500}, 8, CycleTimeoutText},
    {"partial first", Fault{FaultKind::Partial, 35}, 8, CycleTimeoutText},
    {"hang-up first", Fault{FaultKind::HangUp, 0}, 8, DeviceGoneText},
    {"noise later", Fault{FaultKind::Garbage, 36}, 18, nullptr},
    {"wrong code later", Fault{FaultKind::WrongCode, 99}, 18, nullptr},
    {"late later", Fault{FaultKind::Late, 2500}, 18, nullptr},
    {"partial later", Fault{FaultKind::Partial, 35}, 18, CycleTimeoutText},
    {"hang-up later", Fault{FaultKind::HangUp, 0}, 18, DeviceGoneText},
};

class RunFaultTest : public CycleTest, public ::testing::WithParamInterface<RunFaultCase> {};

TEST_P(RunFaultTest, BadAnswerIsPassedOverOrEndsTheRunWithAText) {
    const RunFaultCase &c = GetParam();
    startWithSensor();
    sim->injectFault(c.fault, 1, c.command);
    if (!c.endText) whenRequests(1 + 6, [&] { click(MainPanel, PANEL_BTNStop); });
    runCycle(MainPanel, PANEL_BTNRun);
    Pump(0.7); // a late answer lands meanwhile and must release nothing

    const std::vector<std::uint16_t> sent = commands();
    const std::vector<std::string> shown = texts(STATUS_MAIN);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(CtrlInt(MainPanel, PANEL_BTNRun, ATTR_DIMMED), 0);
    if (c.endText) {
        EXPECT_EQ(shown.back(), c.endText);
        EXPECT_NE(StopFlag, 0);
        if (c.command == 8) {
            EXPECT_EQ(sent, (std::vector<std::uint16_t>{0, 8}));
        }
        return;
    }
    // Passed over: the alternation went on after the bad answer until STOP.
    ASSERT_GE(sent.size(), 7u);
    EXPECT_EQ(std::vector<std::uint16_t>(sent.begin(), sent.begin() + 7),
              (std::vector<std::uint16_t>{0, 8, 18, 8, 18, 8, 18}));
    for (const std::string &text : shown) {
        EXPECT_NE(text, CycleTimeoutText);
        EXPECT_NE(text, BadAnswerText);
    }
    EXPECT_EQ(shown.back(), CycleStoppedText);
}

INSTANTIATE_TEST_SUITE_P(Faults, RunFaultTest, ::testing::ValuesIn(kRunFaults),
                         [](const ::testing::TestParamInfo<RunFaultCase> &info) {
                             std::string name;
                             for (const char *p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

} // namespace
