// Sequences that take the line from a running cycle, and answers longer than asked for, on a
// paced line (bytes take their time on the wire, as on a real cable): what was on its way
// must not end up inside the next answer.
#include "cyclefixture.h"

#include "paramdisplay.h"
#include "parameterset.h"
#include "video.h"
#include "videoblock.h"

#include <QSlider>

#include <algorithm>
#include <cstdlib>

using namespace acqtest;

namespace {

class LineTakingTest : public CycleTest {
  protected:
    // A sensor on a paced line at the program's start rate, holding its measurement so that
    // its profiles stay put.
    void startPaced() {
        hxsim::Options options = hxsim::optionsForFamily(1);
        options.paced = true;
        options.motionStepMs = 1; // the shadow as good as still: a profile read now is the same
        startSimulator(options);
        start();
        sim->clearRequests();
        g_status.clear();
        SetStatusDisplay(RecordStatus);
        hxsim::Measurement m;
        m.master = 5000;
        m.slave = 6000;
        m.value = 11000;
        m.masterPixel = 1200;
        m.slavePixel = 1400;
        sim->holdMeasurement(m);
    }
    void makeMasterDynamic() {
        hxsim::ParameterFrame words = sim->parameterFrame(hxsim::Memory::Ram, 1);
        words[7] = 1;
        words[2] = 60;
        sim->setParameterFrame(hxsim::Memory::Ram, 1, words);
        ParameterSet.PARA1.VideoThdMode = 1;
        ParameterSet.PARA1.VideoThdAuto = 60;
        ShowParameterSet();
    }
    // The profile read is the sensor's, up to its noise: a block shifted by a point or two, or
    // with answer bytes in it, is far off at the shadow's edges.
    static bool Holds(int selector, const std::array<std::uint16_t, 128> &expected) {
        for (int i = 0; i < VideoPointCount; ++i)
            if (std::abs(int{VideoBuffers[selector][i]} - int{expected[i]}) > 12) {
                ADD_FAILURE() << "point " << i << ": " << VideoBuffers[selector][i] << " for "
                              << expected[i];
                return false;
            }
        return true;
    }
};

// The slider's mouse-down during RUN, just after a request went out: the cycle's answer is
// still on the wire. It comes in first and is dropped; the profile holds only the block.
TEST_F(LineTakingTest, SliderDuringRunWaitsOutTheCyclesAnswer) {
    startPaced();
    makeMasterDynamic();
    DisplayPanel(Para1Panel);
    QSlider *slider =
        qobject_cast<QSlider *>(tkControlWidget(Para1Panel, PARA1PANEL_SLIDEVideoTHD_A));
    ASSERT_NE(slider, nullptr);
    std::fill(VideoBuffers[VIDEO_MASTER_PROFILE], VideoBuffers[VIDEO_MASTER_PROFILE] + 128, 0);
    // dummy frame, 8, 18: the press comes while the answer to 18 travels.
    whenRequests(3, [&] {
        QTest::mousePress(slider, Qt::LeftButton);
        QTest::mouseRelease(slider, Qt::LeftButton);
    });
    runCycle(MainPanel, PANEL_BTNRun);

    std::vector<std::uint16_t> sent;
    for (const hxsim::RequestRecord &r : sim->requests())
        sent.push_back(r.command);
    EXPECT_EQ(sent, (std::vector<std::uint16_t>{0, 8, 18, 9, 9}));
    EXPECT_TRUE(Holds(VIDEO_MASTER_PROFILE, sim->videoBuffer(0)));
    EXPECT_EQ(StopFlag, 1);
    EXPECT_LT(shownAt(STATUS_MAIN, "Timeout RS232-Line!"), 0.0);
    EXPECT_LT(shownAt(STATUS_MAIN, VideoBlockShortText), 0.0);
    EXPECT_EQ(MainCycleRunning(), 0);
}

struct SurplusCase {
    const char *name;
    std::uint16_t command; // the answer the surplus bytes follow
};

// Four bytes too many behind an answer of a VIDEO turn, still on the wire when the next block
// is asked for: they are dropped before the request, and every later block is right.
TEST_F(LineTakingTest, SurplusInAVideoTurnCostsNoLaterBlock) {
    const SurplusCase cases[] = {{"behind the measurement answer", MeasurementRequest},
                                 {"behind a block", VideoBlockRequest}};
    startPaced();
    for (const SurplusCase &c : cases) {
        SCOPED_TRACE(c.name);
        sim->clearRequests();
        g_status.clear();
        sim->injectFault(hxsim::Fault{hxsim::FaultKind::Surplus, 4}, 1, c.command);
        // dummy frame, then three turns of one measurement and four blocks.
        whenRequests(1 + 3 * 5, [&] { click(MainPanel, PANEL_BTNStop); });
        runCycle(MainPanel, PANEL_BTNVideo);

        EXPECT_GE(sim->requests().size(), 16u) << "the run went on past the surplus";
        EXPECT_TRUE(Holds(VIDEO_MASTER_PROFILE, sim->videoBuffer(0)));
        EXPECT_TRUE(Holds(VIDEO_SLAVE_PROFILE, sim->videoBuffer(1)));
        EXPECT_LT(shownAt(STATUS_MAIN, "Timeout RS232-Line!"), 0.0);
        EXPECT_LT(shownAt(STATUS_MAIN, VideoBlockShortText), 0.0);
        EXPECT_LT(shownAt(STATUS_MAIN, VideoBlockTimeoutText), 0.0);
        click(MainPanel, PANEL_BTNStop);
        Pump(0.1);
    }
}

} // namespace
