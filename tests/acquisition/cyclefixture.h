// The program started in-process against the simulated sensor, with helpers to run a
// measurement cycle by real clicks: RUN's commit runs the cycle nested inside the test's event
// processing, so whatever should happen during the cycle is scheduled before RUN is clicked.
#pragma once

#include "shellfixture.h"

#include "acquisition.h"
#include "com232.h"
#include "internal.h"

#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace acqtest {

using shelltest::CtrlInt;
using shelltest::CtrlText;
using shelltest::PanelInt;
using shelltest::Pump;

struct StatusEntry {
    int line;
    std::string text;
    double time; // Timer() when it was shown
};

inline std::vector<StatusEntry> g_status;

// Records every status text and still shows it where the shell would.
inline void RecordStatus(int line, const char *text) {
    g_status.push_back({line, text, Timer()});
    if (line == STATUS_MAIN) SetCtrlVal(MainPanel, PANEL_TEXTStatus, text);
    if (line == STATUS_TSD) SetCtrlVal(TsdPanel, TSDPANEL_TSDTEXTStatus, text);
}

inline int CtrlValue(int panel, int control) {
    int value = 0;
    GetCtrlVal(panel, control, &value);
    return value;
}

class CycleTest : public shelltest::ShellTest {
  protected:
    void TearDown() override {
        timers_.clear();
        ConnectTouchPanel({});
        SetStatusDisplay(nullptr);
        g_status.clear();
        ShellTest::TearDown();
    }

    // Starts the program against the simulator and forgets the connect sequence's requests.
    void startWithSensor(bool touchScreen = false) {
        startSimulator();
        if (touchScreen) writeSettings("[APPLICATION]\r\nPanel touchscreen = 1\r\n\r\n");
        start();
        sim->clearRequests();
        g_status.clear();
        SetStatusDisplay(RecordStatus);
    }

    static QWidget *widget(int panel, int control) { return tkControlWidget(panel, control); }
    static void click(int panel, int control, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(widget(panel, control), button);
    }

    // Runs `action` once, as soon as the simulator has logged `count` requests (or after
    // `limit` seconds, so that a broken cycle cannot hang the test), from inside the cycle's
    // event processing.
    void whenRequests(std::size_t count, std::function<void()> action, double limit = 20.0) {
        whenCommands([this, count] { return sim->requests().size() >= count; }, action, limit);
    }
    // The same, as soon as `ready` says so.
    void whenCommands(std::function<bool()> ready, std::function<void()> action,
                      double limit = 20.0) {
        const double deadline = Timer() + limit;
        auto timer = std::make_unique<QTimer>();
        QTimer *t = timer.get();
        t->setInterval(2);
        QObject::connect(t, &QTimer::timeout, [t, ready, deadline, action] {
            if (!ready() && Timer() < deadline) return;
            t->stop();
            action();
        });
        t->start();
        timers_.push_back(std::move(timer));
    }
    // Runs `action` `seconds` from now, from inside the cycle's event processing.
    void after(double seconds, std::function<void()> action) {
        auto timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        QObject::connect(timer.get(), &QTimer::timeout, action);
        timer->start(static_cast<int>(seconds * 1000));
        timers_.push_back(std::move(timer));
    }

    // Clicks RUN on `panel` and returns once its cycle has ended, with the seconds from the
    // click until then. A cycle still running after 30 s is stopped, and the test fails.
    double runCycle(int panel, int runButton) {
        bool forced = false;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [&forced] {
            forced = true;
            StopFlag = 1;
        });
        watchdog.start(30000);
        click(panel, runButton);
        // The commit is queued now; it runs the whole cycle nested inside this call.
        const double start = Timer();
        ProcessSystemEventsUntil(start + 0.05);
        const double ended = Timer();
        Pump(0.1); // what the cycle posted on its way out (STOP's commit)
        EXPECT_FALSE(forced) << "the cycle did not end by itself";
        return ended - start;
    }

    // The status texts shown on `line`, in order.
    static std::vector<std::string> texts(int line) {
        std::vector<std::string> out;
        for (const StatusEntry &e : g_status)
            if (e.line == line) out.push_back(e.text);
        return out;
    }
    // When `text` was first shown on `line` (negative: never).
    static double shownAt(int line, const std::string &text) {
        for (const StatusEntry &e : g_status)
            if (e.line == line && e.text == text) return e.time;
        return -1.0;
    }

    std::vector<std::uint16_t> commands() const {
        std::vector<std::uint16_t> out;
        for (const hxsim::RequestRecord &r : sim->requests())
            out.push_back(r.command);
        return out;
    }

  private:
    std::vector<std::unique_ptr<QTimer>> timers_;
};

} // namespace acqtest
