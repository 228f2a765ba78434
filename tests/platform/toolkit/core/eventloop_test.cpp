// The event loop: waits must sleep rather than spin, see their deadline, and nest.
#include "fixture.h"

#include <QTimer>

#include <sys/resource.h>

namespace {

double cpuSeconds() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
}

TEST(EventLoop, UntilReturnsAtItsDeadlineWhenNothingHappens) {
    settle();
    const double deadline = Timer() + 0.2;
    while (Timer() < deadline)
        ProcessSystemEventsUntil(deadline);
    EXPECT_GE(Timer(), deadline);
}

TEST(EventLoop, IdleWaitLoopSleepsInsteadOfSpinning) {
    settle();
    const double cpu0 = cpuSeconds();
    const double start = Timer();
    int turns = 0;
    while (Timer() - start < 0.5) {
        ProcessSystemEvents();
        ++turns;
    }
    const double wall = Timer() - start;
    const double cpu = cpuSeconds() - cpu0;
    EXPECT_LT(cpu, 0.3 * wall) << "cpu " << cpu << " s over " << wall << " s wall";
    EXPECT_GT(turns, 5); // it does return regularly, so a loop sees its own deadline
}

TEST(EventLoop, WaitWakesForAnEventBeforeTheDeadline) {
    bool fired = false;
    QTimer::singleShot(20, [&] { fired = true; });
    // Far enough that only a wait that ignores the event could reach it.
    const double deadline = Timer() + 60.0;
    while (!fired && Timer() < deadline)
        ProcessSystemEventsUntil(deadline);
    EXPECT_TRUE(fired);
    EXPECT_LT(Timer(), deadline);
}

TEST(EventLoop, RunUserInterfaceReturnsTheCodeGivenToQuit) {
    QTimer::singleShot(10, [] { QuitUserInterface(7); });
    EXPECT_EQ(RunUserInterface(), 7);
    // A quit that comes before the loop starts is not lost.
    QuitUserInterface(3);
    EXPECT_EQ(RunUserInterface(), 3);
}

TEST(EventLoop, QuitFromANestedWaitEndsTheLoopAfterTheWaitReturns) {
    bool waitEnded = false;
    QTimer::singleShot(10, [&] {
        // A callback that waits, like a measurement cycle, and is asked to quit meanwhile.
        QTimer::singleShot(10, [] { QuitUserInterface(5); });
        const double end = Timer() + 0.1;
        while (Timer() < end)
            ProcessSystemEventsUntil(end);
        waitEnded = true;
    });
    EXPECT_EQ(RunUserInterface(), 5);
    EXPECT_TRUE(waitEnded);
}

} // namespace
