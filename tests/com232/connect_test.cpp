// Opening the port and the CONNECT popups, driven through the real widgets against the
// simulated electronics.
#include "connectfixture.h"

#include <QLabel>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace connecttest {
namespace {

using hxsim::Fault;
using hxsim::FaultKind;

// The text beside a popup's port number that names the device the number opens.
bool PopupShowsDevice(int panel, int portControl, const std::string &device) {
    // The popup is taken to be the parent widget of the port number control, and every QLabel
    // under it is compared by whole text, so a label with a suffix matches only when the suffix is
    // passed too, as in "/dev/ttyHX-seven: not present".
    QWidget *popup = tkControlWidget(panel, portControl)->parentWidget();
    for (const QLabel *label : popup->findChildren<QLabel *>())
        if (label->text().toStdString() == device) return true;
    return false;
}

// Used wherever the test may run as a user who cannot open the terminal. The speed is then not
// checked at all, so the test neither fails nor proves the rate.
void ExpectTerminalSpeed(const std::string &path, speed_t expected) {
    const speed_t speed = TerminalSpeed(path);
    // 0: the terminal cannot be looked at here.
    if (speed != 0) {
        EXPECT_EQ(speed, expected);
    }
}

// Indices 0 to 4 give the five rates in order; 5, 7 and -1 all fall back to 19200, the rate of
// index 1. For example, index 3 is expected to give 57600.
TEST(ConnectRules, BaudRatesAndPortErrorTexts) {
    const std::pair<int, long> rates[] = {{0, 9600},   {1, 19200}, {2, 38400}, {3, 57600},
                                          {4, 115200}, {5, 19200}, {7, 19200}, {-1, 19200}};
    for (auto [index, rate] : rates)
        EXPECT_EQ(BaudRateOfIndex(index), rate) << "index " << index;

    // Each code is checked against its exact text. -5 and -100 share "RS-232 error!", so that text
    // alone does not tell which of the two codes was returned.
    const std::pair<int, const char *> texts[] = {
        {-1, "Unknown system error"},
        {-2, "Invalid port number"},
        {-3, "Port is not open"},
        {-4, "Unknown I/0 error"},
        {-5, "RS-232 error!"},
        {-6, "No serial port found"},
        {-7, "Cannot open port - in use by another program!"},
        {-13, "Invalid parameter"},
        {-20, "Cannot open port - permission denied!"},
        {-21, "Cannot open port - not a serial device!"},
        {-99, "Timeout"},
        {-100, "RS-232 error!"},
    };
    for (auto [code, text] : texts)
        EXPECT_STREQ(ComErrorMessage(code), text) << "code " << code;
}

// Permission denied names the group whose members may open the device; busy and not-a-port
// have their own texts on every status line.
TEST_F(ConnectTest, PortsThatDoNotOpenSayWhy) {
    hxsim::SensorSim &sim = StartSim();
    SetComPortDevice(kPort, sim.slavePath());

    // A second port number is opened on the same terminal from within this process. The open under
    // kPort then fails with the generic in-use text, which names no program.
    ASSERT_EQ(OpenComConfig(kPort + 1, sim.slavePath().c_str(), 19200, 0, 8, 1, 4096, 4096), 0);
    EXPECT_EQ(OpenSensorPort(kPort, 1), COM_ERR_CANNOT_OPEN);
    ExpectOnAllStatusLines("Cannot open port - in use by another program!");
    // Frees the terminal so the next case finds it unheld again.
    CloseCom(kPort + 1);

    // Held by another program (a child of this test, locked as a terminal program locks it).
    int ready[2];
    // The pipe makes the parent wait until the child actually holds the lock; otherwise
    // OpenSensorPort could run before flock and succeed.
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        const int fd = open(sim.slavePath().c_str(), O_RDWR | O_NOCTTY);
        // The child writes its byte only after both the open and the exclusive lock succeed, then
        // sleeps until it is killed.
        if (fd >= 0 && flock(fd, LOCK_EX) == 0 && write(ready[1], "r", 1) == 1) pause();
        _exit(1);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    std::string self;
    // The child is a fork of this process, so it runs under the same command name, which is the
    // name the in-use text is expected to carry.
    std::ifstream("/proc/self/comm") >> self;
    EXPECT_EQ(OpenSensorPort(kPort, 1), COM_ERR_CANNOT_OPEN);
    ExpectOnAllStatusLines(("Cannot open port - in use by " + self + "!").c_str());
    // Killing and reaping the child closes its descriptor, which releases the lock before the
    // later cases reuse the terminal.
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    close(ready[0]);
    close(ready[1]);

    // /tmp exists but is a directory, so the open fails as not a serial device rather than as an
    // absent port.
    SetComPortDevice(kPort, "/tmp");
    EXPECT_EQ(OpenSensorPort(kPort, 1), COM_ERR_NOT_SERIAL);
    ExpectOnAllStatusLines("Cannot open port - not a serial device!");

    // Serial devices belong to group dialout on Debian; the terminal is given to it as well
    // (only a user who may do that can check the text).
    SetComPortDevice(kPort, sim.slavePath());
    const group *dialout = getgrnam("dialout");
    // static_cast<uid_t>(-1) tells chown to keep the owner and change only the group. Giving a
    // file to another group needs ownership or privilege, so the test is skipped where that fails.
    if (!dialout || chown(sim.slavePath().c_str(), static_cast<uid_t>(-1), dialout->gr_gid) != 0)
        GTEST_SKIP() << "the terminal cannot be given to group dialout here";
    EXPECT_EQ(ComOpenErrorText(kPort, COM_ERR_ACCESS_DENIED),
              "Cannot open port - permission denied: join group dialout and log in again!");
}

TEST_F(ConnectTest, OpenSensorPortOpensAtTheRateOfItsIndexAndNamesTheDevice) {
    struct Case {
        std::uint16_t index;
        speed_t speed;
        int sensorIndex; // a sensor at the same rate, so that it understands the echo
    };
    // Remembers the sensor from the last pass, whose terminal the popups should name after the
    // loop.
    const hxsim::SensorSim *last = nullptr;
    // Index 7 is out of range and falls back to 19200, so its sensor runs at index 1. Each pass
    // starts a fresh sensor, maps kPort to it and reopens the port.
    for (const Case &c : {Case{0, B9600, 0}, Case{4, B115200, 4}, Case{7, B19200, 1}}) {
        const auto [index, speed, sensorIndex] = c;
        SCOPED_TRACE(index);
        hxsim::Options options;
        options.baudIndex = sensorIndex;
        hxsim::SensorSim &sim = StartSim(options);
        last = &sim;
        EXPECT_EQ(OpenSensorPort(kPort, index), 0);
        ExpectOnAllStatusLines("RS232-Init successful!");
        ExpectTerminalSpeed(sim.slavePath(), speed);
        EXPECT_EQ(EchoCheck(kPort), 1); // the receive notification is installed
    }
    // After the loop, both front panels are expected to show kPort as the shown port number.
    EXPECT_EQ(CtrlInt(MainPanel, PANEL_NUMComPortShown), kPort);
    EXPECT_EQ(CtrlInt(TsdPanel, TSDPANEL_NUMComPortShown), kPort);
    EXPECT_TRUE(PopupShowsDevice(ConnectPanel, CONNECTPANEL_NUMrs232comport, last->slavePath()));
    EXPECT_TRUE(
        PopupShowsDevice(TsdConnectPanel, TSDCONNECTPANEL_NUMrs232comport, last->slavePath()));
}

TEST_F(ConnectTest, AnAbsentPortIsReportedEverywhereAndLeavesAcceptDimmed) {
    // The path does not exist, so the open reports no port found rather than a failed open.
    SetComPortDevice(kPort, "/nonexistent/ttyHX");
    EXPECT_EQ(OpenSensorPort(kPort, 1), COM_ERR_NO_PORT);
    ExpectOnAllStatusLines("No serial port found");

    // Both Accept buttons are undimmed first, so the test can see a failed TRY TO CONNECT dim them
    // again on both popups.
    SetCtrlAttribute(TsdConnectPanel, TSDCONNECTPANEL_CBTNAcceptComSetting, ATTR_DIMMED, 0);
    Click(MainPanel, PANEL_TOGGBTNConnect);
    SetCtrlAttribute(ConnectPanel, CONNECTPANEL_CBTNAcceptComSetting, ATTR_DIMMED, 0);
    Click(ConnectPanel, CONNECTPANEL_CBTNTryToConnect);
    ExpectOnAllStatusLines("No serial port found");
    EXPECT_EQ(CtrlAttr(ConnectPanel, CONNECTPANEL_CBTNAcceptComSetting, ATTR_DIMMED), 1);
    EXPECT_EQ(CtrlAttr(TsdConnectPanel, TSDCONNECTPANEL_CBTNAcceptComSetting, ATTR_DIMMED), 1);
}

TEST_F(ConnectTest, TheConnectToggleOpensThePopupOnlyWhenSwitchedOn) {
    // The popup is set to values that differ from the fixture's kPort and index 1. The switch-on
    // is then expected to copy these into SavedComPort and SavedBaudIndex.
    SetCtrlVal(ConnectPanel, CONNECTPANEL_NUMrs232comport, kOtherPort);
    SetCtrlVal(ConnectPanel, CONNECTPANEL_DROPBaudRate, 3);
    SetCtrlAttribute(ConnectPanel, CONNECTPANEL_CBTNAcceptComSetting, ATTR_DIMMED, 0);
    SetCtrlAttribute(ConnectPanel, CONNECTPANEL_CBTNDiscardComSetting, ATTR_DIMMED, 1);
    StopFlag = 0;

    Click(MainPanel, PANEL_TOGGBTNConnect);
    EXPECT_EQ(StopFlag, 1);
    EXPECT_EQ(CtrlInt(MainPanel, PANEL_TOGGBTNConnect), 1);
    EXPECT_EQ(PanelVisible(ConnectPanel), 1);
    EXPECT_EQ(CtrlAttr(ConnectPanel, CONNECTPANEL_CBTNAcceptComSetting, ATTR_DIMMED), 1);
    EXPECT_EQ(CtrlAttr(ConnectPanel, CONNECTPANEL_CBTNDiscardComSetting, ATTR_DIMMED), 0);
    EXPECT_EQ(SavedComPort, kOtherPort);
    EXPECT_EQ(SavedBaudIndex, 3);

    // Pressed while on, it stays on and opens nothing.
    HidePanel(ConnectPanel);
    // 9 is a marker. Because it survives the second click, that click is shown to take no new
    // snapshot.
    SavedComPort = 9;
    Click(MainPanel, PANEL_TOGGBTNConnect);
    EXPECT_EQ(CtrlInt(MainPanel, PANEL_TOGGBTNConnect), 1);
    EXPECT_EQ(PanelVisible(ConnectPanel), 0);
    EXPECT_EQ(SavedComPort, 9);
}

TEST_F(ConnectTest, TryToConnectEnablesAcceptAndAcceptClosesThePopups) {
    StartSim();
    ASSERT_EQ(OpenSensorPort(kPort, 1), 0);
    // The command buttons are dimmed here, so Accept is shown to undim Run and Get.
    SetCommandButtonsDimmed(1);
    Click(MainPanel, PANEL_TOGGBTNConnect);
    // The TSD toggle and popup are switched on by hand, so Accept's closing of both sides can be
    // checked.
    SetCtrlVal(TsdPanel, TSDPANEL_TTOGG_Connect, 1);
    DisplayPanel(TsdConnectPanel);
    // A background other than the expected 0xF0F0F0 is set, so a successful attempt is seen to
    // restore it.
    SetCtrlAttribute(TsdPanel, TSDPANEL_TSDTEXTStatus, ATTR_TEXT_BGCOLOR, 0xFF0000);

    Click(ConnectPanel, CONNECTPANEL_CBTNTryToConnect);
    EXPECT_EQ(CtrlAttr(ConnectPanel, CONNECTPANEL_CBTNAcceptComSetting, ATTR_DIMMED), 0);
    EXPECT_EQ(CtrlAttr(TsdConnectPanel, TSDCONNECTPANEL_CBTNAcceptComSetting, ATTR_DIMMED), 0);
    EXPECT_EQ(CtrlAttr(TsdPanel, TSDPANEL_TSDTEXTStatus, ATTR_TEXT_BGCOLOR), 0xF0F0F0);
    ExpectOnAllStatusLines(Sensor.FirmwareText);
    EXPECT_EQ(Sensor.SensorFamily, 1);

    Click(ConnectPanel, CONNECTPANEL_CBTNAcceptComSetting);
    EXPECT_EQ(PanelVisible(ConnectPanel), 0);
    EXPECT_EQ(PanelVisible(TsdConnectPanel), 0);
    EXPECT_EQ(CtrlInt(MainPanel, PANEL_TOGGBTNConnect), 0);
    EXPECT_EQ(CtrlInt(TsdPanel, TSDPANEL_TTOGG_Connect), 0);
    EXPECT_EQ(CtrlAttr(MainPanel, PANEL_BTNRun, ATTR_DIMMED), 0);
    EXPECT_EQ(CtrlAttr(TsdPanel, TSDPANEL_BTNGet, ATTR_DIMMED), 0);
    EXPECT_EQ(ComPort, kPort);
    EXPECT_EQ(SavedComPort, kPort);
}

// DISCARD after a TRY TO CONNECT on another port goes back to the port that was open before,
// whether or not the other port had a sensor behind it.
TEST_F(ConnectTest, DiscardReopensTheRememberedPort) {
    // Both cases run in one test, and TearDown is called at the end of each pass. That closes both
    // ports and stops the sensors before the next pass starts them again.
    for (bool otherAnswers : {true, false}) {
        SCOPED_TRACE(otherAnswers ? "other sensor answers" : "nothing behind the other port");
        hxsim::SensorSim &first = StartSim();
        hxsim::Options atRate2;
        atRate2.baudIndex = 2; // the rate the attempt below uses
        hxsim::SensorSim &other = StartSim(atRate2, kOtherPort);
        // With the other sensor never answering, the attempt fails and Accept must stay dimmed.
        if (!otherAnswers) other.injectFault(Fault{FaultKind::NoAnswer, 0}, hxsim::Forever);
        ComPort = kPort;
        ASSERT_EQ(OpenSensorPort(kPort, 1), 0);
        ASSERT_EQ(ConnectSensor(kPort), 1);

        Click(MainPanel, PANEL_TOGGBTNConnect);
        SetCtrlVal(ConnectPanel, CONNECTPANEL_NUMrs232comport, kOtherPort);
        // The port control's callback is called directly with EVENT_COMMIT, as a user's commit
        // would run it, so the popup acts on the new number.
        CC_NUMrs232comport(ConnectPanel, CONNECTPANEL_NUMrs232comport, EVENT_COMMIT, nullptr, 0, 0);
        SetCtrlVal(ConnectPanel, CONNECTPANEL_DROPBaudRate, 2);
        Click(ConnectPanel, CONNECTPANEL_CBTNTryToConnect);
        // The attempt switches ComPort to the other port whether or not anything answers there;
        // DISCARD must undo that.
        ASSERT_EQ(ComPort, kOtherPort);
        EXPECT_EQ(CtrlAttr(ConnectPanel, CONNECTPANEL_CBTNAcceptComSetting, ATTR_DIMMED),
                  otherAnswers ? 0 : 1);

        // StopFlag is cleared so that DISCARD is seen to set it.
        StopFlag = 0;
        Click(ConnectPanel, CONNECTPANEL_CBTNDiscardComSetting);
        EXPECT_EQ(StopFlag, 1);
        EXPECT_EQ(ComPort, kPort);
        EXPECT_EQ(BaudIndex, 1);
        EXPECT_EQ(CtrlInt(ConnectPanel, CONNECTPANEL_NUMrs232comport), kPort);
        EXPECT_EQ(CtrlInt(ConnectPanel, CONNECTPANEL_DROPBaudRate), 1);
        EXPECT_EQ(CtrlInt(TsdConnectPanel, TSDCONNECTPANEL_NUMrs232comport), kPort);
        EXPECT_EQ(CtrlAttr(ConnectPanel, CONNECTPANEL_CBTNAcceptComSetting, ATTR_DIMMED), 1);
        EXPECT_EQ(PanelVisible(ConnectPanel), 0);
        EXPECT_EQ(CtrlInt(MainPanel, PANEL_TOGGBTNConnect), 0);

        EXPECT_LT(GetInQLen(kOtherPort), 0); // closed
        // Only the echo check's own request is counted afterwards. The single logged request shows
        // the line to the first sensor works again at index 1.
        first.clearRequests();
        EXPECT_EQ(EchoCheck(kPort), 1);
        EXPECT_EQ(first.requests().size(), 1u);
        TearDown();
    }
}

TEST_F(ConnectTest, DiscardWithoutAnAttemptLeavesTheLineAlone) {
    hxsim::SensorSim &sim = StartSim();
    ASSERT_EQ(OpenSensorPort(kPort, 1), 0);
    Click(MainPanel, PANEL_TOGGBTNConnect);
    // A marker text on the status line shows DISCARD reported no reopening, since no attempt was
    // made.
    SetCtrlVal(MainPanel, PANEL_TEXTStatus, "before");
    Click(ConnectPanel, CONNECTPANEL_CBTNDiscardComSetting);
    EXPECT_EQ(CtrlText(MainPanel, PANEL_TEXTStatus), "before"); // no reopening reported
    EXPECT_EQ(EchoCheck(kPort), 1);
    EXPECT_EQ(sim.requests().size(), 1u);
}

// Once the sensor acknowledged a new rate it no longer understands the old one: DISCARD keeps
// the line at the new rate.
TEST_F(ConnectTest, DiscardAfterAnAcknowledgedBaudChangeKeepsTheNewRate) {
    hxsim::SensorSim &sim = StartSim();
    ASSERT_EQ(OpenSensorPort(kPort, 1), 0);
    Click(MainPanel, PANEL_TOGGBTNConnect);
    SetCtrlVal(ConnectPanel, CONNECTPANEL_DROPBaudRate, 3);
    Click(ConnectPanel, CONNECTPANEL_CBTNChangeBaudRate);
    ExpectOnAllStatusLines("Baudrate-change OK!");
    // Polls for up to 200 × 0.01 s, about 2 s, for the sensor to switch to index 3 after its
    // acknowledgement.
    for (int i = 0; i < 200 && sim.baudIndex() != 3; ++i)
        Pump(0.01);
    ASSERT_EQ(sim.baudIndex(), 3);

    Click(ConnectPanel, CONNECTPANEL_CBTNDiscardComSetting);
    EXPECT_EQ(BaudIndex, 3);
    EXPECT_EQ(CtrlInt(ConnectPanel, CONNECTPANEL_DROPBaudRate), 3);
    // Compared directly rather than through ExpectTerminalSpeed, so a terminal that cannot be read
    // fails here instead of passing.
    EXPECT_EQ(TerminalSpeed(sim.slavePath()), B57600);
    sim.clearRequests();
    EXPECT_EQ(EchoCheck(kPort), 1);
    EXPECT_EQ(sim.requests().size(), 1u);
}

TEST_F(ConnectTest, BaudRateChangeSwitchesSensorAndPortOnlyOnAcknowledge) {
    struct Case {
        bool acknowledged;
        const char *status;
        int sensorIndex;
        speed_t speed;
    };
    const Case cases[] = {
        {true, "Baudrate-change OK!", 3, B57600},
        {false, "Timeout: changing RS-232-baudrate...", 1, B19200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        hxsim::SensorSim &sim = StartSim();
        // Leaves the command 190 request unanswered, so the change times out and the sensor stays
        // at index 1.
        if (!c.acknowledged) sim.injectFault(Fault{FaultKind::NoAnswer, 0}, 1, 190);
        ASSERT_EQ(OpenSensorPort(kPort, 1), 0);
        DisplayPanel(ConnectPanel);
        SetCtrlVal(ConnectPanel, CONNECTPANEL_DROPBaudRate, 3);
        SetCtrlAttribute(TsdConnectPanel, TSDCONNECTPANEL_CBTNTryToConnect, ATTR_DIMMED, 1);
        // A non-zero word is placed in the payload. The empty data block in the log then shows the
        // request did not carry it.
        FramePayload[4] = 0x1234; // the request carries zero data words

        Click(ConnectPanel, CONNECTPANEL_CBTNChangeBaudRate);

        ExpectOnAllStatusLines(c.status);
        EXPECT_EQ(sim.baudIndex(), c.sensorIndex);
        // BaudIndex is expected to be 3 in both cases, while the terminal speed follows only what
        // the sensor acknowledged.
        EXPECT_EQ(BaudIndex, 3);
        ExpectTerminalSpeed(sim.slavePath(), c.speed);
        EXPECT_EQ(CtrlAttr(TsdConnectPanel, TSDCONNECTPANEL_CBTNTryToConnect, ATTR_DIMMED),
                  c.acknowledged ? 0 : 1);
        const auto log = sim.requests();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].command, 190);
        EXPECT_EQ(log[0].argument, 3);
        EXPECT_EQ(log[0].data, hxsim::DataBlock{});
        EXPECT_EQ(EchoCheck(kPort), 1); // the line still works, at whichever rate it runs
        TearDown();
    }
}

TEST_F(ConnectTest, BothPopupsShowTheSamePortAndRateWhicheverIsInFront) {
    struct Side {
        int tsdMode;
        int *front, *other;
        int frontPort, otherPort, frontBaud, otherBaud;
    };
    // In each pass, tsdMode picks the popup in front; the port and rate set there must appear in
    // the other popup.
    const Side sides[] = {
        {0, &ConnectPanel, &TsdConnectPanel, CONNECTPANEL_NUMrs232comport,
         TSDCONNECTPANEL_NUMrs232comport, CONNECTPANEL_DROPBaudRate, TSDCONNECTPANEL_DROPBaudRate},
        {1, &TsdConnectPanel, &ConnectPanel, TSDCONNECTPANEL_NUMrs232comport,
         CONNECTPANEL_NUMrs232comport, TSDCONNECTPANEL_DROPBaudRate, CONNECTPANEL_DROPBaudRate},
    };
    // Port 7 is mapped to a path that does not exist, so the mirrored popup's label is expected
    // with ": not present" appended.
    SetComPortDevice(7, "/dev/ttyHX-seven");
    for (const Side &s : sides) {
        SCOPED_TRACE(s.tsdMode);
        TsdMode = s.tsdMode;
        SetCtrlVal(*s.front, s.frontPort, 7);
        CC_NUMrs232comport(*s.front, s.frontPort, EVENT_COMMIT, nullptr, 0, 0);
        EXPECT_EQ(CtrlInt(*s.other, s.otherPort), 7);
        EXPECT_TRUE(PopupShowsDevice(*s.other, s.otherPort, "/dev/ttyHX-seven: not present"));

        // 4 - tsdMode gives 4, then 3, so the second pass changes the rate instead of setting the
        // value it already has.
        SetCtrlVal(*s.front, s.frontBaud, 4 - s.tsdMode);
        CC_DROPBaudRate(*s.front, s.frontBaud, EVENT_VAL_CHANGED, nullptr, 0, 0);
        EXPECT_EQ(CtrlInt(*s.other, s.otherBaud), 4 - s.tsdMode);
        // The front port is put back to kPort, so the next pass starts from the fixture's state.
        SetCtrlVal(*s.front, s.frontPort, kPort);
    }
    // TearDown clears only kPort and kOtherPort, so the mapping for port 7 is removed here.
    SetComPortDevice(7, "");
}

TEST_F(ConnectTest, RightClicksToggleTheHelpTexts) {
    Click(MainPanel, PANEL_TOGGBTNConnect, Qt::RightButton);
    int top = 0, left = 0, height = 0, width = 0;
    GetCtrlBoundingRect(MainPanel, PANEL_TOGGBTNConnect, &top, &left, &height, &width);
    EXPECT_EQ(CtrlAttr(MainPanel, PANEL_TEXTHelp, ATTR_VISIBLE), 1);
    // The main help text is expected 10 pixels right of the button's right edge and 60 pixels
    // above its top.
    EXPECT_EQ(CtrlAttr(MainPanel, PANEL_TEXTHelp, ATTR_LEFT), left + width + 10);
    EXPECT_EQ(CtrlAttr(MainPanel, PANEL_TEXTHelp, ATTR_TOP), top - 60);
    // rfind with start position 0 is a starts-with test on the help text.
    EXPECT_EQ(CtrlText(MainPanel, PANEL_TEXTHelp).rfind("CONNECT-BUTTON:\nOpens a popup", 0), 0u);
    EXPECT_EQ(CtrlInt(MainPanel, PANEL_TOGGBTNConnect), 0); // a right click switches nothing

    DisplayPanel(ConnectPanel);
    // Accept is undimmed, so its right click is tested on an enabled button.
    SetCtrlAttribute(ConnectPanel, CONNECTPANEL_CBTNAcceptComSetting, ATTR_DIMMED, 0);
    struct Case {
        int button;
        int leftOffset;
        const char *start;
    };
    // Each popup button places the help at its own left offset (15, 10 or -200) and always 65
    // pixels above its top.
    const Case cases[] = {
        {CONNECTPANEL_CBTNTryToConnect, 15, "TRY TO CONNECT BUTTON:\nOutputs"},
        {CONNECTPANEL_CBTNAcceptComSetting, 10, "ACCEPT COM SETTINGS BUTTON:\nExit"},
        {CONNECTPANEL_CBTNDiscardComSetting, -200, "DISCARD BUTTON:\nExit"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start);
        GetCtrlBoundingRect(ConnectPanel, c.button, &top, &left, &height, &width);
        Click(ConnectPanel, c.button, Qt::RightButton);
        EXPECT_EQ(CtrlAttr(ConnectPanel, CONNECTPANEL_TEXTComHelp, ATTR_VISIBLE), 1);
        EXPECT_EQ(CtrlAttr(ConnectPanel, CONNECTPANEL_TEXTComHelp, ATTR_LEFT), left + c.leftOffset);
        EXPECT_EQ(CtrlAttr(ConnectPanel, CONNECTPANEL_TEXTComHelp, ATTR_TOP), top - 65);
        EXPECT_EQ(CtrlText(ConnectPanel, CONNECTPANEL_TEXTComHelp).rfind(c.start, 0), 0u);
        // A second right click on the same button is expected to hide the help again.
        Click(ConnectPanel, c.button, Qt::RightButton);
        EXPECT_EQ(CtrlAttr(ConnectPanel, CONNECTPANEL_TEXTComHelp, ATTR_VISIBLE), 0);
    }
    EXPECT_EQ(PanelVisible(ConnectPanel), 1); // help only, no action
}

} // namespace
} // namespace connecttest
