// The main panel's recorder against the simulated sensor where a series can go wrong: samples
// the sensor sends faster than the old poll took them, samples spoilt on the line, a file
// deleted or replaced under the series, the commands and the close that would end it, and the
// file dialog's extension.
#include "recorderfixture.h"

#include <cstdio>

using namespace rectest;

namespace {

class RecorderSeriesTest : public RecorderTest {
  protected:
    // The program against a sensor that triggers itself every `periodMs` once its RS-232 mode
    // is set (0: only on fireTrigger), the recorder page in external-trigger mode.
    void startTriggered(int periodMs, int samples) {
        hxsim::Options options = hxsim::optionsForFamily(1);
        options.triggerPeriodMs = periodMs;
        startSimulator(options);
        start();
        sim->clearRequests();
        g_status.clear();
        SetStatusDisplay(RecordStatus);
        sim->holdMeasurement(HeldMeasurement());
        DisplayPanel(RecorderPanel);
        SetCtrlVal(RecorderPanel, RECORDERPANEL_NEDITRecTime, 1.0);
        SetCtrlVal(RecorderPanel, RECORDERPANEL_NEDITRecSamples, samples);
        SetCtrlVal(RecorderPanel, RECORDERPANEL_RINGRS232Mode, 1);
        chooseFile(home + "/series.dat", VAL_NEW_FILE_SELECTED, 0);
    }
    // The sensor's RS-232 mode in RAM: 1 starts its own trigger.
    void triggerOn(bool on) {
        hxsim::ParameterFrame words = sim->parameterFrame(hxsim::Memory::Ram, 1);
        words[9] = on ? 1 : 0;
        sim->setParameterFrame(hxsim::Memory::Ram, 1, words);
    }
    // The rows after the column line.
    static std::string RowsOf(const std::string &file) {
        const std::size_t columns = file.find("VAL-PIX\r\n");
        return columns == std::string::npos ? std::string() : file.substr(columns + 9);
    }
};

// Samples that stand in the queue together are all recorded, in order: the receive
// notification used to keep the first of them and drop the rest.
TEST_F(RecorderSeriesTest, ExternalTriggerTakesEverySampleOfABurst) {
    startTriggered(0, 20);
    int bursts = 0;
    QTimer trigger;
    trigger.setInterval(150);
    QObject::connect(&trigger, &QTimer::timeout, [&] {
        if (StopFlag != 0 || bursts == 4) return;
        ++bursts;
        for (int i = 0; i < 5; ++i)
            sim->fireTrigger();
    });
    trigger.start();
    after(4.0, [] {
        if (StopFlag == 0) click(RecorderPanel, RECORDERPANEL_PICBTNStopRecord);
    });
    record();
    trigger.stop();

    EXPECT_EQ(sim->counters().triggered, 20u);
    EXPECT_EQ(StopFlag, RECORDER_COMPLETED);
    EXPECT_EQ(Samples(), 20);
    EXPECT_EQ(RowsOf(ReadFile(home + "/series.dat")), Rows(20));
    EXPECT_EQ(CtrlText(MainPanel, PANEL_TEXTStatus), "Data-Recorder completed successfully!");
}

// The sensor triggered at 25 Hz: every sample it sent while the series ran is a row.
TEST_F(RecorderSeriesTest, ExternalTriggerAt25HzRecordsEverySample) {
    startTriggered(40, 1000);
    std::uint64_t sentBefore = 0, sentAtStop = 0;
    int rowsAtStop = 0;
    after(0.3, [&] {
        sentBefore = sim->counters().triggered;
        triggerOn(true);
    });
    after(2.3, [&] {
        triggerOn(false);
        sentAtStop = sim->counters().triggered;
    });
    after(2.6, [&] {
        rowsAtStop = Samples();
        click(RecorderPanel, RECORDERPANEL_PICBTNStopRecord);
    });
    record();

    const auto sent = static_cast<int>(sentAtStop - sentBefore);
    EXPECT_GE(sent, 40);
    EXPECT_EQ(rowsAtStop, sent);
    EXPECT_EQ(StopFlag, RECORDER_STOPPED);
    EXPECT_EQ(RowsOf(ReadFile(home + "/series.dat")), Rows(sent));
}

// A sample cut short on the line is not recorded and does not spoil the next one; the loss is
// counted on the status line and written at the end of the file.
TEST_F(RecorderSeriesTest, SpoiltSamplesAreCountedAndReported) {
    startTriggered(0, 4);
    sim->injectFault(hxsim::Fault{hxsim::FaultKind::Partial, 20}, 1, RecorderSampleRequest);
    sim->injectFault(hxsim::Fault{hxsim::FaultKind::Garbage, 50}, 1, RecorderSampleRequest);
    bool fired = false;
    QTimer trigger;
    trigger.setInterval(100);
    QObject::connect(&trigger, &QTimer::timeout, [&] {
        if (fired || StopFlag != 0) return;
        fired = true;
        for (int i = 0; i < 6; ++i)
            sim->fireTrigger();
    });
    trigger.start();
    after(4.0, [] {
        if (StopFlag == 0) click(RecorderPanel, RECORDERPANEL_PICBTNStopRecord);
    });
    record();
    trigger.stop();

    EXPECT_EQ(StopFlag, RECORDER_COMPLETED);
    // Every whole sample is a row. How many samples the spoilt bytes stood for can only be
    // estimated when they arrive glued to their neighbours (a loaded machine reads the burst
    // in one go): at least the two spoilt ones, never fewer, and the same count everywhere.
    const std::string rows = RowsOf(ReadFile(home + "/series.dat"));
    ASSERT_EQ(rows.substr(0, Rows(4).size()), Rows(4));
    const std::string note = rows.substr(Rows(4).size());
    ASSERT_TRUE(note == "Lost samples:\t2\r\n" || note == "Lost samples:\t3\r\n") << note;
    const std::string lost = note.substr(14, 1);
    EXPECT_EQ(CtrlText(MainPanel, PANEL_TEXTStatus),
              "Data-Recorder completed successfully!   Lost: " + lost);
    EXPECT_GT(shownAt(STATUS_MAIN, "Data-Recorder active!   Sample: 4   Lost: " + lost), 0.0);
}

struct GoneCase {
    const char *name;
    bool replace;
    const char *status;
    std::int32_t state;
};

// The file deleted or replaced while recording: the next row finds out, and the recording ends
// as a write error does, naming the cause; no headless file appears, the other file is left.
TEST_F(RecorderSeriesTest, FileDeletedOrReplacedEndsTheRecordingNamingTheCause) {
    const GoneCase cases[] = {
        {"deleted", false, "Data-Recorder error - the file was deleted!", RECORDER_FILE_GONE},
        {"replaced", true, "Data-Recorder error - the file was replaced by another file!",
         RECORDER_FILE_REPLACED},
    };
    startRecorder(0.1, 1000);
    const std::string path = home + "/series.dat";
    for (const GoneCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(path.c_str());
        whenSamples(2, [&] {
            ASSERT_EQ(std::remove(path.c_str()), 0);
            if (c.replace) WriteFile(path, "another series\r\n");
        });
        record();
        EXPECT_EQ(StopFlag, c.state);
        EXPECT_EQ(StatusBox(), "REC. ERROR-FILE!");
        EXPECT_EQ(BoxAttr(ATTR_TEXT_BGCOLOR), 0xFF0000);
        EXPECT_EQ(CtrlText(MainPanel, PANEL_TEXTStatus), c.status);
        if (c.replace)
            EXPECT_EQ(ReadFile(path), "another series\r\n");
        else
            EXPECT_FALSE(Exists(path));
        EXPECT_LE(Samples(), 3);
    }
}

// While a recording runs, the main panel's other users of the line are dimmed (they would end
// it), and come back as they were; closing the window asks first.
TEST_F(RecorderSeriesTest, CommandsThatWouldEndARecordingAreDimmedAndClosingAsks) {
    startRecorder(0.1, 1000);
    const int takers[] = {PANEL_ButtonReset,    PANEL_BTNSend,          PANEL_BTNGet,
                          PANEL_RBTRam,         PANEL_RBTEeprom,        PANEL_RBTFile,
                          PANEL_TOGGBTNConnect, PANEL_TOGGBTNtouchpanel};
    std::vector<int> dimmed;
    int closedOnNo = -1;
    int fileButtonDimmed = -1;
    whenSamples(2, [&] {
        for (int control : takers)
            dimmed.push_back(Dimmed(MainPanel, control));
        fileButtonDimmed = Dimmed(RecorderPanel, RECORDERPANEL_PICBTNrecfile);
        // GET by the keyboard would still reach a dimmed button's callback only by a click.
        click(MainPanel, PANEL_BTNGet);
        g_popups.confirmAnswer = 0;
        CC_PANEL(MainPanel, EVENT_CLOSE, nullptr, 0, 0);
        closedOnNo = StopFlag;
    });
    whenSamples(5, [&] {
        g_popups.confirmAnswer = 1;
        CC_PANEL(MainPanel, EVENT_CLOSE, nullptr, 0, 0);
    });
    record();

    EXPECT_EQ(dimmed, std::vector<int>(std::size(takers), 1));
    EXPECT_EQ(closedOnNo, 0) << "declined: the recording goes on";
    ASSERT_GE(g_popups.confirmCalls.size(), 2u);
    EXPECT_EQ(g_popups.confirmCalls.back(), "ATTENTION !|A recording is running - end it?");
    EXPECT_EQ(StopFlag, RECORDER_STOPPED);
    EXPECT_EQ(StatusBox(), "RECORDER STOPPED!");
    const std::string file = ReadFile(home + "/series.dat");
    EXPECT_EQ(file.substr(file.find("VAL-PIX\r\n") + 9), Rows(Samples()));
    EXPECT_GE(Samples(), 5);
    for (int control : takers)
        EXPECT_FALSE(Dimmed(MainPanel, control)) << control;
    EXPECT_EQ(fileButtonDimmed, 1) << "another file would leave the series without its file";
    EXPECT_FALSE(Dimmed(RecorderPanel, RECORDERPANEL_PICBTNrecfile));
    // No GET reached the sensor while recording.
    for (std::uint16_t c : commands())
        EXPECT_EQ(c, RecorderSampleRequest);
}

struct NameCase {
    const char *name;
    const char *typed;    // what the dialog returns
    bool existsBefore;    // the file with the extension exists
    const char *expected; // RecorderFilePath after
    std::size_t asked;
};

// A name typed without an extension gets ".dat"; if that file exists, the question comes.
TEST_F(RecorderSeriesTest, FileDialogAddsTheExtension) {
    mapPortToNothing();
    start();
    DisplayPanel(RecorderPanel);
    const NameCase cases[] = {
        {"bare name", "myrec", false, "myrec.dat", 0},
        {"bare name of an existing file", "old", true, "old.dat", 1},
        {"with extension", "other.txt", false, "other.txt", 0},
    };
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.name);
        g_popups.confirmCalls.clear();
        if (c.existsBefore) WriteFile(home + "/" + c.expected, "x");
        chooseFile(home + "/" + c.typed, VAL_NEW_FILE_SELECTED, 1);
        EXPECT_EQ(RecorderFilePath, home + "/" + c.expected);
        EXPECT_EQ(CtrlText(RecorderPanel, RECORDERPANEL_TBOXRecFile), RecorderFilePath);
        EXPECT_EQ(g_popups.confirmCalls.size(), c.asked);
    }
}

} // namespace
