// The settings file: what start-up takes from it and the exact text a close writes.
#include "shellfixture.h"

#include "com232.h"
#include "connect.h"
#include "settings.h"

#include <QGuiApplication>
#include <QScreen>

#include <sys/stat.h>

using namespace shelltest;

namespace {

// Sets the port to 7, the baud index to 4 and the zoom to 1, then compares the whole file. Lines
// end in CR LF, and each section ends with a blank line. "Panel width" carries two spaces so that
// its "=" lines up with "Panel height". The 777 by 534 written here is the same resource size that
// the geometry tests below expect.
TEST_F(ShellTest, SettingsAreWrittenByteExactWithBothSections) {
    mapPortToNothing();
    start();
    SetCtrlVal(ConnectPanel, CONNECTPANEL_NUMrs232comport, 7);
    SetCtrlVal(ConnectPanel, CONNECTPANEL_DROPBaudRate, 4);
    ZoomState = 1;
    WriteAppSettings(AppSettingsPath());
    // The test sets no position, so the one the panel actually has is read back and spliced into
    // the expected text.
    const int x = PanelInt(MainPanel, ATTR_PANEL_LEFT), y = PanelInt(MainPanel, ATTR_PANEL_TOP);
    std::string text;
    // ReadWholeFile gives 0 when the file was read.
    ASSERT_EQ(ReadWholeFile(settingsPath, &text), 0);
    EXPECT_EQ(text, "[CONNECTION]\r\nCOM Port = 7\r\nBAUDRATE = 4\r\n\r\n"
                    "[APPLICATION]\r\nPanel max = 0\r\nPanel touchscreen = 0\r\n"
                    "Zoom button-state = 1\r\nPanel pos. x = " +
                        std::to_string(x) + "\r\nPanel pos. y = " + std::to_string(y) +
                        "\r\nPanel width  = 777\r\nPanel height = 534\r\n\r\n");
}

// One settings text and the port, baud index, touch-screen mode and zoom that start-up must end
// with. The case named NoFile still writes a file, an empty one, and it ends at the same values 1,
// 1, 0, 0 that refused entries fall back to.
struct ReadCase {
    const char *name;
    const char *file;
    int comPort, baudIndex, tsdMode, zoom;
};

// Each ReadCase runs as its own test, named by the lambda passed to INSTANTIATE_TEST_SUITE_P.
class SettingsReadTest : public ShellTest, public ::testing::WithParamInterface<ReadCase> {};

// Besides the globals, the test checks that the touch-screen connect and graph panels show the
// values read, so reading the settings also reaches those controls.
TEST_P(SettingsReadTest, EntriesInRangeAreTakenOthersKeepTheStartValues) {
    const ReadCase &c = GetParam();
    mapPortToNothing();
    writeSettings(c.file);
    start();
    EXPECT_EQ(ComPort, c.comPort);
    EXPECT_EQ(BaudIndex, c.baudIndex);
    EXPECT_EQ(TsdMode, c.tsdMode);
    EXPECT_EQ(ZoomState, c.zoom);
    int shownPort = 0, shownBaud = 0, zoomToggle = 0;
    GetCtrlVal(TsdConnectPanel, TSDCONNECTPANEL_NUMrs232comport, &shownPort);
    GetCtrlVal(TsdConnectPanel, TSDCONNECTPANEL_DROPBaudRate, &shownBaud);
    GetCtrlVal(TsdGraphPanel, TSDGRAPHPANEL_TOGGBTNZoom, &zoomToggle);
    EXPECT_EQ(shownPort, c.comPort);
    EXPECT_EQ(shownBaud, c.baudIndex);
    EXPECT_EQ(zoomToggle, c.zoom);
}

// Traced: a port of 256 or 0 is refused, while 1 is taken, and a baud index of 5 is refused, while
// 2 and 3 are taken. So each refused entry leaves its start value. The section and key names match
// whatever their case and spacing, and a touch-screen or zoom value other than 1 ends at 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsReadTest,
    ::testing::Values(
        ReadCase{"NoFile", "", 1, 1, 0, 0},
        ReadCase{"AllTaken",
                 "[CONNECTION]\r\nCOM Port = 1\r\nBAUDRATE = 3\r\n\r\n[APPLICATION]\r\n"
                 "Panel touchscreen = 0\r\nZoom button-state = 1\r\n\r\n",
                 1, 3, 0, 1},
        ReadCase{"OutOfRangeIgnored", "[CONNECTION]\r\nCOM Port = 256\r\nBAUDRATE = 5\r\n\r\n", 1,
                 1, 0, 0},
        ReadCase{"PortZeroIgnored", "[CONNECTION]\r\nCOM Port = 0\r\n\r\n", 1, 1, 0, 0},
        ReadCase{"CaseAndBlanksIgnored",
                 "[ connection ]\r\n  baudrate   =  2 \r\n[Application]\r\nZOOM BUTTON-STATE=1\r\n",
                 1, 2, 0, 1},
        ReadCase{"OtherValuesMeanOff",
                 "[APPLICATION]\r\nPanel touchscreen = 2\r\nZoom button-state = 7\r\n\r\n", 1, 1, 0,
                 0}),
    [](const ::testing::TestParamInfo<ReadCase> &info) { return info.param.name; });

// With "Panel max = 0", the stored place and size are taken as they stand. 790 by 550 is above the
// resource size of 777 by 534, so neither is raised.
TEST_F(ShellTest, GeometryIsAppliedOnlyWithPanelMaxAndOnlyWhereAScreenShowsIt) {
    mapPortToNothing();
    writeSettings("[APPLICATION]\r\nPanel max = 0\r\nPanel pos. x = 40\r\nPanel pos. y = 30\r\n"
                  "Panel width  = 790\r\nPanel height = 550\r\n\r\n");
    start();
    EXPECT_EQ(PanelInt(MainPanel, ATTR_PANEL_LEFT), 40);
    EXPECT_EQ(PanelInt(MainPanel, ATTR_PANEL_TOP), 30);
    EXPECT_EQ(PanelInt(MainPanel, ATTR_PANEL_WIDTH), 790);
    EXPECT_EQ(PanelInt(MainPanel, ATTR_PANEL_HEIGHT), 550);
}

// The window never gets smaller than the panel's resource size, where every control fits.
TEST_F(ShellTest, StoredSizeBelowTheResourceSizeGivesTheResourceSize) {
    mapPortToNothing();
    writeSettings("[APPLICATION]\r\nPanel max = 0\r\nPanel pos. x = 40\r\nPanel pos. y = 30\r\n"
                  "Panel width  = 700\r\nPanel height = 500\r\n\r\n");
    start();
    // Each stored value below the resource size is raised on its own: 700 becomes 777 and 500
    // becomes 534.
    EXPECT_EQ(PanelInt(MainPanel, ATTR_PANEL_WIDTH), 777);
    EXPECT_EQ(PanelInt(MainPanel, ATTR_PANEL_HEIGHT), 534);
}

// A stored size beyond the screen (the program writes back whatever the window had) is cut to
// the largest screen; a huge one would make the panel allocate gigabytes for its drawing.
struct SizeCase {
    // The width and height are kept as text so that any number can be written into the file, even
    // one at the edge of an int.
    const char *name;
    const char *width;
    const char *height;
};

class StoredSizeTest : public ShellTest, public ::testing::WithParamInterface<SizeCase> {};

// Position 0,0 keeps the place on the screen. The result is compared with the primary screen's
// available area, which is the largest area only when there is a single screen.
TEST_P(StoredSizeTest, IsCutToTheLargestScreen) {
    mapPortToNothing();
    writeSettings(std::string("[APPLICATION]\r\nPanel max = 0\r\nPanel pos. x = 0\r\n"
                              "Panel pos. y = 0\r\nPanel width  = ") +
                  GetParam().width + "\r\nPanel height = " + GetParam().height + "\r\n\r\n");
    start();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(PanelInt(MainPanel, ATTR_PANEL_WIDTH), screen.width());
    EXPECT_EQ(PanelInt(MainPanel, ATTR_PANEL_HEIGHT), screen.height());
}

// 5000 lies just beyond a usual screen, 32767 is the largest 16-bit signed value and 2147483647 is
// the largest 32-bit int. All three must end at the screen size.
INSTANTIATE_TEST_SUITE_P(Sizes, StoredSizeTest,
                         ::testing::Values(SizeCase{"JustBeyond", "5000", "5000"},
                                           SizeCase{"Short", "32767", "32767"},
                                           SizeCase{"Int", "2147483647", "2147483647"}),
                         [](const ::testing::TestParamInfo<SizeCase> &info) {
                             return info.param.name;
                         });

// Without a "Panel max" entry, the stored x of 40 is not used and the width stays at 777.
TEST_F(ShellTest, PositionWithoutPanelMaxIsNotApplied) {
    mapPortToNothing();
    writeSettings("[APPLICATION]\r\nPanel pos. x = 40\r\nPanel pos. y = 30\r\n\r\n");
    start();
    EXPECT_NE(PanelInt(MainPanel, ATTR_PANEL_LEFT), 40);
    EXPECT_EQ(PanelInt(MainPanel, ATTR_PANEL_WIDTH), 777);
}

// "Panel max = 1" wins over the stored position: the window is maximised.
TEST_F(ShellTest, PanelMaxOneMaximisesAndIgnoresThePosition) {
    mapPortToNothing();
    writeSettings(
        "[APPLICATION]\r\nPanel max = 1\r\nPanel pos. x = 40\r\nPanel pos. y = 30\r\n\r\n");
    start();
    EXPECT_EQ(PanelInt(MainPanel, ATTR_WINDOW_ZOOM), VAL_MAXIMIZE);
}

// x 5000 and y -3000 lie off every screen, so the stored 900 by 600 is dropped as well, although
// it would pass alone. The size falls back to 777 by 534.
TEST_F(ShellTest, PlaceOnAScreenThatIsGoneFallsBackToTheResourceGeometry) {
    mapPortToNothing();
    writeSettings(
        "[APPLICATION]\r\nPanel max = 0\r\nPanel pos. x = 5000\r\nPanel pos. y = -3000\r\n"
        "Panel width  = 900\r\nPanel height = 600\r\n\r\n");
    start();
    EXPECT_NE(PanelInt(MainPanel, ATTR_PANEL_LEFT), 5000);
    EXPECT_EQ(PanelInt(MainPanel, ATTR_PANEL_WIDTH), 777);
    EXPECT_EQ(PanelInt(MainPanel, ATTR_PANEL_HEIGHT), 534);
}

// A FIFO in place of the settings file would block the open until a writer came: start-up
// goes on with the start values, and the write at the close leaves the FIFO as it is.
TEST_F(ShellTest, SettingsThatAreNoRegularFileAreSkippedWithoutWaiting) {
    mapPortToNothing();
    // A FIFO is created at the settings path before start-up, so that start() would hang if the
    // read blocked on it.
    ASSERT_EQ(mkfifo(settingsPath.c_str(), 0600), 0);
    start();
    EXPECT_EQ(ComPort, 1);
    // Nor is it replaced at the close: nothing but a regular file is ever replaced.
    WriteAppSettings(settingsPath);
    // lstat looks at the entry at the path itself, so the check proves that the FIFO is still the
    // very thing stored there.
    struct stat st {};
    ASSERT_EQ(lstat(settingsPath.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

} // namespace
