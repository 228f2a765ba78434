// The window of an opened recording on the real panels: what it shows, the part shown after a
// zoom and a pan of the chart, limits changed for the file, and the CSV export read back.
#include "drawfixture.h"

#include "csvexport.h"
#include "graphwidget.h"
#include "internal.h"
#include "measurement.h"
#include "recordingview.h"

#include <QApplication>
#include <QWheelEvent>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace drawtest;

namespace {

std::string g_answer; // the path the file popup "chooses"
int chooseAnswer(const char *, const char *, const char *, const char *, int, std::string *path) {
    *path = g_answer;
    return std::filesystem::exists(g_answer) ? VAL_EXISTING_FILE_SELECTED : VAL_NEW_FILE_SELECTED;
}
int sayYes(const char *, const char *) {
    return 1;
}

std::string text(int panel, int control) {
    std::string s;
    GetCtrlVal(panel, control, &s);
    return s;
}

class RecordingViewTest : public DrawTest {
  protected:
    std::string dir;
    void SetUp() override {
        DrawTest::SetUp();
        char tmpl[] = "/tmp/hx-view-XXXXXX";
        dir = mkdtemp(tmpl);
        SetFileSelectPopupHook(chooseAnswer);
        SetConfirmPopupHook(sayYes);
        SetCtrlIndex(StatsViewPanel, STATSVIEWPANEL_RINGViewScope, 0);
    }
    void TearDown() override {
        CloseRecordingView();
        SetFileSelectPopupHook(nullptr);
        SetConfirmPopupHook(nullptr);
        std::filesystem::remove_all(dir);
    }

    // 1000 rows, VAL 50000 + (i mod 11) - 5 µm, timed at 0.1 s from 12-17-2026 10:00:00.
    std::string writeRecording() {
        std::string bytes =
            "Date:\t12-17-2026\r\nTime:\t10:00:00\r\nTime-Increment[s]:\t0.100000\r\n"
            "Setpoint-Value [\xB5m]:\t50000\r\nSlope-MA [\xB5m/pix]:\t1.0\r\n"
            "Slope-SL [\xB5m/pix]:\t1.0\r\nRange-Master [\xB5m]:\t10000\r\n"
            "Range-Slave [\xB5m]:\t10000\r\nMA[\xB5m]\tSL[\xB5m]\tVAL[\xB5m]\tMA-E\t"
            "SL-E\tMA-PIX\tSL-PIX\tVAL-PIX\r\n";
        for (int i = 0; i < 1000; ++i)
            bytes += std::to_string(4000 + i) + "\t6000\t" + std::to_string(50000 + i % 11 - 5) +
                     "\t1\t1\t100\t200\t300\r\n";
        const std::string path = dir + "/series.dat";
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

TEST_F(RecordingViewTest, ShowsFiguresWithLimitsOfTheToleranceWindowAroundTheFileSetpoint) {
    // The window now: +3 / -4 µm around another setpoint, from the parameters, as no chart
    // has computed the limits yet.
    para0.HardwareMode = 0;
    para0.umSetpoint = 20000;
    para0.umUpperTolerance = 3;
    para0.umLowerTolerance = 4;
    Setpoint = UpperLimit = LowerLimit = 0;
    ASSERT_EQ(OpenRecordingView(writeRecording()), 0);
    EXPECT_EQ(text(StatsViewPanel, STATSVIEWPANEL_TEXTViewN), "1000");
    // Values 49995..50005, 91 of each (10 get one more): mean over 1000 rows computed here.
    double sum = 0;
    int above = 0, below = 0;
    for (int i = 0; i < 1000; ++i) {
        const int v = 50000 + i % 11 - 5;
        sum += v;
        above += v > 50003;
        below += v < 49996;
    }
    char mean[32];
    std::snprintf(mean, sizeof mean, "%.4f", sum / 1000 / 1000.0);
    EXPECT_EQ(text(StatsViewPanel, STATSVIEWPANEL_TEXTViewMean), mean);
    char share[32];
    std::snprintf(share, sizeof share, "%.2f", above / 10.0);
    EXPECT_EQ(text(StatsViewPanel, STATSVIEWPANEL_TEXTViewOutAbove), share);
    std::snprintf(share, sizeof share, "%.2f", below / 10.0);
    EXPECT_EQ(text(StatsViewPanel, STATSVIEWPANEL_TEXTViewOutBelow), share);
    EXPECT_DOUBLE_EQ(Value(StatsViewPanel, STATSVIEWPANEL_NUMViewUpper), 50.003);
    EXPECT_DOUBLE_EQ(Value(StatsViewPanel, STATSVIEWPANEL_NUMViewLower), 49.996);
    EXPECT_FALSE(text(StatsViewPanel, STATSVIEWPANEL_TEXTViewCpk).empty());
    // The labels are the displays' accessible names.
    EXPECT_EQ(tkControlWidget(StatsViewPanel, STATSVIEWPANEL_TEXTViewCpk)->accessibleName(), "CPK");
    EXPECT_EQ(tkControlWidget(StatsViewPanel, STATSVIEWPANEL_TEXTViewOutBelow)->accessibleName(),
              "OUT-");

    // A lower limit on the setpoint is no limit: CP and CPK go empty, OUT- to 0.
    SetCtrlVal(StatsViewPanel, STATSVIEWPANEL_NUMViewLower, 50.0);
    CC_NUMViewLimit(StatsViewPanel, STATSVIEWPANEL_NUMViewLower, EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(text(StatsViewPanel, STATSVIEWPANEL_TEXTViewCp), "");
    EXPECT_EQ(text(StatsViewPanel, STATSVIEWPANEL_TEXTViewCpk), "");
    EXPECT_EQ(text(StatsViewPanel, STATSVIEWPANEL_TEXTViewOutBelow), "0.00");
}

TEST_F(RecordingViewTest, ZoomAndPanChangeThePartShownAndItsFigures) {
    ASSERT_EQ(OpenRecordingView(writeRecording()), 0);
    auto *chart =
        qobject_cast<TkGraph *>(tkControlWidget(StatsViewPanel, STATSVIEWPANEL_GRAPHViewChart));
    ASSERT_NE(chart, nullptr);
    chart->resize(590, 330);
    SetCtrlIndex(StatsViewPanel, STATSVIEWPANEL_RINGViewScope, 1);
    std::size_t first = 0, count = 0;
    ShownRowRange(&first, &count);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(count, 1000u);

    // Three wheel notches in over the middle of the plot area: about half the rows remain.
    const QPointF at(chart->plotArea().center());
    QWheelEvent wheel(at, chart->mapToGlobal(at), QPoint(), QPoint(0, 360), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(chart, &wheel);
    QApplication::processEvents(); // the graph's view event reaches the window
    ShownRowRange(&first, &count);
    EXPECT_GT(first, 100u);
    EXPECT_NEAR(double(count), 1000 * 0.512, 30);
    EXPECT_EQ(text(StatsViewPanel, STATSVIEWPANEL_TEXTViewN), std::to_string(count));

    ASSERT_TRUE(chart->panXBy(-40)); // data to the left: later rows
    QApplication::processEvents();
    std::size_t first2 = 0, count2 = 0;
    ShownRowRange(&first2, &count2);
    EXPECT_GT(first2, first);
    EXPECT_EQ(text(StatsViewPanel, STATSVIEWPANEL_TEXTViewN), std::to_string(count2));

    ASSERT_TRUE(chart->showAllX());
    QApplication::processEvents();
    EXPECT_EQ(text(StatsViewPanel, STATSVIEWPANEL_TEXTViewN), "1000");
}

TEST_F(RecordingViewTest, CsvExportReadsBackAndBrokenFilesSayWhy) {
    ASSERT_EQ(OpenRecordingView(writeRecording()), 0);
    g_answer = dir + "/series.csv";
    CC_BTNViewExportCsv(StatsViewPanel, STATSVIEWPANEL_BTNViewExportCsv, EVENT_COMMIT, nullptr, 0,
                        0);
    std::ifstream in(g_answer, std::ios::binary);
    std::string header, row1, row1000, line;
    std::getline(in, header);
    std::getline(in, row1);
    int rows = 1;
    while (std::getline(in, line))
        row1000 = line, ++rows;
    EXPECT_EQ(rows, 1000);
    EXPECT_EQ(row1, "1,2026-12-17T10:00:00.000,0.000,4000,6000,49995,1,1,100,200,300\r");
    EXPECT_EQ(row1000, "1000,2026-12-17T10:01:39.900,99.900,4999,6000,50004,1,1,100,200,300\r");
    EXPECT_NE(text(StatsViewPanel, STATSVIEWPANEL_TEXTViewProblem).find("CSV written"),
              std::string::npos);

    g_answer = dir + "/series.png";
    CC_BTNViewExportPng(StatsViewPanel, STATSVIEWPANEL_BTNViewExportPng, EVENT_COMMIT, nullptr, 0,
                        0);
    EXPECT_TRUE(std::filesystem::file_size(g_answer) > 1000);

    // A torn recording: the rows before the problem are shown with the line that stopped it.
    const std::string torn = dir + "/torn.dat";
    std::ifstream src(dir + "/series.dat", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(src)), {});
    std::ofstream(torn, std::ios::binary) << bytes.substr(0, bytes.size() - 5);
    EXPECT_EQ(OpenRecordingView(torn), 1);
    EXPECT_EQ(text(StatsViewPanel, STATSVIEWPANEL_TEXTViewN), "999");
    EXPECT_EQ(text(StatsViewPanel, STATSVIEWPANEL_TEXTViewProblem).rfind("line 1009: ", 0), 0u);
}

} // namespace
