// The measurement feed as the cycles drive it: every drawn answer reaches a consumer once, in
// order, with the values the panel shows and the tolerance judgement, between a start and a stop
// event.
#include "cyclefixture.h"

#include "feed.h"
#include "measurement.h"

#include <vector>

using namespace acqtest;

namespace {

struct Collector : MeasurementConsumer {
    std::vector<MeasurementSample> samples;
    std::vector<FeedEventKind> events;
    void OnSample(const MeasurementSample &s) override { samples.push_back(s); }
    void OnEvent(const FeedEvent &e) override { events.push_back(e.kind); }
};

class FeedTest : public CycleTest {
  protected:
    Collector collector;
    void SetUp() override {
        CycleTest::SetUp();
        AttachMeasurementConsumer(&collector);
    }
    void TearDown() override {
        DetachMeasurementConsumer(&collector);
        CycleTest::TearDown();
    }
};

TEST_F(FeedTest, MainCycleFeedsEveryDrawnAnswerOnceInOrder) {
    startWithSensor();
    collector.events.clear(); // start-up's own: the front end in use, the link to the sensor
    whenRequests(1 + 9, [&] { click(MainPanel, PANEL_BTNStop); });
    runCycle(MainPanel, PANEL_BTNRun);

    ASSERT_GE(collector.samples.size(), 7u);
    for (std::size_t i = 0; i < collector.samples.size(); ++i) {
        const MeasurementSample &s = collector.samples[i];
        EXPECT_EQ(s.source, SampleSource::MainRun);
        EXPECT_EQ(s.responseCode, i % 2 ? 18 : 8) << i;
        if (i > 0) {
            EXPECT_EQ(s.seq, collector.samples[i - 1].seq + 1);
        }
        EXPECT_GT(s.utcMs, 1'600'000'000'000);
    }
    // The last sample is the record as the panel was left with it, judged as the panel judges.
    const MeasurementSample &last = collector.samples.back();
    EXPECT_EQ(last.record, MeasurementRecord);
    EXPECT_EQ(last.upperLimit, UpperLimit);
    EXPECT_EQ(last.lowerLimit, LowerLimit);
    if (last.hasUpperLimit || last.hasLowerLimit) {
        const ToleranceState state = JudgeTolerance(last.record.VAL);
        EXPECT_EQ(last.verdict, state == TOL_IN      ? Verdict::In
                                : state == TOL_ABOVE ? Verdict::Above
                                                     : Verdict::Below);
    } else {
        EXPECT_EQ(last.verdict, Verdict::None);
    }
    ASSERT_GE(collector.events.size(), 2u);
    EXPECT_EQ(collector.events.front(), FeedEventKind::CycleStarted);
    EXPECT_EQ(collector.events.back(), FeedEventKind::CycleStopped);
}

TEST_F(FeedTest, TouchCycleFeedsItsAnswersAsTouchRun) {
    startWithSensor(true);
    whenRequests(1 + 6, [&] { click(TsdPanel, TSDPANEL_BTNStop); });
    runCycle(TsdPanel, TSDPANEL_BTNRun);
    ASSERT_GE(collector.samples.size(), 4u);
    for (const MeasurementSample &s : collector.samples)
        EXPECT_EQ(s.source, SampleSource::TouchRun);
}

} // namespace
