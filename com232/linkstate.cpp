// Link state shared by every sequence, and the routing of status texts to the front ends.
#include "com232.h"

#include <cstring>
#include <initializer_list>

// Starts at 1, the port number used until a connection sets another.
std::uint16_t ComPort = 1;
std::uint16_t CommandWord = 0;
std::uint16_t ArgumentWord = 0;
std::int32_t ResponseCode = 0;
std::int32_t FrameReceived = 0;
std::int32_t LinkTimedOut = 0;
// Starts at 1: the waits in service.cpp and videoblock.cpp take 1 as stopped and 0 as a
// measurement cycle suspended underneath.
std::int32_t StopFlag = 1;
char StatusText[StatusTextMax + 1] = "";
unsigned char RequestBuffer[LinkBufferBytes] = {};
unsigned char ReceiveBuffer[LinkBufferBytes] = {};
std::uint16_t FramePayload[PayloadWords] = {};

namespace {
StatusDisplayFn g_show = nullptr;
FrontEndFn g_touchInFront = nullptr;
} // namespace

void SetStatusText(const char *text) {
    if (!text) text = "";
    // strnlen caps the copy at StatusTextMax characters, so a longer text is cut there and always
    // ends with the terminator; a null text becomes an empty status.
    size_t n = strnlen(text, StatusTextMax);
    std::memcpy(StatusText, text, n);
    StatusText[n] = '\0';
}

void SetStatusDisplay(StatusDisplayFn show) {
    g_show = show;
}

void SetFrontEndQuery(FrontEndFn touchScreenInFront) {
    g_touchInFront = touchScreenInFront;
}

int TouchScreenInFront() {
    // Without a registered query, or when it answers anything but 1, the main front end counts as
    // in front.
    return (g_touchInFront && g_touchInFront() == 1) ? 1 : 0;
}

void ShowStatus(int lines, const char *text) {
    if (!g_show || !text) return;
    // STATUS_FRONT is resolved to the status line of whichever front end is in front; the other
    // bits pass through as given.
    if (lines & STATUS_FRONT) lines |= TouchScreenInFront() ? STATUS_TSD : STATUS_MAIN;
    for (int line : {STATUS_MAIN, STATUS_TSD, STATUS_COM_MAIN, STATUS_COM_TSD})
        if (lines & line) g_show(line, text);
}
