// Bad answers to the parameter reads, against the simulated sensor's faults: at start-up and on
// GET, one spoilt answer to the second frame (noise, a wrong response code, an answer 2.5 s
// late, a partial frame, the line hanging up). Nothing of it may reach the set, the set shown
// before stays whole, and the status line names the frame that failed.
#include "paramfixture.h"

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

namespace paramtest {
namespace {

using hxsim::Fault;
using hxsim::FaultKind;
using hxsim::Memory;

struct FaultCase {
    const char *name;
    Fault fault;
    const char *frameText; // what the status line says about the spoilt frame
    bool lineLives;        // the line still carries requests afterwards
};

const char kTimeout[] = "Timeout-RS-232...";

const FaultCase kFaults[] = {
    {"noise", Fault{FaultKind::Garbage, 36}, BadParameterFrameText, true},
    {"wrong code", Fault{FaultKind::WrongCode, 99}, BadParameterFrameText, true},
    {"late 2.5 s", Fault{FaultKind::Late, 2500}, kTimeout, true},
    {"partial", Fault{FaultKind::Partial, 35}, kTimeout, true},
    {"hang-up", Fault{FaultKind::HangUp, 0}, DeviceGoneText, false},
};

// A set that differs from the start values and from SampleSet() in every frame.
ParameterSetRecord SensorSet() {
    ParameterSetRecord s = SampleSet();
    s.PARA0.EvalMode = 1;
    s.PARA0.Average = 64;
    s.PARA1.Power = 777;
    s.PARA2.Power = 222;
    return s;
}

void SetSensorMemory(hxsim::SensorSim &sim, Memory memory, const ParameterSetRecord &set) {
    for (int frame = 0; frame < 3; ++frame) {
        const auto words = Packed(set, frame);
        hxsim::ParameterFrame f{};
        std::copy(words.begin(), words.end(), f.begin());
        sim.setParameterFrame(memory, frame, f);
    }
}

// The first parameter request is answered, the second gets the fault.
void SpoilSecondFrame(hxsim::SensorSim &sim, std::uint16_t command, const Fault &fault) {
    sim.injectFault(Fault{FaultKind::Late, 0}, 1, command);
    sim.injectFault(fault, 1, command);
}

std::string NotReadText(const char *frameText) {
    return std::string(frameText) + " - PARA1 not read, set unchanged!";
}

ParameterSetRecord StartValues() {
    const ParameterSetRecord saved = ParameterSet;
    SetParameterDefaults();
    const ParameterSetRecord defaults = ParameterSet;
    ParameterSet = saved;
    return defaults;
}

class LinkFaultTest : public ParamTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(LinkFaultTest, StartUpKeepsTheStartValuesWhenAParameterFrameIsSpoilt) {
    const FaultCase &c = GetParam();
    {
        startSimulator();
        SetSensorMemory(*sim, Memory::Ram, SensorSet());
        SpoilSecondFrame(*sim, 2, c.fault);
        start();

        EXPECT_EQ(ParameterSet, StartValues());
        EXPECT_EQ(CtrlText(MainPanel, PANEL_TEXTStatus), NotReadText(c.frameText));
        std::vector<std::uint16_t> frames;
        for (const hxsim::RequestRecord &r : sim->requests())
            if (r.command == 2) frames.push_back(r.argument);
        EXPECT_EQ(frames, (std::vector<std::uint16_t>{0, 1})); // PARA2 is not asked for
    }
}

TEST_P(LinkFaultTest, FailedGetKeepsTheOldSetWholeAndSendWritesItBack) {
    const FaultCase &c = GetParam();
    {
        startWithSensor();
        SetSensorMemory(*sim, Memory::Ram, SensorSet());
        showSet(SampleSet());
        SpoilSecondFrame(*sim, 2, c.fault);

        click(MainPanel, PANEL_BTNGet);

        EXPECT_EQ(ParameterSet, SampleSet());
        EXPECT_EQ(CtrlValue(Para0Panel, PARA0PANEL_NUMAverage), SampleSet().PARA0.Average);
        EXPECT_EQ(CtrlValue(Para1Panel, PARA1PANEL_NUMPower), SampleSet().PARA1.Power);
        EXPECT_EQ(texts(STATUS_MAIN).back(), NotReadText(c.frameText));
        std::vector<std::uint16_t> frames;
        for (const hxsim::RequestRecord &r : sim->requests())
            if (r.command == 2) frames.push_back(r.argument);
        EXPECT_EQ(frames, (std::vector<std::uint16_t>{0, 1}));

        if (!c.lineLives) {
            // SEND on the dead line says that nothing was written, not "Transmit...".
            click(MainPanel, PANEL_BTNSend);
            EXPECT_EQ(texts(STATUS_MAIN).back(),
                      std::string(SendFailedText) + " " + DeviceGoneText);
        } else {
            // What the sensor gets back is the set the operator saw, not a shifted or noisy one.
            Pump(0.7); // a late answer lands meanwhile and must not be taken by anyone
            click(MainPanel, PANEL_BTNSend);
            Pump(0.3);
            for (int frame = 0; frame < 3; ++frame) {
                const hxsim::ParameterFrame f = sim->parameterFrame(Memory::Ram, frame);
                const auto words = Packed(SampleSet(), frame);
                EXPECT_TRUE(std::equal(words.begin(), words.end(), f.begin())) << frame;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, LinkFaultTest, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FaultCase> &info) {
                             std::string name;
                             for (const char *p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

} // namespace
} // namespace paramtest
