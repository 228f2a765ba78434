// The STATS page and the touch screen's statistics line, fed by real RUN cycles against the
// simulator: the figures shown are those of the answers the cycle drew, worked out here.
#include "cyclefixture.h"

#include "feed.h"
#include "figures.h"
#include "graphdata.h"
#include "statspage.h"

#include <cstdio>
#include <vector>

using namespace acqtest;

namespace {

// Collects the reference data the page's figures are checked against: VAL from every sample, MA
// from every answer except those with response code 8, and the limits of the most recent sample.
struct Values : MeasurementConsumer {
    std::vector<std::int32_t> val, ma;
    StatLimits limits;
    void OnSample(const MeasurementSample &s) override {
        val.push_back(s.record.VAL);
        if (s.responseCode != 8) ma.push_back(s.record.MA);
        // Overwritten on each sample, so FiguresOf later gets the limits in force at the last
        // answer; the final true marks them as set.
        limits = {s.setpoint, s.upperLimit, s.lowerLimit, s.hasUpperLimit, s.hasLowerLimit, true};
    }
};

class StatsPageTest : public CycleTest {
  protected:
    Values values;
    // Detached before the base tear-down, while `values` still exists, so the cycle cannot call
    // into it afterwards.
    void TearDown() override {
        DetachMeasurementConsumer(&values);
        CycleTest::TearDown();
    }
};

TEST_F(StatsPageTest, PageShowsTheFiguresOfTheRunOnTheDisplayClock) {
    startWithSensor();
    AttachMeasurementConsumer(&values);
    click(MainPanel, PANEL_TOGGBTN_Stats);
    Pump(0.1);
    ASSERT_EQ(PanelInt(StatsPanel, ATTR_PANEL_VISIBLE), 1);
    // Opening STATS must leave the recorder page hidden.
    EXPECT_EQ(PanelInt(RecorderPanel, ATTR_PANEL_VISIBLE), 0);
    // The since-RESET/RUN window: this run's answers only.
    SetCtrlIndex(StatsPanel, STATSPANEL_RINGStatWindow, 1);

    // One opening request plus 40 of the cycle, then STOP.
    whenRequests(1 + 40, [&] { click(MainPanel, PANEL_BTNStop); });
    runCycle(MainPanel, PANEL_BTNRun);
    Pump(0.2); // a few display frames

    ASSERT_GE(values.val.size(), 30u);
    // The expected texts come from recomputing the statistics on the collected VAL values and
    // formatting them with the same figure helpers.
    const StatFigures f = FiguresOf(values.val.data(), values.val.size(), values.limits);
    EXPECT_EQ(CtrlText(StatsPanel, STATSPANEL_TEXTStatN), std::to_string(values.val.size()));
    EXPECT_EQ(CtrlText(StatsPanel, STATSPANEL_TEXTStatMean), FigureMm(f.mean, f.n));
    EXPECT_EQ(CtrlText(StatsPanel, STATSPANEL_TEXTStatSigma), FigureMm(f.sigma, f.n));
    EXPECT_EQ(CtrlText(StatsPanel, STATSPANEL_TEXTStatMin), FigureMm(f.min, f.n));
    EXPECT_EQ(CtrlText(StatsPanel, STATSPANEL_TEXTStatMax), FigureMm(f.max, f.n));
    EXPECT_EQ(CtrlText(StatsPanel, STATSPANEL_TEXTStatCpk), FigureIndex(f.cpk));
    EXPECT_EQ(CtrlText(StatsPanel, STATSPANEL_TEXTStatOutAbove), FigurePercent(f.shareAbove, f.n));
    std::vector<TkPlotData> bars;
    EXPECT_GT(GetGraphPlots(StatsPanel, STATSPANEL_GRAPHStatHistogram, &bars), 0);
    EXPECT_EQ(tkControlWidget(StatsPanel, STATSPANEL_TEXTStatSigma)->accessibleName(), "SIGMA");

    // The MASTER value, from the answers that carry it, without limits.
    SetCtrlIndex(StatsPanel, STATSPANEL_RINGStatSeries, 1);
    // Redraws at once after the series switch instead of waiting for a display frame.
    RefreshStatsDisplays(0);
    const StatFigures m = FiguresOf(values.ma.data(), values.ma.size(), StatLimits{});
    EXPECT_EQ(CtrlText(StatsPanel, STATSPANEL_TEXTStatN), std::to_string(values.ma.size()));
    EXPECT_EQ(CtrlText(StatsPanel, STATSPANEL_TEXTStatMean), FigureMm(m.mean, m.n));
    // The MASTER series is worked out with empty limits, so no Cp is shown.
    EXPECT_EQ(CtrlText(StatsPanel, STATSPANEL_TEXTStatCp), "");
    SetCtrlIndex(StatsPanel, STATSPANEL_RINGStatSeries, 0);

    // A second RUN starts the since-RUN window afresh.
    values.val.clear();
    values.ma.clear();
    // The request log spans both runs, so the threshold is the current count plus 10 new requests.
    whenRequests(sim->requests().size() + 10, [&] { click(MainPanel, PANEL_BTNStop); });
    runCycle(MainPanel, PANEL_BTNRun);
    Pump(0.2);
    EXPECT_EQ(CtrlText(StatsPanel, STATSPANEL_TEXTStatN), std::to_string(values.val.size()));

    // The last-N window holds both runs up to N.
    SetCtrlIndex(StatsPanel, STATSPANEL_RINGStatWindow, 0);
    RefreshStatsDisplays(1);
    // The last-N window spans both runs, so its n exceeds the second run's sample count alone.
    EXPECT_EQ(CtrlText(StatsPanel, STATSPANEL_TEXTStatN),
              std::to_string(ProcessStatistics().Snapshot(StatWindow::LastN).figures.n));
    EXPECT_GT(ProcessStatistics().Snapshot(StatWindow::LastN).figures.n, values.val.size());
}

TEST_F(StatsPageTest, TouchScreenValueViewShowsOneLineOfFigures) {
    startWithSensor(true);
    whenRequests(1 + 12, [&] { click(TsdPanel, TSDPANEL_BTNStop); });
    runCycle(TsdPanel, TSDPANEL_BTNRun);
    Pump(0.2);
    const std::string line = CtrlText(TsdNumPanel, TSDNUMPANEL_TEXTStatLine);
    // `rfind` at position 0 checks that the line begins with "N ".
    EXPECT_EQ(line.rfind("N ", 0), 0u) << line;
    EXPECT_NE(line.find("MEAN "), std::string::npos);
    EXPECT_NE(line.find("OUT- "), std::string::npos);
}

} // namespace
