// The main panel's recorder against the simulated sensor: whole files, the end states, the
// questions before a file is replaced, the duration display and a disk that refuses the file.
#include "recorderfixture.h"

#include "parameterset.h"
#include "sensoridentity.h"

#include <cstdio>
#include <regex>

using namespace rectest;

namespace {

// The date and time the file's header carries, checked for their shape.
void HeaderStamp(const std::string &file, std::string *date, std::string *time) {
    // Searches from the start of the file for the two CRLF-ended header lines and hands back the
    // date and time they carry; if the shape does not match, the ASSERT leaves only this helper,
    // so both outputs stay empty and the caller's byte comparison then fails as well.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(file, m,
                                  std::regex("^Date:\t(\\d\\d-\\d\\d-\\d{4})\r\nTime:\t"
                                             "(\\d\\d:\\d\\d:\\d\\d)\r\n")))
        << file.substr(0, 40);
    *date = m[1];
    *time = m[2];
}

// The sensor's calibration and the setpoint as the header shows them.
void KnownSensor() {
    // The master factor has its top bit set: the header prints scale factor / 1024 as the slope,
    // so 3221225472 / 1024 gives the 3145728.0 that KnownHeader expects, and 1024 gives 1.0.
    Sensor.Calib[SENSOR_MASTER].ScaleFactor = 3221225472u;
    Sensor.Calib[SENSOR_SLAVE].ScaleFactor = 1024;
    Sensor.Calib[SENSOR_MASTER].Range = 12000;
    Sensor.Calib[SENSOR_SLAVE].Range = 30000;
    // Measurement mode 1 is the one in which the header carries the setpoint; in mode 0 it shows 0
    // instead.
    ParameterSet.PARA0.MeasurementMode = 1;
    ParameterSet.PARA0.umSetpoint = 42000;
}
HeaderFixture KnownHeader(const std::string &increment, const std::string &samples) {
    // The two empty strings are the date and time, which HeaderStamp fills from the written file
    // before the comparison; the rest matches what KnownSensor sets.
    return {"", "", increment, samples, "42000", "3145728.0", "1.0", "12000", "30000"};
}

// After any end state, RUN, VIDEO, TEACH and the recorder's start button must be usable again.
void ExpectButtonsBack() {
    for (int control : {PANEL_BTNRun, PANEL_BTNVideo, PANEL_ButtonTeach})
        EXPECT_FALSE(Dimmed(MainPanel, control)) << control;
    EXPECT_FALSE(Dimmed(RecorderPanel, RECORDERPANEL_CBTNStartRecord));
}

TEST_F(RecorderTest, TimedSeriesWritesTheWholeFileAndCompletesWhileSleeping) {
    // Increment of 1 s and three samples, so the series takes about 3 s of wall time.
    startRecorder(1.0, 3);
    KnownSensor();
    bool dimmedWhileRecording = false;
    int busyColour = 0, busyBold = 0;
    // Looks at the panels while the first sample is taken, since only then are the busy buttons
    // and the box's busy look in place.
    whenSamples(1, [&] {
        dimmedWhileRecording = Dimmed(MainPanel, PANEL_BTNRun) &&
                               Dimmed(MainPanel, PANEL_BTNVideo) &&
                               Dimmed(MainPanel, PANEL_ButtonTeach) &&
                               Dimmed(RecorderPanel, RECORDERPANEL_CBTNStartRecord);
        busyColour = BoxAttr(ATTR_TEXT_BGCOLOR);
        busyBold = BoxAttr(ATTR_TEXT_BOLD);
    });
    // CPU time is taken around the whole recording and set against its wall time at the end of the
    // test.
    const double cpu0 = CpuSeconds();
    record();
    const double cpu = CpuSeconds() - cpu0, wall = Timer() - clickedAt;

    const std::string file = ReadFile(home + "/series.dat");
    HeaderFixture header = KnownHeader("1.0", "3");
    HeaderStamp(file, &header.date, &header.time);
    // The whole file must equal the header plus exactly three rows, with nothing before, between
    // or after them.
    EXPECT_EQ(file, header.bytes() + Rows(3));

    // The completed state comes with its own box text and look, which differ from the stopped and
    // error states in the later tests.
    EXPECT_EQ(StopFlag, RECORDER_COMPLETED);
    EXPECT_EQ(StatusBox(), "RECORDER COMPLETED!");
    EXPECT_EQ(BoxAttr(ATTR_TEXT_BGCOLOR), 0xE0E0E0);
    EXPECT_EQ(BoxAttr(ATTR_TEXT_COLOR), 0x0000FF);
    EXPECT_EQ(BoxAttr(ATTR_TEXT_BOLD), 0);
    EXPECT_TRUE(dimmedWhileRecording);
    EXPECT_EQ(busyColour, 0x008000);
    EXPECT_EQ(busyBold, 1);
    ExpectButtonsBack();
    EXPECT_EQ(Samples(), 3);
    EXPECT_EQ(CtrlText(RecorderPanel, RECORDERPANEL_TEXTRecDate), header.date);

    // Three sample requests carrying PARA0, the first one increment after the start.
    const std::vector<hxsim::RequestRecord> log = sim->requests();
    // Exactly three requests: one per sample and none for the start or the end.
    ASSERT_EQ(log.size(), 3u);
    std::array<std::uint16_t, 16> para0{};
    PackParameterFrame(0, para0);
    for (const hxsim::RequestRecord &r : log) {
        EXPECT_EQ(r.command, RecorderSampleRequest);
        EXPECT_TRUE(std::equal(r.data.begin(), r.data.end(), para0.begin()));
    }
    const std::vector<std::string> shown = texts(STATUS_MAIN);
    const std::vector<std::string> expected = {
        "Data-Recorder active!   Sample: 1", "Data-Recorder active!   Sample: 2",
        "Data-Recorder active!   Sample: 3", "Data-Recorder completed successfully!"};
    EXPECT_EQ(shown, expected);
    // The first sample comes one increment after the click, not at once; the 0.05 s below each
    // bound allows for timer slack.
    EXPECT_GE(shownAt(STATUS_MAIN, expected[0]) - clickedAt, 0.95);
    // Three samples at 1 s each put the completion message at least about 3 s after the click.
    EXPECT_GE(shownAt(STATUS_MAIN, expected[3]) - clickedAt, 2.95);
    EXPECT_GE(CtrlValue(RecorderPanel, RECORDERPANEL_NDISPRecSeconds), 3);
    // The loop slept between samples: a spinning one would use the whole wall time.
    EXPECT_LT(cpu, 0.5 * wall) << "cpu " << cpu << " s in " << wall << " s";
}

// The increment of 5 s is set on the page, but in this mode the header shows 0.0 and leaves out
// the sample count.
TEST_F(RecorderTest, ExternalTriggerRecordsTheSensorsOwnSamplesWithoutRequests) {
    startRecorder(5.0, 3);
    KnownSensor();
    SetCtrlVal(RecorderPanel, RECORDERPANEL_RINGRS232Mode, 1);
    // One trigger at a time, each once the previous sample is in the file.
    bool waitingShown = false;
    int fired = 0;
    QTimer trigger;
    trigger.setInterval(2);
    // Every 2 ms the timer fires at most one trigger: only after the waiting text has been seen,
    // while no end state is set, once the previous sample is in the file, and never more than
    // three in all.
    QObject::connect(&trigger, &QTimer::timeout, [&] {
        if (StatusBox() == RecorderWaitingText) waitingShown = true;
        if (StopFlag != 0 || !waitingShown || Samples() < fired || fired == 3) return;
        ++fired;
        sim->fireTrigger();
    });
    trigger.start();
    record();
    trigger.stop();

    EXPECT_TRUE(waitingShown);
    // In external trigger mode the sensor sends samples by itself, so the request log stays empty.
    EXPECT_TRUE(sim->requests().empty()) << "nothing is requested in this mode";
    const std::string file = ReadFile(home + "/series.dat");
    HeaderFixture header = KnownHeader("0.0", "");
    HeaderStamp(file, &header.date, &header.time);
    EXPECT_EQ(file, header.bytes() + Rows(3));
    EXPECT_EQ(StopFlag, RECORDER_COMPLETED);
    EXPECT_EQ(StatusBox(), "RECORDER COMPLETED!");
    // In this mode the recorder polls at ExternalTriggerPoll instead of the typed increment.
    EXPECT_DOUBLE_EQ(RecorderInterval, ExternalTriggerPoll);
}

// No trigger ever comes: the recorder must keep waiting rather than time out, until STOP ends it.
TEST_F(RecorderTest, ExternalTriggerWithoutTriggerWaitsUntilStop) {
    startRecorder(1.0, 3);
    SetCtrlVal(RecorderPanel, RECORDERPANEL_RINGRS232Mode, 1);
    int waitingTurns = 0;
    QTimer watch;
    watch.setInterval(2);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (StatusBox() != RecorderWaitingText) return;
        // STOP is clicked only after 100 watch ticks with the waiting text shown, about 0.2 s of
        // waiting.
        if (++waitingTurns == 100) click(MainPanel, PANEL_BTNStop);
    });
    watch.start();
    record();
    watch.stop();

    EXPECT_TRUE(sim->requests().empty());
    EXPECT_EQ(StopFlag, RECORDER_STOPPED);
    EXPECT_EQ(StatusBox(), "RECORDER STOPPED!");
    // Stopped, timed-out and write-failed all share this box background; only the completed state
    // has its own.
    EXPECT_EQ(BoxAttr(ATTR_TEXT_BGCOLOR), 0xFF0000);
    EXPECT_EQ(CtrlText(MainPanel, PANEL_TEXTStatus), "Data-Recorder stopped!");
    // Nothing was written, since no trigger came.
    EXPECT_EQ(Samples(), 0);
}

struct StopCase {
    const char *name;
    int panel, button;
    double increment;
};

// STOP and the page's stop end a recording between samples and while a sample request waits
// for its answer (increment 0: the recorder is waiting almost all the time). The lines written
// stay, and the stop is not taken for a dead line.
TEST_F(RecorderTest, StopAndTheRecordersStopEndItWithTheLinesWrittenSoFar) {
    // The panel field is 0 for the main panel and 1 for the recorder page, mapped on below;
    // increment 0 keeps a request outstanding almost all the time.
    const StopCase cases[] = {
        {"STOP between samples", 0, PANEL_BTNStop, 0.3},
        {"recorder stop between samples", 1, RECORDERPANEL_PICBTNStopRecord, 0.3},
        {"STOP while waiting", 0, PANEL_BTNStop, 0.0},
        {"recorder stop while waiting", 1, RECORDERPANEL_PICBTNStopRecord, 0.0},
    };
    // A count of 1000 means the series can only end through the stop.
    startRecorder(0.3, 1000);
    KnownSensor();
    for (const StopCase &c : cases) {
        SCOPED_TRACE(c.name);
        SetCtrlVal(RecorderPanel, RECORDERPANEL_NEDITRecTime, c.increment);
        // Each case after the first finds the previous case's series.dat, so the overwrite
        // question is answered yes.
        g_popups.confirmAnswer = 1; // replace the last case's file
        // Clearing the status log lets the time-out check see only this case's messages.
        g_status.clear();
        const int panel = c.panel == 0 ? MainPanel : RecorderPanel;
        whenSamples(2, [&] { click(panel, c.button); });
        record();

        EXPECT_EQ(StopFlag, RECORDER_STOPPED);
        EXPECT_EQ(StatusBox(), "RECORDER STOPPED!");
        EXPECT_EQ(BoxAttr(ATTR_TEXT_BGCOLOR), 0xFF0000);
        EXPECT_EQ(CtrlText(MainPanel, PANEL_TEXTStatus), "Data-Recorder stopped!");
        EXPECT_LT(shownAt(STATUS_MAIN, CycleTimeoutText), 0.0);
        const int rows = Samples();
        // The stop comes on the second sample, so at least two rows are in the file; more may
        // arrive before it is seen.
        EXPECT_GE(rows, 2);
        const std::string file = ReadFile(home + "/series.dat");
        // The header shows the page's increment as it was when the recording started, with the
        // count of 1000.
        HeaderFixture header = KnownHeader(c.increment == 0.0 ? "0.0" : "0.3", "1000");
        HeaderStamp(file, &header.date, &header.time);
        EXPECT_EQ(file, header.bytes() + Rows(rows));
        ExpectButtonsBack();
    }
}

// Increment 0 and 1000 samples keep the recording going until the line hangs up after the second
// sample.
TEST_F(RecorderTest, HangUpEndsWithTheTimeoutStateSaysTheDeviceIsGoneAndKeepsTheLines) {
    startRecorder(0.0, 1000);
    whenSamples(2, [&] { sim->hangUp(); });
    record();

    // A hang-up is no time-out: the status line says the device is gone, as every sequence does.
    EXPECT_LT(shownAt(STATUS_MAIN, CycleTimeoutText), 0.0);
    EXPECT_EQ(StopFlag, RECORDER_TIMED_OUT);
    EXPECT_EQ(StatusBox(), "REC. ERROR-TIMEOUT!");
    EXPECT_EQ(BoxAttr(ATTR_TEXT_BGCOLOR), 0xFF0000);
    EXPECT_EQ(CtrlText(MainPanel, PANEL_TEXTStatus), DeviceGoneText);
    const std::string file = ReadFile(home + "/series.dat");
    // KnownSensor is not called here, so the header is not compared; the search finds the end of
    // the column line, and the 9 characters of "VAL-PIX\r\n" are skipped to reach the rows.
    const std::size_t columns = file.find("VAL-PIX\r\n");
    ASSERT_NE(columns, std::string::npos);
    EXPECT_EQ(file.substr(columns + 9), Rows(Samples()));
    EXPECT_GE(Samples(), 2);
    ExpectButtonsBack();
}

TEST_F(RecorderTest, StartOnAnExistingFileAsksFirst) {
    startRecorder(0.0, 2);
    const std::string path = home + "/series.dat";
    WriteFile(path, "an earlier series\r\n");

    // Answering no must leave the earlier file as it was, send no request and put the recorder
    // back to ready.
    g_popups.confirmAnswer = 0;
    record();
    EXPECT_EQ(g_popups.confirmCalls.back(), "ATTENTION !|File already exist - overwrite ?");
    EXPECT_EQ(ReadFile(path), "an earlier series\r\n");
    EXPECT_TRUE(sim->requests().empty());
    EXPECT_EQ(StopFlag, 1);
    EXPECT_EQ(StatusBox(), "RECORDER READY");
    EXPECT_FALSE(Dimmed(RecorderPanel, RECORDERPANEL_CBTNStartRecord));

    // Answering yes replaces the file: it now starts with the header and holds nothing of the old
    // text.
    g_popups.confirmAnswer = 1;
    record();
    EXPECT_EQ(StopFlag, RECORDER_COMPLETED);
    const std::string file = ReadFile(path);
    EXPECT_EQ(file.rfind("Date:\t", 0), 0u);
    EXPECT_EQ(file.find("earlier"), std::string::npos);
    // Two samples were planned, so two sample requests went out.
    EXPECT_EQ(sampleRequests().size(), 2u);
}

struct FileCase {
    const char *name;
    int result;  // what the dialog answers
    bool exists; // the chosen file exists beforehand
    int yes;     // answer to the question
    bool taken;  // the chosen file becomes the recorder file
    bool asked;  // the question was asked
};

// Each case starts from the recorder file left by the case before, so an answer that is not taken
// keeps the earlier choice.
TEST_F(RecorderTest, FileButtonTakesANewFileOrAnAgreedReplacement) {
    mapPortToNothing();
    start();
    std::string dir;
    ASSERT_EQ(GetProjectDir(&dir), 0);
    const std::string initial = dir + "/RECORD.DAT";
    // At start the recorder file is RECORD.DAT in the project folder, shown on both recorder
    // pages.
    EXPECT_EQ(RecorderFilePath, initial);
    EXPECT_EQ(CtrlText(RecorderPanel, RECORDERPANEL_TBOXRecFile), initial);
    EXPECT_EQ(CtrlText(TsdRecorderPanel, TSDRECORDERPANEL_TBOXRecFile), initial);
    EXPECT_EQ(CtrlText(RecorderPanel, RECORDERPANEL_TEXTRecDate), DateStr());
    DisplayPanel(RecorderPanel);

    const FileCase cases[] = {
        {"cancelled", VAL_NO_FILE_SELECTED, false, 1, false, false},
        {"new file", VAL_NEW_FILE_SELECTED, false, 0, true, false},
        {"existing, not replaced", VAL_EXISTING_FILE_SELECTED, true, 0, false, true},
        {"existing, replaced", VAL_EXISTING_FILE_SELECTED, true, 1, true, true},
    };
    // The counter gives each case its own file name, so no case finds a file made by another.
    int n = 0;
    for (const FileCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = RecorderFilePath;
        const std::string chosen = home + "/chosen" + std::to_string(++n) + ".dat";
        if (c.exists) WriteFile(chosen, "kept\r\n");
        g_popups.confirmCalls.clear();
        chooseFile(chosen, c.result, c.yes);

        const std::string expected = c.taken ? chosen : before;
        EXPECT_EQ(RecorderFilePath, expected);
        EXPECT_EQ(CtrlText(RecorderPanel, RECORDERPANEL_TBOXRecFile), expected);
        EXPECT_EQ(CtrlText(TsdRecorderPanel, TSDRECORDERPANEL_TBOXRecFile), expected);
        // The question is asked only when the dialog reports an existing file.
        EXPECT_EQ(g_popups.confirmCalls.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(g_popups.confirmCalls[0],
                      "ATTENTION!|Output-File already exist! - Overwrite ?");
        }
        if (c.exists) {
            // The file is kept when replacement is refused and gone when it is agreed, so agreeing
            // removes the old file at once, not only when recording starts.
            EXPECT_EQ(Exists(chosen), !c.yes);
        }
    }
    // One file dialog per case, four in all, including the cancelled one.
    ASSERT_EQ(g_popups.fileCalls.size(), 4u);
    // The dialog's arguments are joined with '|': start folder, default name, filter, title and
    // button.
    EXPECT_EQ(g_popups.fileCalls[0], dir + "|RECORD.DAT|*.dat|K-VEX-MS-Series Recorder-File:|" +
                                         std::to_string(VAL_SAVE_BUTTON));
}

struct DurationCase {
    const char *name;
    int control;       // the control typed into
    const char *typed; // what the operator types there
    double increment;  // the other value, as it stands
    int samples;
    // The first display field is days, then hours, minutes and seconds; -1 means the display keeps
    // the 77 it was given.
    int days, hours, minutes, seconds; // -1: displays unchanged
    bool flashButtons;
};

// Worked numbers: 1.5 s times 100 is 150 s, shown as 2 min 30 s; 12 times 5826 s is 69912 s, shown
// as 19 h 25 min 12 s.
TEST_F(RecorderTest, TypedIncrementOrCountShowsThePlannedDuration) {
    mapPortToNothing();
    start();
    DisplayPanel(RecorderPanel);
    const int T = RECORDERPANEL_NEDITRecTime, N = RECORDERPANEL_NEDITRecSamples;
    // 3599.9 times 65535 is 235919446.5 s, shown as 2730 days 13 h 10 min 46 s; 31999 days in
    // seconds passes 2^31, so the display stops at 2147483647 s, that is 24855 days 3 h 14 min 7
    // s.
    const DurationCase cases[] = {
        {"increment", T, "1.5", 0, 100, 0, 0, 2, 30, false},
        {"increment just below the limit", T, "3599.9", 0, 65535, 2730, 13, 10, 46, false},
        {"increment at the limit", T, "3600", 0, 10, -1, -1, -1, -1, false},
        {"service increment", T, "5826", 0, 10, -1, -1, -1, -1, true},
        {"count", N, "12", 5826.0, 0, 0, 19, 25, 12, false},
        {"count at the limit", N, "32000", 1.0, 0, -1, -1, -1, -1, false},
        {"duration beyond 32 bits", N, "31999", 86400.0, 0, 24855, 3, 14, 7, false},
    };
    const int displays[] = {RECORDERPANEL_NDISPRecDays, RECORDERPANEL_NDISPRecHours,
                            RECORDERPANEL_NDISPRecMinutes, RECORDERPANEL_NDISPRecSeconds};
    for (const DurationCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The 77 set in every display shows whether the typed value changed them.
        for (int d : displays)
            SetCtrlVal(RecorderPanel, d, 77);
        // Both calibration buttons are hidden first, so only the entry in this case can make them
        // visible.
        SetCtrlAttribute(CalibPanel, CALIBPANEL_BTNWriteCalibXF, ATTR_VISIBLE, 0);
        SetCtrlAttribute(CalibPanel, CALIBPANEL_BTNReadCalibXF, ATTR_VISIBLE, 0);
        // Only the control typed into is set by keyboard; the other one is set directly,
        // beforehand.
        if (c.control == T)
            SetCtrlVal(RecorderPanel, N, c.samples);
        else
            SetCtrlVal(RecorderPanel, T, c.increment);
        auto *spin = static_cast<QAbstractSpinBox *>(widget(RecorderPanel, c.control));
        spin->setFocus();
        // Selecting all makes the typed text replace the old value instead of adding to it.
        spin->selectAll();
        QTest::keyClicks(spin, c.typed);
        QTest::keyClick(spin, Qt::Key_Return);
        Pump(0.05);

        const int expected[] = {c.days, c.hours, c.minutes, c.seconds};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(CtrlValue(RecorderPanel, displays[i]), expected[i] < 0 ? 77 : expected[i])
                << i;
        // Only the increment 5826 typed into the increment field shows the buttons; the count case
        // with 5826 as the increment leaves them hidden.
        EXPECT_EQ(CtrlInt(CalibPanel, CALIBPANEL_BTNWriteCalibXF, ATTR_VISIBLE), c.flashButtons);
        EXPECT_EQ(CtrlInt(CalibPanel, CALIBPANEL_BTNReadCalibXF, ATTR_VISIBLE), c.flashButtons);
    }
}

// The write-failure end state: its own StopFlag value, box text, the shared error background and a
// status line that names the file.
void ExpectWriteFailureShown() {
    EXPECT_EQ(StopFlag, RECORDER_WRITE_FAILED);
    EXPECT_EQ(CtrlText(RecorderPanel, RECORDERPANEL_TEXTRecStatus), "REC. ERROR-FILE!");
    EXPECT_EQ(CtrlInt(RecorderPanel, RECORDERPANEL_TEXTRecStatus, ATTR_TEXT_BGCOLOR), 0xFF0000);
    EXPECT_EQ(CtrlText(MainPanel, PANEL_TEXTStatus),
              "Data-Recorder error - cannot write the file!");
    ExpectButtonsBack();
}

// A folder that is a plain file cannot take the recorder file, for root too.
TEST_F(RecorderTest, FileThatCannotBeWrittenIsReportedAndNothingIsRecorded) {
    startRecorder(0.0, 5);
    // A plain file named plain stands where a folder would have to be, so no path under it can be
    // created.
    WriteFile(home + "/plain", "not a folder\n");
    chooseFile(home + "/plain/series.dat", VAL_NEW_FILE_SELECTED, 0);
    record();
    ExpectWriteFailureShown();
    // The failure comes when the file is opened, before any sample is requested.
    EXPECT_TRUE(sim->requests().empty());
    EXPECT_EQ(Samples(), 0);
}

// The folder goes away mid-series (a pulled stick): the recording ends at the first line that
// cannot be written, and the lines written before stay whole in the file.
TEST_F(RecorderTest, WriteFailureMidSeriesEndsTheRecordingAndKeepsTheLines) {
    startWithSensor();
    // A held measurement makes every sample give the same row, so the file can be compared with
    // Rows.
    sim->holdMeasurement(HeldMeasurement());
    DisplayPanel(RecorderPanel);
    ASSERT_EQ(mkdir((home + "/stick").c_str(), 0755), 0);
    SetCtrlVal(RecorderPanel, RECORDERPANEL_NEDITRecTime, 0.2);
    SetCtrlVal(RecorderPanel, RECORDERPANEL_NEDITRecSamples, 1000);
    chooseFile(home + "/stick/series.dat", VAL_NEW_FILE_SELECTED, 0);
    KnownSensor();
    whenSamples(2, [&] {
        // The folder is moved away with the open file in it, and a plain file is put in its place,
        // so reopening the old path fails while the lines written so far stay under pulled.
        ASSERT_EQ(std::rename((home + "/stick").c_str(), (home + "/pulled").c_str()), 0);
        WriteFile(home + "/stick", "");
    });
    record();

    ExpectWriteFailureShown();
    const std::string file = ReadFile(home + "/pulled/series.dat");
    HeaderFixture header = KnownHeader("0.2", "1000");
    HeaderStamp(file, &header.date, &header.time);
    EXPECT_EQ(file, header.bytes() + Rows(Samples()));
    EXPECT_GE(Samples(), 2);
    // At most one request goes out beyond the rows in the file: the one whose line could not be
    // written.
    EXPECT_LE(sampleRequests().size(), static_cast<std::size_t>(Samples()) + 1);
}

} // namespace
