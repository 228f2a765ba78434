// A shown test panel with its events recorded; discarded after each test.
#pragma once

#include "TkTestPanels.h"
#include "internal.h"
#include "recorder.h"
#include "toolkit.h"
#include "utility.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

// Runs what is pending (queued commits) for a short while.
inline void settle(double seconds = 0.05) {
    const double end = Timer() + seconds;
    while (Timer() < end)
        ProcessSystemEventsUntil(end);
}

class PanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        panel = LoadPanel(0, TkTestPanelsFile, TESTPANEL);
        ASSERT_GT(panel, 0);
        ASSERT_EQ(DisplayPanel(panel), 0);
        window = tkControlWidget(panel, TESTPANEL_BTNGo)->window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        settle();
        g_events.clear();
        g_goCommitAction = nullptr;
        g_goLeftClickAction = nullptr;
        g_tickAction = nullptr;
        g_stopFlag = 1;
    }
    void TearDown() override {
        DiscardPanel(panel);
        settle();
    }
    QWidget *widget(int control) const { return tkControlWidget(panel, control); }

    int panel = 0;
    QWidget *window = nullptr;
};
