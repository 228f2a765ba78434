// Erase and write requests for the external flash, the page-1 record write, and the table
// sequence with its progress bar.
#include "xflash.h"
#include "xfhold.h"

#include "com232.h"
#include "feed.h"
#include "popup.h"
#include "panels.h"
#include "serialport.h"
#include "toolkit.h"
#include "utility.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The progress bar spans the flash from page 0 to the end of page 9.
constexpr double ProgressAxisMin = 4096.0; // 0x1000
constexpr double ProgressAxisMax = 6656.0; // 0x1A00

int g_progressPlot[2] = {0, 0}; // the bar drawn last on each sensor's graph

void putWord(int index, std::uint16_t value) {
    RequestBuffer[2 * index] = static_cast<unsigned char>(value >> 8);
    RequestBuffer[2 * index + 1] = static_cast<unsigned char>(value & 0xFF);
}

// The page an address lies in, or -1 outside pages 0-9.
int pageOf(std::uint16_t address) {
    if (address < XFBase || address >= XFPageStart(XFLastTablePage + 1)) return -1;
    return (address - XFBase) / XFPageWords;
}

std::string hexAddress(unsigned int address) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X", address & 0xFFFFu);
    return text;
}

// Sends the request standing in RequestBuffer and waits for the electronics' own answer to
// it. The queues are flushed first, so that nothing left from before is taken for the answer.
int exchangePrebuilt(std::uint16_t command, std::uint16_t argument) {
    FlushInQ(ComPort);
    FlushOutQ(ComPort);
    CommandWord = command;
    ArgumentWord = argument;
    ResponseCode = 0;
    LinkTimedOut = 0;
    WriteRequestBuffer();
    if (AwaitOwnAnswer(command, Timer())) return 1;
    SetStatusText(LinkFailureText("Timeout-RS-232..."));
    LinkTimedOut = 1;
    return 0;
}

// StatusText for an acknowledged step on page `page`: "XF-master-write OK: PAGE2 ... 0x"; the
// SLAVE texts carry a second blank so that both line up.
void setPageText(const char *what, SensorSide sensor, int page) {
    if (page < 0) return; // outside the pages the text keeps what it said
    char text[StatusTextMax + 1];
    std::snprintf(text, sizeof text, "XF-%s-%s%s OK: PAGE%d ... 0x",
                  sensor == SENSOR_MASTER ? "master" : "slave", what,
                  sensor == SENSOR_MASTER ? "" : " ", page);
    SetStatusText(text);
}

void showAddressText(unsigned int address) {
    ShowStatus(STATUS_MAIN, (std::string(StatusText) + hexAddress(address)).c_str());
}

int barGraphOf(SensorSide sensor) {
    return sensor == SENSOR_MASTER ? PANEL_GRAPHBarMaster : PANEL_GRAPHBarSlave;
}

void drawProgress(SensorSide sensor, unsigned int address) {
    const int graph = barGraphOf(sensor);
    SetAxisScalingMode(MainPanel, graph, VAL_XAXIS, VAL_MANUAL, ProgressAxisMin, ProgressAxisMax);
    // One growing bar, not 256 stacked ones.
    if (g_progressPlot[sensor] > 0)
        DeleteGraphPlot(MainPanel, graph, g_progressPlot[sensor], VAL_NO_DRAW);
    g_progressPlot[sensor] = PlotRectangle(MainPanel, graph, 1.0, 0.0, static_cast<double>(address),
                                           1.0, VAL_GREEN, VAL_GREEN);
}

// Waits, processing events; false when STOP asked the write to end meanwhile.
bool settle(double seconds) {
    const double end = Timer() + seconds;
    while (Timer() < end && !FlashWriteStopAsked())
        ProcessSystemEventsUntil(end);
    return !FlashWriteStopAsked();
}

const char *sideName(SensorSide sensor) {
    return sensor == SENSOR_MASTER ? "master" : "slave";
}

void showText(const std::string &text) {
    SetStatusText(text.c_str());
    ShowStatus(STATUS_MAIN, StatusText);
}

// The text that ends a stopped table write: which step failed where, and why.
void reportStop(const char *what, SensorSide sensor, std::uint16_t address) {
    const std::string cause = StatusText;
    showText(std::string("XF-") + sideName(sensor) + "-" + what + " FAILED: PAGE" +
             std::to_string(pageOf(address)) + " ... 0x" + hexAddress(address) + " - stopped (" +
             cause + ")");
}

// The text that ends a table write STOP ended: the pages hold part of a table.
void reportIncomplete(const char *what, SensorSide sensor, std::uint16_t address) {
    showText(std::string("XF-") + sideName(sensor) + "-" + what + " STOPPED before PAGE" +
             std::to_string(pageOf(address)) + " ... 0x" + hexAddress(address) + ": " +
             XFTableIncompleteText);
}

} // namespace

// Tells the measurement feed what was written to a sensor's flash and how it went.
static int postWritten(SensorSide sensor, const char *what, int result) {
    PostFeedEvent(FeedEventKind::CalibrationWritten, sensor, what,
                  result == 1 ? "written" : StatusText,
                  LinTableLoaded(sensor) ? LinTableFile(sensor) : std::string());
    return result;
}

void BuildXFEraseRequest(std::uint16_t command, std::uint16_t address) {
    std::memset(RequestBuffer, 0, FrameBytes);
    putWord(0, 0x0055);
    putWord(1, command & 0x00FF);
    putWord(2, address);
}

void BuildXFWriteRequest(std::uint16_t command, std::uint16_t address, std::uint16_t count,
                         const std::uint16_t *words) {
    std::memset(RequestBuffer, 0, FrameBytes);
    putWord(0, 0x0055);
    putWord(1, command & 0x00FF);
    putWord(2, address);
    putWord(3, count);
    for (int i = 0; i < count && i < XFMaxWordsPerFrame; ++i)
        putWord(4 + i, words[i]);
}

int WriteCalibPage1(SensorSide sensor) {
    const bool master = sensor == SENSOR_MASTER;
    // The record goes to the sensor whole: unread, it holds start-up values or another
    // sensor's, and they would replace the sensor's own words.
    if (Sensor.CalibRead[sensor] != 1) {
        SetStatusText(master ? XFMasterRecordUnreadText : XFSlaveRecordUnreadText);
        ShowStatus(STATUS_MAIN | STATUS_TSD, StatusText);
        return 0;
    }
    std::memset(FramePayload, 0, sizeof FramePayload);
    PackCalibrationRecord(Sensor.Calib[sensor], FramePayload);
    AckRequest request;
    request.command = XFWritePage1Command;
    request.argument = master ? XFMasterRecordAddress : XFSlaveRecordAddress;
    request.payload = FramePayload;
    request.successText =
        master ? "XF-write-master OK: PAGE1 ..." : "XF-write-slave  OK: PAGE1 ...";
    request.statusLines = STATUS_MAIN | STATUS_TSD;
    request.ownAnswerOnly = true;
    return postWritten(sensor, "calibration record", AcknowledgedExchange(request));
}

int EraseXFPage(std::uint16_t address, SensorSide sensor) {
    const std::uint16_t command = XFEraseCommand(sensor);
    BuildXFEraseRequest(command, address);
    if (!exchangePrebuilt(command, address)) {
        ShowStatus(STATUS_MAIN, StatusText);
        return 0;
    }
    if (address % XFPageWords == 0) setPageText("erase", sensor, pageOf(address));
    showAddressText(address);
    return 1;
}

int WriteXFWords(std::uint16_t count, std::uint16_t base, std::uint16_t offset,
                 const std::uint16_t *table, SensorSide sensor) {
    const std::uint16_t command = XFWriteCommand(sensor);
    const auto address = static_cast<std::uint16_t>(base + offset);
    BuildXFWriteRequest(command, address, count, table + offset);
    const int acknowledged = exchangePrebuilt(command, address);
    if (acknowledged) {
        if (address % XFPageWords == 0) setPageText("write", sensor, pageOf(address));
        showAddressText(address + XFWordsPerFrame - 1u);
    } else {
        ShowStatus(STATUS_MAIN, StatusText);
    }
    drawProgress(sensor, address);
    return acknowledged;
}

int WriteLinearisationTable(SensorSide sensor, const std::uint16_t *table) {
    // The bar graph changes its scale for the progress: what it showed before means nothing
    // there, nor does a bar left from an earlier write.
    DeleteGraphPlot(MainPanel, barGraphOf(sensor), -1, VAL_DELAYED_DRAW);
    g_progressPlot[sensor] = 0;
    for (int page = XFFirstTablePage; page <= XFLastTablePage; ++page) {
        const std::uint16_t address = XFPageStart(page);
        if (FlashWriteStopAsked()) {
            reportIncomplete("erase", sensor, address);
            return -1;
        }
        if (!EraseXFPage(address, sensor)) {
            reportStop("erase", sensor, address);
            return postWritten(sensor, "linearisation table", 0);
        }
        settle(XFEraseSettle); // a STOP meanwhile is seen before the next frame
    }
    const int frames = (XFLastTablePage - XFFirstTablePage + 1) * XFPageWords / XFWordsPerFrame;
    for (int i = 0; i < frames; ++i) {
        const auto offset = static_cast<std::uint16_t>(XFWordsPerFrame * i);
        const auto address = static_cast<std::uint16_t>(XFTableBase + offset);
        if (FlashWriteStopAsked()) {
            reportIncomplete("write", sensor, address);
            return -1;
        }
        if (!WriteXFWords(XFWordsPerFrame, XFTableBase, offset, table, sensor)) {
            reportStop("write", sensor, address);
            return postWritten(sensor, "linearisation table", 0);
        }
    }
    return postWritten(sensor, "linearisation table", 1);
}
