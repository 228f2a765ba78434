// While a flash write runs it holds the line: nothing else can use it or change what is
// written, a second WRITE starts nothing, STOP ends the table between two frames. And a
// write the page cannot stand behind (a table never loaded for the sensor, a record never
// read) is refused before anything is sent.
#include "calibfixture.h"

#include "acquisition.h"
#include "frontend.h"
#include "identify.h"
#include "modes.h"
#include "sensoridentity.h"
#include "startup.h"

#include <QTimer>

#include <functional>

namespace calibtest {
namespace {

using hxsim::Sensor;

struct HeldControl {
    int *panel;
    int control;
    const char *name;
};
const HeldControl kMustBeDimmed[] = {
    {&MainPanel, PANEL_BTNRun, "RUN"},
    {&MainPanel, PANEL_BTNVideo, "VIDEO"},
    {&MainPanel, PANEL_BTNSend, "SEND"},
    {&MainPanel, PANEL_BTNGet, "GET"},
    {&MainPanel, PANEL_ButtonTeach, "TEACH"},
    {&MainPanel, PANEL_ButtonReset, "RESET"},
    {&MainPanel, PANEL_TOGGBTNConnect, "CONNECT"},
    {&CalibPanel, CALIBPANEL_BTNReadCalibXF, "READ XF"},
    {&CalibPanel, CALIBPANEL_BTNWriteCalibXF, "WRITE XF"},
    {&CalibPanel, CALIBPANEL_PICBTNSelectCalibFile, "file button"},
    {&CalibPanel, CALIBPANEL_BINSWmasterslave, "sensor switch"},
    {&TsdPanel, TSDPANEL_BTNRun, "touch RUN"},
    {&TsdPanel, TSDPANEL_TTOGG_Connect, "touch CONNECT"},
    {&OffsetPanel, OFFSETPANEL_CBTNWriteOffset, "offset WRITE"},
    {&OffsetPanel, OFFSETPANEL_CBTNReadOffset, "offset READ"},
};

class XFHoldTest : public CalibTest {
  protected:
    void SetUp() override {
        CalibTest::SetUp();
        g_poll = nullptr;
    }
    // Edit mode on `side` with a table loaded from `name`: values k * 7 + 1.
    void prepare(SensorSide side) {
        startWithSensor();
        SetCalibEditMode(0);
        setSwitch(side);
        load("FIRST.dat", CalibText(2048));
        ASSERT_TRUE(LinTableLoaded(side));
        sim->clearRequests();
        g_status.clear();
    }
    void setSwitch(SensorSide side) {
        SetCtrlVal(CalibPanel, CALIBPANEL_BINSWmasterslave, side == SENSOR_MASTER ? 1 : 0);
        Fire(CC_BINSWmasterslave, CalibPanel, CALIBPANEL_BINSWmasterslave);
    }
    void load(const std::string &name, const std::string &text) {
        chooseFile(name, text);
        Fire(CC_PICBTNSelectCalibFile, CalibPanel, CALIBPANEL_PICBTNSelectCalibFile);
    }
    void write(int page1, int table) {
        SetCtrlVal(CalibPanel, CALIBPANEL_BINSWWritePage1, page1);
        SetCtrlVal(CalibPanel, CALIBPANEL_BINSWWriteLinTable, table);
        Fire(CC_BTNWriteCalibXF, CalibPanel, CALIBPANEL_BTNWriteCalibXF);
    }
    // Runs `act` once, from inside the write's waits, as soon as the sensor's log holds
    // `requests` requests.
    void whenReceived(std::size_t requests, std::function<void()> act) {
        g_poll = std::make_unique<QTimer>();
        g_poll->setInterval(0);
        QObject::connect(g_poll.get(), &QTimer::timeout, [this, requests, act] {
            if (sim->requests().size() < requests) return;
            g_poll->stop();
            act();
        });
        g_poll->start();
    }
    bool dimmed(const HeldControl &c) { return CtrlInt(*c.panel, c.control, ATTR_DIMMED) == 1; }
    void TearDown() override {
        g_poll.reset();
        CalibTest::TearDown();
    }
    std::unique_ptr<QTimer> g_poll;
};

TEST_F(XFHoldTest, DuringAWriteEverythingIsDimmedAndAFileOrASecondWriteChangesNothing) {
    prepare(SENSOR_MASTER);
    std::vector<std::string> undimmed;
    const std::string second = "SECOND.dat";
    whenReceived(40, [&] {
        for (const HeldControl &c : kMustBeDimmed)
            if (!dimmed(c)) undimmed.push_back(c.name);
        // What a click that got through anyway would do: load another file, write again.
        std::string text = CalibText(2048, 999, 5000);
        load(second, text);
        write(1, 1);
        Fire(CC_BTNReadCalibXF, CalibPanel, CALIBPANEL_BTNReadCalibXF);
        Fire(CC_CBTNWriteOffset, OffsetPanel, OFFSETPANEL_CBTNWriteOffset);
    });
    write(0, 1);

    EXPECT_TRUE(undimmed.empty()) << "not dimmed: " << ::testing::PrintToString(undimmed);
    const auto requests = sim->requests();
    ASSERT_EQ(requests.size(), 264u) << "one write: 8 erases and 256 frames, nothing else";
    for (int k = 0; k < LinTableWords; ++k)
        ASSERT_EQ(sim->flashWord(Sensor::Master, 0x1200 + k), k * 7 + 1) << k;
    EXPECT_EQ(lastText(STATUS_MAIN), "XF-master-write OK: PAGE9 ... 0x19FF");
    EXPECT_EQ(::Sensor.Calib[SENSOR_MASTER].CalWord1, 1056) << "the second file was not loaded";
    for (const HeldControl &c : kMustBeDimmed) {
        if (c.panel == &CalibPanel) {
            EXPECT_FALSE(dimmed(c)) << c.name << " back after the write";
        }
    }
    EXPECT_FALSE(dimmed({&MainPanel, PANEL_BTNRun, "RUN"}));
    EXPECT_EQ(StopFlag, 1);
    EXPECT_EQ(LineHeld(), 0);
}

TEST_F(XFHoldTest, StopEndsTheTableBetweenTwoFramesAndItsTextStays) {
    prepare(SENSOR_SLAVE);
    whenReceived(8 + 40, [] {
        CC_BTNStop(MainPanel, PANEL_BTNStop, EVENT_LEFT_CLICK, nullptr, 0, 0);
        CC_BTNStop(MainPanel, PANEL_BTNStop, EVENT_COMMIT, nullptr, 0, 0);
    });
    write(0, 1);

    const auto writes = requestsOf(102);
    ASSERT_GE(writes.size(), 33u);
    ASSERT_LT(writes.size(), 256u);
    // Every frame sent was answered and landed: the write ended between two frames.
    for (std::size_t i = 0; i < writes.size(); ++i)
        ASSERT_EQ(sim->flashWord(Sensor::Slave, static_cast<std::uint16_t>(0x1200 + 8 * i)),
                  8 * i * 7 + 1)
            << i;
    const std::string text = lastText(STATUS_MAIN);
    EXPECT_NE(text.find("incomplete"), std::string::npos) << text;
    EXPECT_EQ(text.rfind("XF-slave-write STOPPED before PAGE", 0), 0u) << text;
    EXPECT_EQ(StopFlag, 1);
    EXPECT_EQ(LineHeld(), 0);
    EXPECT_EQ(CtrlInt(CalibPanel, CALIBPANEL_BTNWriteCalibXF, ATTR_DIMMED), 0);
    EXPECT_EQ(CtrlInt(MainPanel, PANEL_BTNRun, ATTR_DIMMED), 0);

    // STOP afterwards, on an idle line, leaves the text of the unfinished table standing.
    Pump(0.05);
    CC_BTNStop(MainPanel, PANEL_BTNStop, EVENT_LEFT_CLICK, nullptr, 0, 0);
    CC_BTNStop(MainPanel, PANEL_BTNStop, EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(lastText(STATUS_MAIN), text);
}

TEST_F(XFHoldTest, StopAfterAFailedWriteLeavesTheFailureShown) {
    prepare(SENSOR_MASTER);
    sim->injectFault({hxsim::FaultKind::FlashFail, 0x1340}, 1, 182);
    write(0, 1);
    const std::string failed = lastText(STATUS_MAIN);
    ASSERT_EQ(failed.rfind("XF-master-write FAILED: PAGE3 ... 0x1340", 0), 0u) << failed;
    CC_BTNStop(MainPanel, PANEL_BTNStop, EVENT_LEFT_CLICK, nullptr, 0, 0);
    CC_BTNStop(MainPanel, PANEL_BTNStop, EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(lastText(STATUS_MAIN), failed);
}

TEST_F(XFHoldTest, ClosingTheWindowWaitsForTheFrameThenEndsAsStopDoes) {
    prepare(SENSOR_MASTER);
    whenReceived(8 + 20, [] { CC_PANEL(MainPanel, EVENT_CLOSE, nullptr, 0, 0); });
    write(0, 1);
    const auto writes = requestsOf(182);
    ASSERT_LT(writes.size(), 256u);
    for (std::size_t i = 0; i < writes.size(); ++i)
        ASSERT_EQ(sim->flashWord(Sensor::Master, static_cast<std::uint16_t>(0x1200 + 8 * i)),
                  8 * i * 7 + 1)
            << "frame " << i << " was answered before the write ended";
    EXPECT_NE(lastText(STATUS_MAIN).find("incomplete"), std::string::npos) << lastText(STATUS_MAIN);
}

TEST_F(XFHoldTest, ATableIsWrittenOnlyForTheSensorItWasLoadedFor) {
    startWithSensor();
    SetCalibEditMode(0);
    setSwitch(SENSOR_MASTER);
    write(0, 1);
    EXPECT_TRUE(sim->requests().empty()) << "nothing loaded yet";
    EXPECT_EQ(lastText(STATUS_MAIN),
              "XF-master-write refused: no calib.-file loaded for the MASTER!");

    const std::string path = chooseFile("MASTER.dat", CalibText(2048));
    Fire(CC_PICBTNSelectCalibFile, CalibPanel, CALIBPANEL_PICBTNSelectCalibFile);
    EXPECT_EQ(CtrlText(CalibPanel, CALIBPANEL_TBOXCalibFile), path);
    setSwitch(SENSOR_SLAVE);
    EXPECT_EQ(CtrlText(CalibPanel, CALIBPANEL_TBOXCalibFile), NoCalibFileText)
        << "the path box shows the chosen sensor's file";
    write(0, 1);
    EXPECT_TRUE(sim->requests().empty()) << "no zeros for the SLAVE";
    EXPECT_EQ(lastText(STATUS_MAIN),
              "XF-slave-write refused: no calib.-file loaded for the SLAVE!");
    setSwitch(SENSOR_MASTER);
    EXPECT_EQ(CtrlText(CalibPanel, CALIBPANEL_TBOXCalibFile), path);

    // A failed choice forgets the table: the box says so, and WRITE XF believes it.
    chooseFile("BAD.dat", "[HEADER]\nA\t1\nB\t2\nC\t10 000\nD\t4\nE\t1024\n[XFLASH]\n1\n");
    Fire(CC_PICBTNSelectCalibFile, CalibPanel, CALIBPANEL_PICBTNSelectCalibFile);
    const std::string refusal = lastText(STATUS_MAIN);
    EXPECT_NE(refusal.find("line 4"), std::string::npos) << refusal;
    EXPECT_EQ(CtrlText(CalibPanel, CALIBPANEL_TBOXCalibFile), NoCalibFileText);
    write(0, 1);
    EXPECT_TRUE(sim->requests().empty()) << "not the earlier file's table";

    // A later good load puts the refusal aside.
    g_status.clear();
    chooseFile("MASTER.dat", CalibText(2048));
    Fire(CC_PICBTNSelectCalibFile, CalibPanel, CALIBPANEL_PICBTNSelectCalibFile);
    EXPECT_EQ(lastText(STATUS_MAIN), "Calib.-file loaded for the MASTER!");
    write(0, 1);
    EXPECT_EQ(sim->requests().size(), 264u);
}

TEST_F(XFHoldTest, WhenTheRecordWriteFailsTheTextSaysTheTableWasNotWritten) {
    prepare(SENSOR_MASTER);
    sim->injectFault({hxsim::FaultKind::NoAnswer, 0}, 1, 23);
    write(1, 1);
    EXPECT_EQ(sim->requests().size(), 1u);
    EXPECT_EQ(lastText(STATUS_MAIN), "Timeout-RS-232... - table not written!");
}

// The connect-time read of a record failed: the program holds start-up values for it, and a
// page-1 write would replace the sensor's range, scale factor and reserved words with them.
TEST_F(XFHoldTest, PageOneIsWrittenOnlyAfterTheRecordWasReadSinceTheConnection) {
    startSimulator();
    sim->injectFault({hxsim::FaultKind::NoAnswer, 0}, 1, 24);
    start();
    SetStatusDisplay(RecordStatus);
    SetFileSelectPopupHook(AnswerFile);
    sim->clearRequests();
    const std::uint16_t flashBefore = sim->flashWord(Sensor::Master, 0x1100 + 14);

    Fire(CC_CBTNWriteOffset, OffsetPanel, OFFSETPANEL_CBTNWriteOffset);
    EXPECT_TRUE(requestsOf(23).empty());
    EXPECT_EQ(lastText(STATUS_MAIN), XFMasterRecordUnreadText);
    EXPECT_EQ(lastText(STATUS_TSD), XFMasterRecordUnreadText);
    SetCalibEditMode(0);
    setSwitch(SENSOR_MASTER);
    write(1, 0);
    EXPECT_TRUE(requestsOf(23).empty());
    EXPECT_EQ(sim->flashWord(Sensor::Master, 0x1100 + 14), flashBefore);

    // The SLAVE's record was read: its page may be written.
    setSwitch(SENSOR_SLAVE);
    write(1, 0);
    EXPECT_EQ(requestsOf(23).size(), 1u);

    // Once read, the MASTER's too.
    Fire(CC_BTNReadCalibXF, CalibPanel, CALIBPANEL_BTNReadCalibXF);
    setSwitch(SENSOR_MASTER);
    write(1, 0);
    ASSERT_EQ(requestsOf(23).size(), 2u);
    EXPECT_EQ(lastText(STATUS_MAIN), "XF-write-master OK: PAGE1 ...");
}

// As a technician meets it: the sensor at 19200 baud, the bytes paced as on a real line, the
// table started with a click on WRITE XF; clicks on RUN, READ XF and the file button while it
// runs find them dimmed and start nothing; a click on STOP ends the write with a text that says
// the table is incomplete.
TEST_F(XFHoldTest, ClicksDuringAWriteAt19200BaudStartNothingAndStopEndsIt) {
    hxsim::Options options = hxsim::optionsForFamily(1);
    options.baudIndex = 1; // 19200
    options.paced = true;
    startWithSensor(options);
    InstallStatusLines(); // the real status lines
    DisplayPanel(CalibPanel);
    SetCalibEditMode(0);
    setSwitch(SENSOR_MASTER);
    load("FIRST.dat", CalibText(2048));
    SetCtrlVal(CalibPanel, CALIBPANEL_BINSWWriteLinTable, 1);
    chooseFile("OTHER.dat", CalibText(2048, 777));
    sim->clearRequests();

    std::vector<std::string> clickable;
    whenReceived(8 + 10, [&] {
        const HeldControl tried[] = {{&MainPanel, PANEL_BTNRun, "RUN"},
                                     {&CalibPanel, CALIBPANEL_BTNReadCalibXF, "READ XF"},
                                     {&CalibPanel, CALIBPANEL_PICBTNSelectCalibFile, "file"},
                                     {&CalibPanel, CALIBPANEL_BTNWriteCalibXF, "WRITE XF"}};
        for (const HeldControl &c : tried) {
            if (widget(*c.panel, c.control)->isEnabled()) clickable.push_back(c.name);
            QTest::mouseClick(widget(*c.panel, c.control), Qt::LeftButton);
        }
        QTimer::singleShot(
            200, [this] { QTest::mouseClick(widget(MainPanel, PANEL_BTNStop), Qt::LeftButton); });
    });
    QTest::mouseClick(widget(CalibPanel, CALIBPANEL_BTNWriteCalibXF), Qt::LeftButton);
    Pump(0.1);

    EXPECT_TRUE(clickable.empty()) << ::testing::PrintToString(clickable);
    const auto requests = sim->requests();
    ASSERT_GT(requests.size(), 18u);
    ASSERT_LT(requests.size(), 264u) << "STOP ended the write";
    for (const hxsim::RequestRecord &r : requests)
        EXPECT_TRUE(r.command == 180 || r.command == 182) << "nothing else went out: " << r.command;
    EXPECT_EQ(::Sensor.Calib[SENSOR_MASTER].CalWord1, 1056) << "no file was loaded meanwhile";
    const std::string text = CtrlText(MainPanel, PANEL_TEXTStatus);
    EXPECT_NE(text.find("incomplete"), std::string::npos) << text;
    EXPECT_EQ(CtrlInt(MainPanel, PANEL_BTNRun, ATTR_DIMMED), 0);
    EXPECT_EQ(CtrlInt(CalibPanel, CALIBPANEL_BTNWriteCalibXF, ATTR_DIMMED), 0);
}

// The longest texts of the flash writes and the calibration files fit their status line
// whole: neither the text store nor the line cuts them.
TEST_F(XFHoldTest, TheLongTextsFitTheirStatusLines) {
    startWithSensor();
    InstallStatusLines();
    struct Case {
        int line;
        std::string text;
    };
    const Case cases[] = {
        {STATUS_MAIN, std::string("XF-master-write FAILED: PAGE9 ... 0x19F8 - stopped (") +
                          DeviceGoneText + ")"},
        {STATUS_MAIN,
         std::string("XF-master-erase STOPPED before PAGE9 ... 0x1900: ") + XFTableIncompleteText},
        {STATUS_MAIN, "XF-slave-write refused: no calib.-file loaded for the SLAVE!"},
        {STATUS_MAIN, XFSlaveRecordUnreadText},
        {STATUS_MAIN, std::string(DeviceGoneText) + " - table not written!"},
        {STATUS_MAIN, "Calib.-file not loaded: file of 99999999999 bytes, more than the 1048576 "
                      "bytes a calibration file may have"},
        {STATUS_MAIN, "Calib.-file not loaded: line 9999: value \"10 000 000\" is not one whole "
                      "number"},
        {STATUS_MAIN, "Calib.-file not loaded: line 99999: value count 4294967295 outside 0 to "
                      "65535"},
        {STATUS_TSD, XFMasterRecordUnreadText},
    };
    for (const Case &c : cases) {
        SetStatusText(c.text.c_str());
        EXPECT_EQ(std::string(StatusText), c.text) << "kept whole";
        ShowStatus(c.line, c.text.c_str());
        QWidget *label = c.line == STATUS_MAIN ? widget(MainPanel, PANEL_TEXTStatus)
                                               : widget(TsdPanel, TSDPANEL_TSDTEXTStatus);
        const int needed = label->fontMetrics().horizontalAdvance(QString::fromStdString(c.text));
        EXPECT_LE(needed, label->contentsRect().width()) << c.text;
    }
}

// Leaving edit mode works SEND and GET out from the link as it is then.
TEST_F(XFHoldTest, LeavingEditModeAfterTheLinkWasLostKeepsSendAndGetDimmed) {
    startWithSensor();
    ASSERT_EQ(CtrlInt(MainPanel, PANEL_BTNSend, ATTR_DIMMED), 0);
    SetCalibEditMode(0);
    SetCommandButtonsDimmed(1); // the link lost meanwhile
    SetCalibEditMode(1);
    EXPECT_EQ(CtrlInt(MainPanel, PANEL_BTNSend, ATTR_DIMMED), 1);
    EXPECT_EQ(CtrlInt(MainPanel, PANEL_BTNGet, ATTR_DIMMED), 1);
    SetCommandButtonsDimmed(0); // and found again
    SetCalibEditMode(0);
    SetCalibEditMode(1);
    EXPECT_EQ(CtrlInt(MainPanel, PANEL_BTNSend, ATTR_DIMMED), 0);
}

} // namespace
} // namespace calibtest
