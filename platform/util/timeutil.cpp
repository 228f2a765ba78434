// Clock and calendar helpers.
#include "utility.h"

#include <cerrno>
#include <cstdio>
#include <ctime>

double Timer() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void Delay(double seconds) {
    // The negated test also rejects NaN, not only zero and negative values.
    if (!(seconds > 0.0)) return;
    // ts doubles as the remainder: nanosleep writes the unslept time back into it, so each retry
    // after a signal sleeps only what is left.
    timespec ts{};
    // e.g. 1.25 s gives tv_sec 1 and tv_nsec 250000000.
    ts.tv_sec = static_cast<time_t>(seconds);
    ts.tv_nsec = static_cast<long>((seconds - static_cast<double>(ts.tv_sec)) * 1e9);
    // Sleep the whole time even when a signal interrupts us.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

static std::tm localNow() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return tm;
}

std::string DateStr() {
    std::tm tm = localNow();
    char text[48];
    // tm_mon counts from 0 and tm_year from 1900, hence the adjustments.
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_year + 1900);
    return text;
}

std::string TimeStr() {
    std::tm tm = localNow();
    char text[48];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}
