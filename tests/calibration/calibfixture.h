// The program started in-process against the simulated sensor, with the calibration page's
// callbacks called as the panels would and a file popup that answers with a chosen file.
#pragma once

#include "shellfixture.h"

#include "com232.h"
#include "internal.h"
#include "panels.h"
#include "popup.h"
#include "xflash.h"

#include <QTest>
#include <QWidget>

#include <string>
#include <vector>

namespace calibtest {

using shelltest::CtrlInt;
using shelltest::CtrlText;
using shelltest::Pump;

inline std::vector<std::pair<int, std::string>> g_status;
inline std::string g_answerPath; // empty: the operator cancels

inline void RecordStatus(int line, const char *text) {
    g_status.emplace_back(line, text);
}

inline int AnswerFile(const char *, const char *, const char *, const char *, int,
                      std::string *path) {
    if (g_answerPath.empty()) return VAL_NO_FILE_SELECTED;
    *path = g_answerPath;
    return VAL_EXISTING_FILE_SELECTED;
}

inline double CtrlDouble(int panel, int control) {
    double value = 0.0;
    GetCtrlVal(panel, control, &value);
    return value;
}

inline unsigned int CtrlWord(int panel, int control) {
    unsigned int value = 0;
    GetCtrlVal(panel, control, &value);
    return value;
}

// Calls a control callback with an event, as the toolkit would deliver it.
inline void Fire(CtrlCallbackPtr callback, int panel, int control, int event = EVENT_COMMIT) {
    callback(panel, control, event, nullptr, 0, 0);
}

class CalibTest : public shelltest::ShellTest {
  protected:
    void TearDown() override {
        SetFileSelectPopupHook(nullptr);
        SetStatusDisplay(nullptr);
        g_status.clear();
        g_answerPath.clear();
        ShellTest::TearDown();
    }

    void startWithSensor(hxsim::Options options = hxsim::optionsForFamily(1)) {
        startSimulator(options);
        start();
        sim->clearRequests();
        g_status.clear();
        SetStatusDisplay(RecordStatus);
        SetFileSelectPopupHook(AnswerFile);
    }

    // Writes a file into the program folder and makes the file popup choose it.
    std::string chooseFile(const std::string &name, const std::string &text) {
        std::string dir;
        GetProjectDir(&dir);
        const std::string path = MakePathname(dir, name);
        EXPECT_EQ(WriteFileAtomically(path, text), 0);
        g_answerPath = path;
        return path;
    }

    static QWidget *widget(int panel, int control) { return tkControlWidget(panel, control); }

    // The texts shown on `line`, in order.
    static std::vector<std::string> texts(int line) {
        std::vector<std::string> out;
        for (const auto &entry : g_status)
            if (entry.first == line) out.push_back(entry.second);
        return out;
    }
    static std::string lastText(int line) {
        const auto all = texts(line);
        return all.empty() ? std::string() : all.back();
    }

    // The requests of one command, in order.
    std::vector<hxsim::RequestRecord> requestsOf(std::uint16_t command) const {
        std::vector<hxsim::RequestRecord> out;
        for (const hxsim::RequestRecord &r : sim->requests())
            if (r.command == command) out.push_back(r);
        return out;
    }
};

// A valid calibration file: five items and `count` values k * 7 + 1.
inline std::string CalibText(int count, std::uint16_t calWord1 = 1056,
                             std::uint32_t range = 12000) {
    std::string text = "[HEADER]\r\nCAL-WORD-1\t" + std::to_string(calWord1) +
                       "\r\nCAL-WORD-0\t3\r\nRANGE-UM\t" + std::to_string(range) +
                       "\r\nCAL-WORD-2\t9\r\nLIN-VALUES\t" + std::to_string(count) +
                       "\r\n[XFLASH]\r\n";
    for (int k = 0; k < count; ++k)
        text += std::to_string(k * 7 + 1) + (k % 8 == 7 ? "\r\n" : "\t");
    return text;
}

} // namespace calibtest
