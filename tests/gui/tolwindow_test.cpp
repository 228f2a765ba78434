// The tolerance window on the bar graphs: bands and target cursors by evaluation mode.
#include "drawfixture.h"

#include <optional>

using namespace drawtest;

namespace {

// Marker style the table expects on a cursor 2 whose target the window shows.
constexpr int Shown = VAL_SOLID_SQUARE;
// Marker style the table expects on a cursor 2 whose target the window hides.
constexpr int Hidden = VAL_NO_POINT;
// park writes this style on cursor 2 before each call, so finding it afterwards means the window
// neither showed nor hid that marker.
constexpr int Untouched = 7; // a point style the window never sets
// Position park moves cursor 2 to; a target still here means the window did not move it.
constexpr Point Parked{-3, -3};

// Target is what the test reads back from cursor 2, its marker style and position. The defaulted
// == lets EXPECT_EQ compare both at once, and the operator<< below prints a mismatch readably.
struct Target {
    int style;
    Point at;
    bool operator==(const Target &) const = default;
};
std::ostream &operator<<(std::ostream &os, const Target &t) {
    return os << "style " << t.style << " at " << t.at;
}

// One table row holds the globals arrange loads, the four arguments of the plot call, and the
// bands and cursor-2 targets expected on the MASTER and SLAVE bar graphs. Rows are
// aggregate-initialised, so their values must follow this field order exactly.
struct WindowCase {
    const char *name;
    // mode is the evaluation mode handed to the plot call, while measurementMode and pixels go
    // into para0.MeasurementMode and Sensor.PixelCount.
    std::uint16_t mode, measurementMode, pixels;
    // Teach values, edge counts and VALPIX go into ParameterSet and rec. The WIDTH rows with a
    // zero edge count expect bands around the teach values and both targets Kept.
    std::uint16_t teachMaster, teachSlave, masterEdges, slaveEdges, valPix;
    std::uint16_t masterPos, slavePos, up, lo;
    std::vector<Rect> masterBands, slaveBands;
    Target masterTarget, slaveTarget;
};

constexpr int G = TolWindowColour;

// Cursor 2 not moved keeps the parked position; not shown or hidden keeps the marker style.
const Target Kept{Untouched, Parked};

// In the MASTER row the band runs from 512 - 10 = 502 to 512 + 20 = 532, and measurement mode 1
// swaps it to 522..492. A start below 0 becomes 1 while 0 stays, and an end past 1023 becomes
// 1024. In WIDTH, d = (400 + 400) - (390 + 405) = 5 and h = 2, so the targets sit at 392 and 407
// with bands from target - 20 to target + 10. CENTER takes VALPIX - 1024 upward on MASTER (1030
// gives 6) and 1024 - VALPIX downward on SLAVE (1000 gives 24).
const WindowCase cases[] = {
    {"MASTER",
     1,
     0,
     1024,
     512,
     300,
     1,
     1,
     0,
     0,
     0,
     20,
     10,
     {{502, 532, G}},
     {},
     {Shown, {512, 0.25}},
     {Hidden, Parked}},
    {"MASTER mirrored",
     1,
     1,
     1024,
     512,
     300,
     1,
     1,
     0,
     0,
     0,
     20,
     10,
     {{522, 492, G}},
     {},
     {Shown, {512, 0.25}},
     {Hidden, Parked}},
    {"MASTER start below 0",
     1,
     0,
     1024,
     5,
     300,
     1,
     1,
     0,
     0,
     0,
     20,
     10,
     {{1, 25, G}},
     {},
     {Shown, {5, 0.25}},
     {Hidden, Parked}},
    {"MASTER start at 0 kept",
     1,
     0,
     1024,
     10,
     300,
     1,
     1,
     0,
     0,
     0,
     20,
     10,
     {{0, 30, G}},
     {},
     {Shown, {10, 0.25}},
     {Hidden, Parked}},
    {"MASTER end beyond the line",
     1,
     0,
     1024,
     1020,
     300,
     1,
     1,
     0,
     0,
     0,
     10,
     10,
     {{1010, 1024, G}},
     {},
     {Shown, {1020, 0.25}},
     {Hidden, Parked}},
    {"MASTER end at N-1 kept",
     1,
     0,
     1024,
     1013,
     300,
     1,
     1,
     0,
     0,
     0,
     10,
     10,
     {{1003, 1023, G}},
     {},
     {Shown, {1013, 0.25}},
     {Hidden, Parked}},
    {"SLAVE",
     0,
     0,
     1024,
     512,
     300,
     1,
     1,
     0,
     0,
     0,
     20,
     10,
     {},
     {{290, 320, G}},
     {Hidden, Parked},
     {Shown, {300, 0.25}}},
    {"SLAVE mirrored",
     0,
     1,
     1024,
     512,
     300,
     1,
     1,
     0,
     0,
     0,
     20,
     10,
     {},
     {{310, 280, G}},
     {Hidden, Parked},
     {Shown, {300, 0.25}}},
    {"WIDTH splits the difference",
     2,
     0,
     1024,
     400,
     400,
     2,
     2,
     0,
     390,
     405,
     20,
     10,
     {{372, 402, G}},
     {{387, 417, G}},
     {Shown, {392, 0.25}},
     {Shown, {407, 0.25}}},
    {"WIDTH negative difference",
     2,
     0,
     1024,
     400,
     400,
     2,
     2,
     0,
     400,
     405,
     20,
     10,
     {{378, 408, G}},
     {{383, 413, G}},
     {Shown, {398, 0.25}},
     {Shown, {403, 0.25}}},
    {"WIDTH without MASTER edges",
     2,
     0,
     1024,
     400,
     300,
     0,
     2,
     0,
     390,
     405,
     20,
     10,
     {{380, 410, G}},
     {{280, 310, G}},
     Kept,
     Kept},
    {"WIDTH without SLAVE edges",
     2,
     1,
     1024,
     10,
     300,
     2,
     0,
     0,
     390,
     405,
     20,
     10,
     {{1, 20, G}},
     {{280, 310, G}},
     Kept,
     Kept},
    {"CENTER upward",
     3,
     0,
     1024,
     400,
     300,
     1,
     1,
     1030,
     1,
     1,
     20,
     10,
     {{1, 20, G}},
     {{1, 10, G}},
     {Shown, {6, 0.75}},
     {Hidden, Parked}},
    {"CENTER beyond the doubled line",
     3,
     0,
     1024,
     400,
     300,
     1,
     1,
     3000,
     1,
     1,
     20,
     10,
     {{1, 20, G}},
     {{1, 10, G}},
     {Shown, {1024, 0.75}},
     {Hidden, Parked}},
    {"CENTER downward",
     3,
     0,
     1024,
     400,
     300,
     1,
     1,
     1000,
     1,
     1,
     20,
     10,
     {{1, 20, G}},
     {{1, 10, G}},
     {Hidden, Parked},
     {Shown, {24, 0.75}}},
    {"CENTER no deviation",
     3,
     0,
     1024,
     400,
     300,
     1,
     1,
     1024,
     1,
     1,
     20,
     10,
     {{1, 20, G}},
     {{1, 10, G}},
     {Hidden, Parked},
     {Hidden, Parked}},
    {"DIFF upward, bands unclamped",
     4,
     1,
     1024,
     400,
     300,
     1,
     1,
     1100,
     1,
     1,
     2000,
     0,
     {{1, 2000, G}},
     {{1, 0, G}},
     {Shown, {76, 0.75}},
     {Hidden, Parked}},
    {"unknown mode", 5, 0, 1024, 400, 300, 1, 1, 1100, 1, 1, 20, 10, {}, {}, Kept, Kept},
};

// The fixture clears and parks the bar graphs before a window is drawn, and afterwards checks both
// graphs of one front end.
class TolWindow : public DrawTest {
  protected:
    // Empty graphs, cursor 2 parked with a style the window never uses.
    void park(int panel, int master, int slave) {
        // Every plot is removed so the count in expectWindow sees only this call's bands, and
        // cursor 2 gets a position and style the window never produces.
        for (int graph : {master, slave}) {
            DeleteGraphPlot(panel, graph, -1, VAL_NO_DRAW);
            SetGraphCursor(panel, graph, 2, Parked.x, Parked.y);
            SetCursorAttribute(panel, graph, 2, ATTR_CURSOR_POINT_STYLE, Untouched);
        }
    }
    // Loads the row's inputs into the globals the window reads. It runs again before the second
    // front end because the CENTER path can rewrite rec.VALPIX, as the record test below shows.
    void arrange(const WindowCase &c) {
        para0.MeasurementMode = c.measurementMode;
        Sensor.PixelCount = c.pixels;
        ParameterSet.PARA1.TeachValuePix = c.teachMaster;
        ParameterSet.PARA2.TeachValuePix = c.teachSlave;
        rec.MAE = c.masterEdges;
        rec.SLE = c.slaveEdges;
        rec.VALPIX = c.valPix;
    }
    static Target target(int panel, int graph) {
        return {CursorStyle(panel, graph, 2), Cursor(panel, graph, 2)};
    }
    static void expectWindow(const WindowCase &c, int panel, int master, int slave) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Bands(panel, master), c.masterBands);
        EXPECT_EQ(Bands(panel, slave), c.slaveBands);
        // Bands counts only the window's rectangles, so matching the plot total to the band total
        // shows that no other plot was drawn on either graph.
        EXPECT_EQ(Plots(panel, master).size() + Plots(panel, slave).size(),
                  c.masterBands.size() + c.slaveBands.size());
        EXPECT_EQ(target(panel, master), c.masterTarget);
        EXPECT_EQ(target(panel, slave), c.slaveTarget);
    }
};

TEST_F(TolWindow, BandsAndTargetsByEvaluationModeOnBothFrontEnds) {
    for (const WindowCase &c : cases) {
        arrange(c);
        // Both front ends are parked so the check after the main-panel call can tell that the
        // touch screen's graph stayed empty.
        park(MainPanel, PANEL_GRAPHBarMaster, PANEL_GRAPHBarSlave);
        park(TsdPanel, TSDPANEL_GRAPHBarMaster, TSDPANEL_GRAPHBarSlave);
        PlotTolWindow(c.mode, c.masterPos, c.slavePos, c.up, c.lo);
        expectWindow(c, MainPanel, PANEL_GRAPHBarMaster, PANEL_GRAPHBarSlave);
        // The main panel's window leaves the touch screen's graphs alone, and vice versa.
        EXPECT_TRUE(Plots(TsdPanel, TSDPANEL_GRAPHBarMaster).empty()) << c.name;

        arrange(c);
        // Only the main panel is parked again, because the first call drew on it while the touch
        // screen's graphs still hold their parked state.
        park(MainPanel, PANEL_GRAPHBarMaster, PANEL_GRAPHBarSlave);
        PlotTSD_TOLWindow(c.mode, c.masterPos, c.slavePos, c.up, c.lo);
        expectWindow(c, TsdPanel, TSDPANEL_GRAPHBarMaster, TSDPANEL_GRAPHBarSlave);
        EXPECT_TRUE(Plots(MainPanel, PANEL_GRAPHBarMaster).empty()) << c.name;
    }
}

// With 1024 pixels, values up to 2048 stay in rec.VALPIX and 3000 is stored as 2048. The
// 40000-pixel row checks that 65535 comes through unchanged.
TEST_F(TolWindow, DeviationBeyondTheDoubledLineIsLimitedInTheRecord) {
    struct Case {
        std::uint16_t pixels, valPix, stored;
    } limits[] = {
        {1024, 2047, 2047}, {1024, 2048, 2048},    {1024, 3000, 2048},
        {1024, 1000, 1000}, {40000, 65535, 65535}, // a line this long leaves every 16-bit value
                                                   // below 2N - 1
    };
    for (const Case &c : limits) {
        Sensor.PixelCount = c.pixels;
        rec.VALPIX = c.valPix;
        // Mode 3 is CENTER, the path that limits VALPIX, and only the stored value is checked
        // here.
        PlotTolWindow(3, 1, 1, 0, 0);
        EXPECT_EQ(rec.VALPIX, c.stored) << c.valPix;
    }
}

// Through the bar graph: the window gets the clamped positions and the pixel tolerances.
TEST_F(TolWindow, BarGraphHandsOverClampedPositionsAndPixelTolerances) {
    para0.EvalMode = 2; // WIDTH
    para0.HardwareMode = 0;
    para0.umUpperTolerance = 2000; // of 20000 µm over 1024 pixels: 102 pixels
    para0.umLowerTolerance = 1000; // 51 pixels
    Sensor.PixelCount = 1024;
    ApplyEvalRange(2);
    ParameterSet.PARA1.TeachValuePix = 500;
    ParameterSet.PARA2.TeachValuePix = 10;
    rec.MAE = rec.SLE = 1;
    rec.MAPIX = 700;
    rec.SLPIX = 0; // clamped to 1: d = 510 - 701 = -191, h = -95
    // Besides drawing the window, the bar graph stores the converted tolerances in TolUpPix and
    // TolLoPix, which are checked next.
    PlotVideoBarGraph();
    EXPECT_EQ(TolUpPix, 102);
    EXPECT_EQ(TolLoPix, 51);
    // The MASTER target is 700 - 95 = 605, so its band runs from 605 - 102 = 503 to 605 + 51 =
    // 656.
    EXPECT_EQ(Bands(MainPanel, PANEL_GRAPHBarMaster), (std::vector<Rect>{{503, 656, G}}));
    // The SLAVE target is 1 - 95 = -94. Its start -94 - 102 = -196 is raised to 1, while the end
    // -94 + 51 = -43 is kept as it is.
    EXPECT_EQ(Bands(MainPanel, PANEL_GRAPHBarSlave), (std::vector<Rect>{{1, -43, G}}));
    // The cursor itself is not clamped and sits at the target, -94.
    EXPECT_EQ(Cursor(MainPanel, PANEL_GRAPHBarSlave, 2), (Point{-94, 0.25}));
}

} // namespace
