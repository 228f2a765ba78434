// The program started in-process against the simulated sensor, for the parameter pages, the
// modes and GET/SEND: status lines recorded, popups answered by the test, clicks through QTest.
#pragma once

#include "shellfixture.h"

#include "com232.h"
#include "internal.h"
#include "modes.h"
#include "paramdisplay.h"
#include "parameterset.h"
#include "parampages.h"
#include "paramtransfer.h"
#include "sensoridentity.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QTest>

#include <array>
#include <span>
#include <string>
#include <vector>

namespace paramtest {

using shelltest::CtrlInt;
using shelltest::CtrlText;
using shelltest::Pump;

struct StatusEntry {
    int line;
    std::string text;
};
inline std::vector<StatusEntry> g_status;

inline void RecordStatus(int line, const char *text) {
    g_status.push_back({line, text});
    if (line == STATUS_MAIN) SetCtrlVal(MainPanel, PANEL_TEXTStatus, text);
    if (line == STATUS_TSD) SetCtrlVal(TsdPanel, TSDPANEL_TSDTEXTStatus, text);
}

// What the file popup answers, and what it was asked.
struct FilePopupScript {
    int answer = VAL_NO_FILE_SELECTED;
    std::string path;
    std::vector<std::string> titles;
    std::vector<int> buttons;
    std::vector<std::string> directories;
};
inline FilePopupScript g_filePopup;
inline int AnswerFilePopup(const char *directory, const char *defaultName, const char *pattern,
                           const char *title, int buttonKind, std::string *path) {
    EXPECT_STREQ(defaultName, "K-VEX-PARA-MS.ini");
    EXPECT_STREQ(pattern, "*.ini");
    g_filePopup.titles.push_back(title);
    g_filePopup.buttons.push_back(buttonKind);
    g_filePopup.directories.push_back(directory);
    *path = g_filePopup.path;
    return g_filePopup.answer;
}

struct ConfirmScript {
    int answer = 0;
    std::vector<std::string> questions; // "title|text"
};
inline ConfirmScript g_confirm;
inline int AnswerConfirm(const char *title, const char *message) {
    g_confirm.questions.push_back(std::string(title) + "|" + message);
    return g_confirm.answer;
}

inline int CtrlValue(int panel, int control) {
    int value = 0;
    GetCtrlVal(panel, control, &value);
    return value;
}
inline double CtrlDouble(int panel, int control) {
    double value = 0;
    GetCtrlVal(panel, control, &value);
    return value;
}
inline int Dimmed(int panel, int control) {
    return CtrlInt(panel, control, ATTR_DIMMED);
}

// A set in which every field that has an input differs from its default.
inline ParameterSetRecord SampleSet() {
    ParameterSetRecord s;
    s.PARA0 = {3, 2, 1, 2, 16, 0, 5, 1, 1, 1500, 2500, 3000000000u};
    s.PARA1 = {800, 30, 60, 1000, 10, 4000, 1, 1, 2, 0, 0, 0, 0, 12345};
    s.PARA2 = {300, 40, 70, 2000, 20, 3000, 0, 0, 3, 0, 7, 0, 0, 4294967295u};
    return s;
}

inline std::array<std::uint16_t, 15> Packed(const ParameterSetRecord &set, int frame) {
    std::uint16_t words[16] = {};
    PackParameterFrame(set, frame, std::span<std::uint16_t, 16>(words, 16));
    std::array<std::uint16_t, 15> out{};
    std::copy(words, words + 15, out.begin());
    return out;
}

class ParamTest : public shelltest::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        g_filePopup = {};
        g_confirm = {};
        SetFileSelectPopupHook(AnswerFilePopup);
        SetConfirmPopupHook(AnswerConfirm);
    }
    void TearDown() override {
        SetFileSelectPopupHook(nullptr);
        SetConfirmPopupHook(nullptr);
        SetStatusDisplay(nullptr);
        g_status.clear();
        ShellTest::TearDown();
    }

    // Starts the program against the simulator, on the touch screen if asked, and forgets
    // what the connect sequence said and sent.
    void startWithSensor(bool touchScreen = false) {
        startSimulator();
        if (touchScreen) writeSettings("[APPLICATION]\r\nPanel touchscreen = 1\r\n\r\n");
        start();
        sim->clearRequests();
        g_status.clear();
        SetStatusDisplay(RecordStatus);
    }

    // Shows `set` as a GET would.
    static void showSet(const ParameterSetRecord &set) {
        ParameterSet = set;
        ShowParameterSet();
    }

    static QWidget *widget(int panel, int control) { return tkControlWidget(panel, control); }
    // A click as the operator makes it: mouse-down, release, and whatever the release runs.
    static void click(int panel, int control, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(widget(panel, control), button);
        Pump(0.2);
    }
    // The operator picks ring entry `index`.
    static void choose(int panel, int control, int index) {
        auto *box = qobject_cast<QComboBox *>(widget(panel, control));
        ASSERT_NE(box, nullptr);
        box->setCurrentIndex(index);
        Pump(0.05);
    }
    // The operator types a value into a numeric input.
    static void type(int panel, int control, double value) {
        QWidget *w = widget(panel, control);
        if (auto *d = qobject_cast<QDoubleSpinBox *>(w))
            d->setValue(value);
        else if (auto *s = qobject_cast<QSpinBox *>(w))
            s->setValue(static_cast<int>(value));
        else
            ADD_FAILURE() << "not a numeric input";
        Pump(0.05);
    }

    static std::vector<std::string> texts(int line) {
        std::vector<std::string> out;
        for (const StatusEntry &e : g_status)
            if (e.line == line) out.push_back(e.text);
        return out;
    }
};

} // namespace paramtest
