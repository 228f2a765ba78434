// The video graphs: both curves as they were plotted, the axes, the front end drawn on, and the
// help texts of the main-panel graphs.
#include "drawfixture.h"

#include "frontend.h"
#include "videograph.h"

namespace drawtest {
namespace {

// The fixture holds fixed profile and threshold curves and the x positions the checks compare
// against. SetUp empties the four video graphs, so any plot found afterwards was drawn by the
// test.
class VideoGraphTest : public DrawTest {
  protected:
    void SetUp() override {
        DrawTest::SetUp();
        for (int i = 0; i < VideoPointCount; ++i) {
            // A profile of 3 * i and a threshold of 100 + i % 7 give two curves whose points
            // differ, so a swapped or shifted curve fails the point checks.
            profile[i] = static_cast<std::uint16_t>(3 * i);
            threshold[i] = static_cast<std::uint16_t>(100 + i % 7);
        }
        for (int graph : {PANEL_GRAPHVideoMaster, PANEL_GRAPHVideoSlave})
            DeleteGraphPlot(MainPanel, graph, -1, VAL_NO_DRAW);
        for (int graph : {TSDVIDEOPANEL_GRAPHVideoMaster, TSDVIDEOPANEL_GRAPHVideoSlave})
            DeleteGraphPlot(TsdVideoPanel, graph, -1, VAL_NO_DRAW);
    }
    // Sets the pixel count and spaces the points evenly across it. With 2048 pixels over the 128
    // points expectCurves asserts, the step is 16 and the last point lands at 127 * 16 = 2032.
    void positionsFor(int pixels) {
        Sensor.PixelCount = static_cast<std::uint16_t>(pixels);
        for (int i = 0; i < VideoPointCount; ++i)
            x[i] = static_cast<double>(i) * pixels / VideoPointCount;
    }
    // Expects exactly two XY fat lines, the profile in red first and the threshold in green
    // second, matching the fixture's arrays point by point.
    void expectCurves(int panel, int graph) {
        const std::vector<TkPlotData> plots = Plots(panel, graph);
        ASSERT_EQ(plots.size(), 2u);
        const std::uint16_t *expected[] = {profile, threshold};
        const int colours[] = {0xFF0000, 0x008000};
        for (int p = 0; p < 2; ++p) {
            EXPECT_EQ(plots[p].kind, TK_PLOT_XY);
            EXPECT_EQ(plots[p].plotStyle, VAL_FAT_LINE);
            EXPECT_EQ(plots[p].color, colours[p]);
            ASSERT_EQ(plots[p].x.size(), 128u);
            for (int i = 0; i < VideoPointCount; ++i) {
                EXPECT_EQ(plots[p].x[i], x[i]);
                EXPECT_EQ(plots[p].y[i], expected[p][i]);
            }
        }
    }

    std::uint16_t profile[VideoPointCount];
    std::uint16_t threshold[VideoPointCount];
    double x[VideoPointCount];
};

TEST_F(VideoGraphTest, ProfileAndThresholdReplaceWhatTheGraphHeld) {
    for (auto [pixels, fullScale, last] :
         {std::tuple{2048, 1024, 2032.0}, std::tuple{1024, 256, 1016.0}}) {
        positionsFor(pixels);
        Sensor.VideoFullScale = static_cast<std::uint16_t>(fullScale);
        PlotVideoGraphMaster(profile, threshold, x);
        PlotVideoGraphMaster(profile, threshold, x); // nothing accumulates
        expectCurves(MainPanel, PANEL_GRAPHVideoMaster);
        EXPECT_EQ(Plots(MainPanel, PANEL_GRAPHVideoMaster)[0].x[127], last);
        for (int axis : {VAL_LEFT_YAXIS, VAL_RIGHT_YAXIS})
            EXPECT_EQ(Axis(MainPanel, PANEL_GRAPHVideoMaster, axis), (Point{0.0, 1.0 * fullScale}));
    }
    EXPECT_TRUE(Plots(MainPanel, PANEL_GRAPHVideoSlave).empty());
}

TEST_F(VideoGraphTest, TouchScreenDrawsOnTheVideoViewOnly) {
    positionsFor(4096);
    // TsdMode selects the touch-screen front end for the call. It is reset at once because it is a
    // global that later checks and tests share.
    TsdMode = 1;
    PlotVideoGraphSlave(profile, threshold, x);
    TsdMode = 0;
    expectCurves(TsdVideoPanel, TSDVIDEOPANEL_GRAPHVideoSlave);
    EXPECT_TRUE(Plots(MainPanel, PANEL_GRAPHVideoSlave).empty());
    EXPECT_TRUE(Plots(TsdVideoPanel, TSDVIDEOPANEL_GRAPHVideoMaster).empty());
}

TEST_F(VideoGraphTest, RightClickTogglesTheGraphHelpInsideTheGraph) {
    SetCtrlAttribute(MainPanel, PANEL_TEXTGraphHelp, ATTR_VISIBLE, 0);
    struct Case {
        int graph;
        CtrlCallbackPtr callback;
        int gap;
        const char *text;
    };
    // The help text sits 40 to the right of the MASTER graph and 60 to the right of the SLAVE
    // graph, and always 30 below the graph's top.
    const Case master{PANEL_GRAPHVideoMaster, CC_GRAPHVideoMaster, 40, VideoGraphHelpMaster};
    const Case slave{PANEL_GRAPHVideoSlave, CC_GRAPHVideoSlave, 60, VideoGraphHelpSlave};
    // Master shows, master hides, slave moves it there and shows, other events do nothing.
    const std::pair<const Case *, int> steps[] = {{&master, 1}, {&master, 0}, {&slave, 1}};
    for (const auto &[c, visible] : steps) {
        c->callback(MainPanel, c->graph, EVENT_RIGHT_CLICK, nullptr, 0, 0);
        int top = 0, left = 0, height = 0, width = 0;
        GetCtrlBoundingRect(MainPanel, c->graph, &top, &left, &height, &width);
        EXPECT_EQ(Attr(MainPanel, PANEL_TEXTGraphHelp, ATTR_VISIBLE), visible);
        EXPECT_EQ(Attr(MainPanel, PANEL_TEXTGraphHelp, ATTR_LEFT), left + c->gap);
        EXPECT_EQ(Attr(MainPanel, PANEL_TEXTGraphHelp, ATTR_TOP), top + 30);
        std::string text;
        GetCtrlVal(MainPanel, PANEL_TEXTGraphHelp, &text);
        EXPECT_EQ(text, c->text);
    }
    // A left click leaves the help as the last step left it, visible; it is then hidden so the
    // panel is left as found.
    CC_GRAPHVideoSlave(MainPanel, PANEL_GRAPHVideoSlave, EVENT_LEFT_CLICK, nullptr, 0, 0);
    EXPECT_EQ(Attr(MainPanel, PANEL_TEXTGraphHelp, ATTR_VISIBLE), 1);
    SetCtrlAttribute(MainPanel, PANEL_TEXTGraphHelp, ATTR_VISIBLE, 0);
}

} // namespace
} // namespace drawtest
