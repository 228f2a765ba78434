// The measurement bar graphs and displays of both front ends, read back from the panels.
#include "drawfixture.h"

using namespace drawtest;

namespace {

// Colours as 0xRRGGBB integers, compared with a plot's colour and with a display's
// ATTR_TEXT_BGCOLOR.
constexpr int Red = 0xFF0000;
constexpr int Grey = 0xA0A0A0;
constexpr int Green = 0x008000;

// Eval-Mode values without a tolerance window, so that a graph holds only its edge rectangles.
constexpr std::uint16_t NoWindow = 9;

TEST_F(DrawTest, EdgeRectanglesFollowTheEdgeCountOnBothLinesOfBothFrontEnds) {
    struct Case {
        std::uint16_t pixels, edges, position, width;
        std::vector<Rect> expected;
    } cases[] = {
        {1024, 0, 0, 0, {{1, 1024, Red}}}, // nothing found at all: the line is covered
        {1024, 0, 5, 0, {}},               // nothing in the way
        {1024, 1, 700, 0, {{700, 1024, Red}}},
        {1024, 2, 300, 200, {{1, 1024, Red}, {300, 500, Grey}}},
        {2048, 7, 300, 200, {{1, 2048, Red}, {300, 500, Grey}}}, // more edges drawn as two
        {1024, 1, 5000, 0, {{5000, 1024, Red}}},                 // raw position; the graph clips
    };
    // Set once before the loop, since no case changes it.
    para0.EvalMode = NoWindow;
    for (const Case &c : cases) {
        Sensor.PixelCount = c.pixels;
        // Both the master and slave fields take the same value so that one expected vector serves
        // both graphs of each front end.
        rec.MAE = rec.SLE = c.edges;
        rec.MAPIX = rec.SLPIX = c.position;
        rec.MAWPIX = rec.SLWPIX = c.width;
        // Both routines draw before any check, so each case also shows that one front end's
        // drawing does not disturb the other's graphs.
        PlotVideoBarGraph();
        PlotTSD_VIDEOBarGraph();
        SCOPED_TRACE(testing::Message() << "edges " << c.edges << " at " << c.position);
        EXPECT_EQ(EdgeRects(MainPanel, PANEL_GRAPHBarMaster), c.expected);
        EXPECT_EQ(EdgeRects(MainPanel, PANEL_GRAPHBarSlave), c.expected);
        EXPECT_EQ(EdgeRects(TsdPanel, TSDPANEL_GRAPHBarMaster), c.expected);
        EXPECT_EQ(EdgeRects(TsdPanel, TSDPANEL_GRAPHBarSlave), c.expected);
        // The plot count equals the rectangle count, so the graph holds no other plots and the
        // earlier cases' plots have not piled up.
        EXPECT_EQ(Plots(MainPanel, PANEL_GRAPHBarMaster).size(), c.expected.size());
        // The x axis must be manually scaled to 0..pixel count; Axis itself fails unless the mode
        // is VAL_MANUAL.
        EXPECT_EQ(Axis(MainPanel, PANEL_GRAPHBarMaster, VAL_XAXIS), (Point{0, 1.0 * c.pixels}));
        EXPECT_EQ(Axis(TsdPanel, TSDPANEL_GRAPHBarSlave, VAL_XAXIS), (Point{0, 1.0 * c.pixels}));
    }
}

// Cursor 1 sits at y 0.75 and at the pixel position clamped to 1..pixel count. From the table: 0
// becomes 1, 5000 and 2049 on 2048 pixels become 2048, and 65535 on a one-pixel line becomes 1. A
// pixel count of 0 behaves like 1, so both positions clamp to 1.
TEST_F(DrawTest, CursorOneSitsAtTheEdgeClampedToTheLine) {
    struct Case {
        std::uint16_t pixels, masterPix, slavePix, masterPos, slavePos;
    } cases[] = {
        {2048, 0, 700, 1, 700},   {2048, 5000, 2048, 2048, 2048},
        {2048, 1, 2049, 1, 2048}, {1, 0, 65535, 1, 1},
        {0, 0, 3, 1, 1}, // no pixel count reported: a line of one pixel
    };
    para0.EvalMode = NoWindow;
    for (const Case &c : cases) {
        Sensor.PixelCount = c.pixels;
        rec.MAPIX = c.masterPix;
        rec.SLPIX = c.slavePix;
        PlotVideoBarGraph();
        SCOPED_TRACE(testing::Message() << "pixels " << c.pixels << " at " << c.masterPix);
        // These globals are checked right after the main-panel draw, before the touch-screen graph
        // is drawn.
        EXPECT_EQ(MasterCursorPos, c.masterPos);
        EXPECT_EQ(SlaveCursorPos, c.slavePos);
        EXPECT_EQ(Cursor(MainPanel, PANEL_GRAPHBarMaster, 1), (Point{1.0 * c.masterPos, 0.75}));
        EXPECT_EQ(Cursor(MainPanel, PANEL_GRAPHBarSlave, 1), (Point{1.0 * c.slavePos, 0.75}));
        // The touch-screen graphs must take the same clamped positions as the main panel's.
        PlotTSD_VIDEOBarGraph();
        EXPECT_EQ(Cursor(TsdPanel, TSDPANEL_GRAPHBarMaster, 1), (Point{1.0 * c.masterPos, 0.75}));
        EXPECT_EQ(Cursor(TsdPanel, TSDPANEL_GRAPHBarSlave, 1), (Point{1.0 * c.slavePos, 0.75}));
    }
}

// Drawing five times must still leave exactly three plots, so each redraw replaces the earlier
// plots rather than adding to them. The tolerance window is drawn last, after the red and grey
// edge rectangles, and it ends at TolWindowTop.
TEST_F(DrawTest, RedrawReplacesThePlotsAndPutsTheWindowOnTop) {
    Sensor.PixelCount = 1024;
    para0.EvalMode = 1; // MASTER
    para0.HardwareMode = 0;
    rec.MAE = 2;
    rec.MAPIX = 300;
    rec.MAWPIX = 200;
    for (int i = 0; i < 5; ++i)
        PlotVideoBarGraph();
    const std::vector<TkPlotData> plots = Plots(MainPanel, PANEL_GRAPHBarMaster);
    // ASSERT rather than EXPECT, because the checks below index plots[0..2].
    ASSERT_EQ(plots.size(), 3u);
    EXPECT_EQ(plots[0].color, Red);
    EXPECT_EQ(plots[1].color, Grey);
    EXPECT_EQ(plots[2].color, TolWindowColour);
    EXPECT_EQ(plots[2].y2, TolWindowTop);
}

// Pixel fields appear unchanged as integers, and µm fields appear divided by 1000 as mm: VAL 50250
// shows 50.25, MA -1 shows -0.001, SL 123456 shows 123.456, and the tolerances 1500 and 700 show
// 1.5 and 0.7. The threshold sliders follow their mode: PARA1 with mode 0 shows VideoThdFix 30,
// and PARA2 with mode 1 shows VideoThdAuto 85.
TEST_F(DrawTest, MainPanelDisplaysShowTheRecordInMillimetresAndPixels) {
    para0.umSetpoint = 50000;
    para0.umUpperTolerance = 1500;
    para0.umLowerTolerance = 700;
    para0.HardwareMode = 0;
    ParameterSet.PARA1 = {.VideoThdFix = 30, .VideoThdAuto = 80, .VideoThdMode = 0};
    ParameterSet.PARA2 = {.VideoThdFix = 35, .VideoThdAuto = 85, .VideoThdMode = 1};
    // Called after the setpoint and tolerances are set and before drawing.
    UpdateToleranceLimits(para0.EvalMode);
    // The whole record is assigned, so the fields not named here are reset as well.
    rec = {.MA = -1,
           .SL = 123456,
           .VAL = 50250,
           .VALMAX = 51000,
           .VALMIN = 49000,
           .MAPIX = 11,
           .SLPIX = 22,
           .VALPIX = 33};
    PlotVideoBarGraph();
    EXPECT_EQ(IntValue(MainPanel, PANEL_NDISPpixMaster), 11);
    EXPECT_EQ(IntValue(MainPanel, PANEL_NDISPpixSlave), 22);
    EXPECT_EQ(IntValue(MainPanel, PANEL_NDISPpixValue), 33);
    EXPECT_DOUBLE_EQ(Value(MainPanel, PANEL_NDISPmmValue), 50.25);
    EXPECT_DOUBLE_EQ(Value(MainPanel, PANEL_NDISPmmMaster), -0.001);
    EXPECT_DOUBLE_EQ(Value(MainPanel, PANEL_NDISPmmSlave), 123.456);
    EXPECT_DOUBLE_EQ(Value(MainPanel, PANEL_NDISPmmUpperTol), 1.5);
    EXPECT_DOUBLE_EQ(Value(MainPanel, PANEL_NDISPmmLowerTol), 0.7);
    EXPECT_DOUBLE_EQ(Value(MainPanel, PANEL_NDISPmmMax), 51.0);
    EXPECT_DOUBLE_EQ(Value(MainPanel, PANEL_NDISPmmMin), 49.0);
    EXPECT_EQ(IntValue(Para1Panel, PARA1PANEL_SLIDEVideoTHD_A), 30); // static threshold
    EXPECT_EQ(IntValue(Para2Panel, PARA2PANEL_SLIDEVideoTHD_B), 85); // dynamic threshold
}

// With setpoint 50000 and both tolerances 1000, the limits are 49000 and 51000, and both are
// inclusive (49000 and 51000 are green, 48999 is red). Analog-output mode 1 shows and judges
// VALMAX, and mode 2 shows and judges VALMIN. For example, mode 1 with VALMAX 51001 gives red,
// while mode 2 with VALMIN 49500 gives green even though VAL is 60000. Mode 3 shows VAL.
TEST_F(DrawTest, ValueDisplaysShowTheAnalogOutputValueInItsToleranceColour) {
    struct Case {
        std::uint16_t analogOut;
        std::int32_t val, valMax, valMin;
        std::int32_t shown; // shown and judged, and left in VAL
        int colour;
    } cases[] = {
        {0, 49000, 60000, 40000, 49000, Green}, // equal to the lower limit: in tolerance
        {0, 48999, 60000, 40000, 48999, Red},
        {0, 51000, 60000, 40000, 51000, Green}, // equal to the upper limit
        {1, 50000, 51001, 40000, 51001, Red},   // VAL-MAX judged
        {2, 50000, 60000, 48000, 48000, Red},   // VAL-MIN judged
        {2, 60000, 60000, 49500, 49500, Green},
        {3, 50500, 60000, 40000, 50500, Green}, // other modes show VAL
    };
    para0.HardwareMode = 0;
    para0.umSetpoint = 50000;
    para0.umUpperTolerance = para0.umLowerTolerance = 1000;
    UpdateToleranceLimits(para0.EvalMode);
    for (const Case &c : cases) {
        para0.AnalogOutMode = c.analogOut;
        rec.VAL = c.val;
        rec.VALMAX = c.valMax;
        rec.VALMIN = c.valMin;
        PlotVideoBarGraph();
        SCOPED_TRACE(testing::Message() << "mode " << c.analogOut << " VAL " << c.val);
        EXPECT_DOUBLE_EQ(Value(MainPanel, PANEL_NDISPmmValue), c.shown / 1000.0);
        // The drawing writes the chosen value back into rec.VAL, so later readers of the record
        // see it.
        EXPECT_EQ(rec.VAL, c.shown);
        // The mm display and the pixel display of the value both take the tolerance colour.
        EXPECT_EQ(Attr(MainPanel, PANEL_NDISPmmValue, ATTR_TEXT_BGCOLOR), c.colour);
        EXPECT_EQ(Attr(MainPanel, PANEL_NDISPpixValue, ATTR_TEXT_BGCOLOR), c.colour);
    }
}

// The touch-screen member fills the displays of the view in front only; the tolerance colours
// go to every value display, the lamps to the Num or the Graph view.
TEST_F(DrawTest, TouchScreenFillsTheViewInFrontAndColoursEveryValueDisplay) {
    // Num turns the Num toggle on, Recorder turns the Recorder toggle on, and Graph leaves both
    // toggles off.
    enum View { Num, Recorder, Graph };
    para0.HardwareMode = 0;
    para0.umSetpoint = 40000;
    para0.umUpperTolerance = 300;
    para0.umLowerTolerance = 200;
    para0.AnalogOutMode = 1;
    ParameterSet.PARA1.VideoThdFix = 41;
    ParameterSet.PARA2.VideoThdFix = 42;
    UpdateToleranceLimits(para0.EvalMode);
    const double marker = -7.0; // what a display not written keeps
    // Each pass writes the marker into every display again, so a value written in one view cannot
    // carry over into the next pass's checks.
    for (View view : {Num, Recorder, Graph}) {
        for (auto [panel, control] : std::initializer_list<std::pair<int, int>>{
                 {TsdNumPanel, TSDNUMPANEL_NDISPmmValue},
                 {TsdNumPanel, TSDNUMPANEL_NDISPmmSetpoint},
                 {TsdRecorderPanel, TSDRECORDERPANEL_NDISPmmValue},
                 {TsdValuePanel, TSDVALUEPANEL_NDISPmmValue},
                 {TsdGraphPanel, TSDGRAPHPANEL_NDISPmmTolPlus},
                 {OffsetPanel, OFFSETPANEL_NUMOffsetMaster},
                 {MainPanel, PANEL_NDISPmmValue}})
            SetCtrlVal(panel, control, marker);
        // Both sliders are set to 3, a value the drawing never writes here, so a write of 41 would
        // show.
        SetCtrlVal(Para1Panel, PARA1PANEL_SLIDEVideoTHD_A, 3);
        SetCtrlVal(TsdPara1Panel, TSDPARA1PANEL_SLIDEVideoTHD_A, 3);
        SetCtrlVal(TsdPanel, TSDPANEL_TTOGG_Num, view == Num);
        SetCtrlVal(TsdPanel, TSDPANEL_TTOGG_Recorder, view == Recorder);
        // VALMAX 40400 lies above the upper limit of 40300 (setpoint 40000 + 300). With
        // analog-output mode 1 it replaces VAL, turns every value display red and lights the above
        // lamp in every view.
        rec = {.MA = 12345,
               .SL = 23456,
               .VAL = 39000,
               .VALMAX = 40400,
               .VALMIN = 39500,
               .MAPIX = 100,
               .SLPIX = 200,
               .VALPIX = 300};
        PlotTSD_VIDEOBarGraph();
        SCOPED_TRACE(testing::Message() << "view " << view);

        EXPECT_EQ(rec.VAL, 40400); // VAL-MAX replaces VAL, above the limit
        EXPECT_DOUBLE_EQ(Value(TsdNumPanel, TSDNUMPANEL_NDISPmmValue), view == Num ? 40.4 : marker);
        EXPECT_DOUBLE_EQ(Value(TsdNumPanel, TSDNUMPANEL_NDISPmmSetpoint),
                         view == Num ? 40.0 : marker);
        EXPECT_DOUBLE_EQ(Value(TsdRecorderPanel, TSDRECORDERPANEL_NDISPmmValue),
                         view == Recorder ? 40.4 : marker);
        EXPECT_DOUBLE_EQ(Value(TsdValuePanel, TSDVALUEPANEL_NDISPmmValue),
                         view == Graph ? 40.4 : marker);
        // The tolerances as set, not the limits.
        EXPECT_DOUBLE_EQ(Value(TsdGraphPanel, TSDGRAPHPANEL_NDISPmmTolPlus),
                         view == Graph ? 0.3 : marker);
        // The MA value 12345 µm appears as 12.345 mm, and only in the Graph view.
        EXPECT_DOUBLE_EQ(Value(OffsetPanel, OFFSETPANEL_NUMOffsetMaster),
                         view == Graph ? 12.345 : marker);
        EXPECT_EQ(IntValue(TsdPara1Panel, TSDPARA1PANEL_SLIDEVideoTHD_A), view == Graph ? 41 : 3);
        // The main panel is not touched.
        EXPECT_DOUBLE_EQ(Value(MainPanel, PANEL_NDISPmmValue), marker);
        EXPECT_EQ(IntValue(Para1Panel, PARA1PANEL_SLIDEVideoTHD_A), 3);

        // The colours are applied whatever the view, including to displays the view leaves
        // unwritten.
        for (auto [panel, control] : std::initializer_list<std::pair<int, int>>{
                 {TsdValuePanel, TSDVALUEPANEL_NDISPmmValue},
                 {TsdValuePanel, TSDVALUEPANEL_NDISPpixValue},
                 {TsdNumPanel, TSDNUMPANEL_NDISPmmValue},
                 {TsdRecorderPanel, TSDRECORDERPANEL_NDISPmmValue}})
            EXPECT_EQ(Attr(panel, control, ATTR_TEXT_BGCOLOR), Red) << control;
        // The Recorder view also drives the Graph panel's lamps.
        const int lampPanel = view == Num ? TsdNumPanel : TsdGraphPanel;
        const int above = view == Num ? TSDNUMPANEL_LEDTolAbove : TSDGRAPHPANEL_LEDTolAbove;
        EXPECT_EQ(IntValue(lampPanel, above), 1);
    }
}

// With the Num toggle off, and the Recorder toggle off from SetUp, the Graph view is in front.
// PARA2 has mode 1, so its slider shows VideoThdAuto 66. The record values appear in mm (12345 as
// 12.345) and in pixels.
TEST_F(DrawTest, TouchScreenGraphStripAndGraphViewDisplays) {
    SetCtrlVal(TsdPanel, TSDPANEL_TTOGG_Num, 0);
    para0.umSetpoint = 40000;
    para0.umUpperTolerance = 300;
    para0.umLowerTolerance = 200;
    ParameterSet.PARA2.VideoThdMode = 1;
    ParameterSet.PARA2.VideoThdAuto = 66;
    rec = {.MA = 12345,
           .SL = 23456,
           .VAL = 39000,
           .VALMAX = 40400,
           .VALMIN = 39500,
           .MAPIX = 100,
           .SLPIX = 200,
           .VALPIX = 300};
    PlotTSD_VIDEOBarGraph();
    EXPECT_DOUBLE_EQ(Value(TsdValuePanel, TSDVALUEPANEL_NDISPmmMaster), 12.345);
    EXPECT_DOUBLE_EQ(Value(TsdValuePanel, TSDVALUEPANEL_NDISPmmSlave), 23.456);
    EXPECT_DOUBLE_EQ(Value(TsdValuePanel, TSDVALUEPANEL_NDISPmmValue), 39.0);
    EXPECT_EQ(IntValue(TsdValuePanel, TSDVALUEPANEL_NDISPpixMaster), 100);
    EXPECT_EQ(IntValue(TsdValuePanel, TSDVALUEPANEL_NDISPpixSlave), 200);
    EXPECT_EQ(IntValue(TsdValuePanel, TSDVALUEPANEL_NDISPpixValue), 300);
    EXPECT_DOUBLE_EQ(Value(OffsetPanel, OFFSETPANEL_NUMOffsetSlave), 23.456);
    EXPECT_DOUBLE_EQ(Value(TsdGraphPanel, TSDGRAPHPANEL_NDISPmmSetpoint), 40.0);
    EXPECT_DOUBLE_EQ(Value(TsdGraphPanel, TSDGRAPHPANEL_NDISPmmTolMinus), 0.2);
    EXPECT_DOUBLE_EQ(Value(TsdGraphPanel, TSDGRAPHPANEL_NDISPmmMax), 40.4);
    EXPECT_DOUBLE_EQ(Value(TsdGraphPanel, TSDGRAPHPANEL_NDISPmmMin), 39.5);
    EXPECT_EQ(IntValue(TsdPara2Panel, TSDPARA2PANEL_SLIDEVideoTHD_B), 66);
}

// SetUp leaves the Num toggle on, so the Num view is filled. Its tolerance displays show 0.3 and
// 0.2, the tolerances themselves.
TEST_F(DrawTest, TouchScreenNumViewDisplays) {
    para0.umSetpoint = 40000;
    para0.umUpperTolerance = 300;
    para0.umLowerTolerance = 200;
    rec = {.MA = 12345, .SL = 23456, .VAL = 39000, .VALMAX = 40400, .VALMIN = 39500};
    PlotTSD_VIDEOBarGraph();
    EXPECT_DOUBLE_EQ(Value(TsdNumPanel, TSDNUMPANEL_NDISPmmValue), 39.0);
    EXPECT_DOUBLE_EQ(Value(TsdNumPanel, TSDNUMPANEL_NDISPmmSetpoint), 40.0);
    EXPECT_DOUBLE_EQ(Value(TsdNumPanel, TSDNUMPANEL_NDISPmmTolPlus), 0.3);
    EXPECT_DOUBLE_EQ(Value(TsdNumPanel, TSDNUMPANEL_NDISPmmTolMinus), 0.2);
    EXPECT_DOUBLE_EQ(Value(TsdNumPanel, TSDNUMPANEL_NDISPmmMax), 40.4);
    EXPECT_DOUBLE_EQ(Value(TsdNumPanel, TSDNUMPANEL_NDISPmmMin), 39.5);
    EXPECT_DOUBLE_EQ(Value(TsdNumPanel, TSDNUMPANEL_NDISPmmMaster), 12.345);
    EXPECT_DOUBLE_EQ(Value(TsdNumPanel, TSDNUMPANEL_NDISPmmSlave), 23.456);
}

// The limits are 49000 and 51000, both counted as in tolerance: 51000 lights "in", 51001 lights
// "above", and 48999 lights "below". Exactly one lamp is on each time. Each case is run in the Num
// view and then in the Graph view.
TEST_F(DrawTest, TouchScreenLampsShowAboveInOrBelow) {
    struct Case {
        std::int32_t val;
        int above, in, below;
    } cases[] = {{50000, 0, 1, 0}, {51000, 0, 1, 0}, {51001, 1, 0, 0}, {48999, 0, 0, 1}};
    para0.HardwareMode = 0;
    para0.umSetpoint = 50000;
    para0.umUpperTolerance = 1000;
    para0.umLowerTolerance = 1000;
    UpdateToleranceLimits(para0.EvalMode);
    for (int numView : {1, 0}) {
        SetCtrlVal(TsdPanel, TSDPANEL_TTOGG_Num, numView);
        const int panel = numView ? TsdNumPanel : TsdGraphPanel;
        const int above = numView ? TSDNUMPANEL_LEDTolAbove : TSDGRAPHPANEL_LEDTolAbove;
        const int in = numView ? TSDNUMPANEL_LEDTolIn : TSDGRAPHPANEL_LEDTolIn;
        const int below = numView ? TSDNUMPANEL_LEDTolBelow : TSDGRAPHPANEL_LEDTolBelow;
        for (const Case &c : cases) {
            rec.VAL = c.val;
            PlotTSD_VIDEOBarGraph();
            SCOPED_TRACE(testing::Message() << "num view " << numView << " VAL " << c.val);
            EXPECT_EQ(IntValue(panel, above), c.above);
            EXPECT_EQ(IntValue(panel, in), c.in);
            EXPECT_EQ(IntValue(panel, below), c.below);
        }
    }
}

// Unidentified or broken sensors can report ranges of 0 µm. The pixel scale is then unknown:
// nothing may divide by zero, and every plot must stay a finite figure on the line.
TEST_F(DrawTest, RangesOfZeroDrawNoGarbage) {
    // Both calibration ranges are zero, so no µm-to-pixel scale exists.
    Sensor.Calib[SENSOR_MASTER].Range = 0;
    Sensor.Calib[SENSOR_SLAVE].Range = 0;
    Sensor.PixelCount = 1024;
    rec = {.VAL = 123, .VALPIX = 1024, .MAE = 1, .SLE = 1, .HWTOL = 1000};
    // There are 2 hardware modes × 2 zoom states × 5 eval modes, giving 20 combinations, each
    // drawn on both the history chart and the bar graphs.
    for (std::uint16_t hardware : {0, 1})
        for (int zoom : {0, 1})
            for (std::uint16_t mode = 0; mode <= 4; ++mode) {
                para0.HardwareMode = hardware;
                para0.EvalMode = mode;
                SetCtrlVal(MainPanel, PANEL_TOGGBTNZoom, zoom);
                // With both ranges zero, EvalRange must come out 0 in every mode. The ASSERT stops
                // the loop if it does not.
                ApplyEvalRange(mode);
                ASSERT_EQ(EvalRange, 0);
                PlotHistoryChart();
                PlotVideoBarGraph();
                SCOPED_TRACE(testing::Message()
                             << "hardware " << hardware << " zoom " << zoom << " mode " << mode);
                for (int graph : {PANEL_GRAPHBarMaster, PANEL_GRAPHBarSlave})
                    for (const Rect &band : Bands(MainPanel, graph)) {
                        // Tolerances set in µm have no pixel scale: the window collapses onto
                        // its target. The electronics' tolerance is a share of the line and
                        // keeps its width (HWTOL 1000 of 2048 on 1024 pixels: 500 each side).
                        EXPECT_LE(std::abs(band.x2 - band.x1), hardware == 0 ? 1.0 : 1000.0)
                            << band;
                        EXPECT_GE(std::min(band.x1, band.x2), 0.0) << band;
                        EXPECT_LE(std::max(band.x1, band.x2), 1024.0) << band;
                    }
                // The history y axis must be finite and strictly increasing. Unzoomed it must
                // equal ChartMin..ChartMax, with a span of zero widened to one.
                const Point y = Axis(MainPanel, PANEL_CHARTHistory, VAL_LEFT_YAXIS);
                EXPECT_TRUE(std::isfinite(y.x) && std::isfinite(y.y));
                EXPECT_LT(y.x, y.y);
                if (zoom == 0) {
                    EXPECT_EQ(y, (Point{1.0 * ChartMin, std::max(1.0 * ChartMax, ChartMin + 1.0)}));
                }
                // No NaN or infinity may enter the shared history.
                for (double v : HistoryBuffer)
                    ASSERT_TRUE(std::isfinite(v));
            }
}

} // namespace
