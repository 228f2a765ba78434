// The recorder page driven by real clicks against the simulated sensor: the file dialog and
// the questions are answered by hooks, the sensor reports a held measurement so that every
// line of the file is known, and the recording runs nested inside the test's event processing.
#pragma once

#include "cyclefixture.h"

#include "recorder.h"
#include "recorderfile.h"
#include "recorderstate.h"

#include <QAbstractSpinBox>

#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>

namespace rectest {

using namespace acqtest;

// What the popups were asked and how they answer.
struct PopupLog {
    int fileResult = VAL_NO_FILE_SELECTED;
    std::string filePath;
    int confirmAnswer = 0;
    std::vector<std::string> fileCalls;    // directory|default|pattern|title|button
    std::vector<std::string> confirmCalls; // title|message
};
inline PopupLog g_popups;

inline int AnswerFile(const char *directory, const char *defaultName, const char *pattern,
                      const char *title, int buttonKind, std::string *path) {
    g_popups.fileCalls.push_back(std::string(directory) + "|" + defaultName + "|" + pattern + "|" +
                                 title + "|" + std::to_string(buttonKind));
    *path = g_popups.filePath;
    return g_popups.fileResult;
}
inline int AnswerConfirm(const char *title, const char *message) {
    g_popups.confirmCalls.push_back(std::string(title) + "|" + message);
    return g_popups.confirmAnswer;
}

inline std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
inline void WriteFile(const std::string &path, const std::string &text) {
    std::ofstream(path, std::ios::binary) << text;
}
inline bool Exists(const std::string &path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// The measurement the sensor keeps reporting: negative 32-bit values and 16-bit values with
// the top bit set, so that a sign slip shows in the file.
inline hxsim::Measurement HeldMeasurement() {
    hxsim::Measurement m;
    m.master = -123456;
    m.slave = 2000000000;
    m.value = -7;
    m.masterEdges = 3;
    m.slaveEdges = 0x8001;
    m.masterPixel = 0xFFFE;
    m.slavePixel = 0x8000;
    m.valuePixel = 4095;
    return m;
}
// Its line in the recorder file.
inline const std::string kHeldRow = "-123456\t2000000000\t-7\t3\t32769\t65534\t32768\t4095\r\n";
// `count` such lines, as a file holds them after `count` samples of the held answer.
inline std::string Rows(int count) {
    std::string rows;
    for (int i = 0; i < count; ++i)
        rows += kHeldRow;
    return rows;
}

class RecorderTest : public CycleTest {
  protected:
    void SetUp() override {
        CycleTest::SetUp();
        g_popups = {};
        SetFileSelectPopupHook(AnswerFile);
        SetConfirmPopupHook(AnswerConfirm);
    }
    void TearDown() override {
        SetFileSelectPopupHook(nullptr);
        SetConfirmPopupHook(nullptr);
        CycleTest::TearDown();
    }

    // The program against the simulator, the sensor holding HeldMeasurement, the recorder
    // page shown with `samples` samples every `increment` seconds into `file` of the home.
    void startRecorder(double increment, int samples, const std::string &file = "series.dat") {
        startWithSensor();
        sim->holdMeasurement(HeldMeasurement());
        DisplayPanel(RecorderPanel);
        SetCtrlVal(RecorderPanel, RECORDERPANEL_NEDITRecTime, increment);
        SetCtrlVal(RecorderPanel, RECORDERPANEL_NEDITRecSamples, samples);
        chooseFile(home + "/" + file, VAL_NEW_FILE_SELECTED, 0);
    }

    // The file button, with the dialog answering `result` and `path` and the question `yes`.
    void chooseFile(const std::string &path, int result, int yes) {
        g_popups.filePath = path;
        g_popups.fileResult = result;
        g_popups.confirmAnswer = yes;
        click(RecorderPanel, RECORDERPANEL_PICBTNrecfile);
        Pump(0.05);
    }

    // Clicks Start and returns once the recording has ended. A recording still running after
    // 60 s is stopped, and the test fails.
    void record() {
        bool forced = false;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [&forced] {
            forced = true;
            StopFlag = 1;
        });
        watchdog.start(60000);
        clickedAt = Timer();
        click(RecorderPanel, RECORDERPANEL_CBTNStartRecord);
        ProcessSystemEventsUntil(Timer() + 0.05); // the commit runs the recording in here
        Pump(0.1);
        EXPECT_FALSE(forced) << "the recording did not end by itself";
    }

    // Runs `action` once, from inside the recording's waits, when the sample counter has
    // reached `count`.
    void whenSamples(int count, std::function<void()> action) {
        auto timer = std::make_unique<QTimer>();
        QTimer *t = timer.get();
        t->setInterval(2);
        QObject::connect(t, &QTimer::timeout, [t, count, action] {
            if (CtrlValue(RecorderPanel, RECORDERPANEL_NDISPRecSamples) < count) return;
            t->stop();
            action();
        });
        t->start();
        samplesTimers_.push_back(std::move(timer));
    }

    static std::string StatusBox() { return CtrlText(RecorderPanel, RECORDERPANEL_TEXTRecStatus); }
    static int BoxAttr(int attribute) {
        return CtrlInt(RecorderPanel, RECORDERPANEL_TEXTRecStatus, attribute);
    }
    static int Samples() { return CtrlValue(RecorderPanel, RECORDERPANEL_NDISPRecSamples); }

    std::vector<std::uint16_t> sampleRequests() const {
        std::vector<std::uint16_t> out;
        for (std::uint16_t c : commands())
            if (c == RecorderSampleRequest) out.push_back(c);
        return out;
    }

    double clickedAt = 0.0;

  private:
    std::vector<std::unique_ptr<QTimer>> samplesTimers_;
};

// The header as the file must hold it, from its labels: date and time as given.
struct HeaderFixture {
    std::string date, time, increment;
    std::string samples; // empty: no samples line
    std::string setpoint, slopeMaster, slopeSlave, rangeMaster, rangeSlave;

    std::string bytes() const {
        std::string h = "Date:\t" + date + "\r\n" + "Time:\t" + time + "\r\n" +
                        "Time-Increment[s]:\t" + increment + "\r\n";
        if (!samples.empty()) h += "Number of Samples:\t" + samples + "\r\n";
        h += "Setpoint-Value [\xB5m]:\t" + setpoint + "\r\n";
        h += "Slope-MA [\xB5m/pix]:\t" + slopeMaster + "\r\n";
        h += "Slope-SL [\xB5m/pix]:\t" + slopeSlave + "\r\n";
        h += "Range-Master [\xB5m]:\t" + rangeMaster + "\r\n";
        h += "Range-Slave [\xB5m]:\t" + rangeSlave + "\r\n";
        h += "MA[\xB5m]\tSL[\xB5m]\tVAL[\xB5m]\tMA-E\tSL-E\tMA-PIX\tSL-PIX\tVAL-PIX\r\n";
        return h;
    }
};

// CPU time of this process so far (user and system), for waits that must sleep.
inline double CpuSeconds() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
}

inline bool Dimmed(int panel, int control) {
    return CtrlInt(panel, control, ATTR_DIMMED) == 1;
}

} // namespace rectest
