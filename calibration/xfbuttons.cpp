// The XF buttons of the calibration page. They stand where the information box stands in
// display mode, so a right double click on them leaves edit mode as it entered it.
#include "popup.h"
#include "xfhold.h"
#include "xflash.h"

#include "com232.h"
#include "identify.h"
#include "panels.h"
#include "service.h"
#include "toolkit.h"
#include "utility.h"

#include <string>
#include <vector>

namespace {

void settle(double seconds) {
    const double end = Timer() + seconds;
    while (Timer() < end)
        ProcessSystemEventsUntil(end);
}

int optionSet(int control) {
    int value = 0;
    GetCtrlVal(CalibPanel, control, &value);
    return value;
}

// A cycle may wait underneath (the page stays usable during RUN): let its answer in first and
// hand the link back afterwards, as the service commands do.
void beginLinkUse() {
    AwaitPolledAnswer();
    AwaitSuspendedCycleAnswer();
}

// Refuses a write the page cannot stand behind: a table never loaded for this sensor (or
// whose last file choice failed) would put zeros or another file's table into its flash.
bool tableLoadedFor(SensorSide sensor) {
    if (LinTableLoaded(sensor)) return true;
    const bool master = sensor == SENSOR_MASTER;
    SetStatusText(master ? "XF-master-write refused: no calib.-file loaded for the MASTER!"
                         : "XF-slave-write refused: no calib.-file loaded for the SLAVE!");
    ShowStatus(STATUS_MAIN, StatusText);
    return false;
}

void writeCalibration() {
    if (FlashWriteRunning()) return; // a second press while the first write runs
    const SensorSide sensor = CalibPageSensor();
    const int page1 = optionSet(CALIBPANEL_BINSWWritePage1);
    const int table = optionSet(CALIBPANEL_BINSWWriteLinTable);
    TakeCalibrationFields();
    if (!page1 && !table) return;
    if (table && !tableLoadedFor(sensor)) return;
    // What goes to the flash is the table as it stands now.
    const std::vector<std::uint16_t> snapshot(LinearisationTable[sensor],
                                              LinearisationTable[sensor] + LinTableWords);
    beginLinkUse();
    {
        const FlashWriteHold hold;
        // A record that did not arrive is no ground for rewriting the table behind it.
        const bool recordWritten = !page1 || WriteCalibPage1(sensor) == 1;
        if (!recordWritten && table) {
            SetStatusText((std::string(StatusText) + " - table not written!").c_str());
            ShowStatus(STATUS_MAIN, StatusText);
        } else if (table) {
            WriteLinearisationTable(sensor, snapshot.data());
        }
    }
    HandLinkBackToCycle();
}

void readCalibration() {
    if (FlashWriteRunning()) return;
    beginLinkUse();
    if (ReadCalibPage1(SENSOR_MASTER) == 1) {
        settle(0.1);
        const int slave = ReadCalibPage1(SENSOR_SLAVE);
        ShowCalibrationColumn(SENSOR_MASTER, true);
        if (slave == 1) ShowCalibrationColumn(SENSOR_SLAVE, true);
    }
    HandLinkBackToCycle();
}

int toggleEditMode() {
    SetCalibEditMode(CalibEditMode == 0 ? 0 : 1);
    return 0;
}

} // namespace

int CC_BTNWriteCalibXF(int, int, int event, void *, int, int) {
    if (event == EVENT_RIGHT_DOUBLE_CLICK) return toggleEditMode();
    if (event == EVENT_COMMIT) writeCalibration();
    return 0;
}

int CC_BTNReadCalibXF(int, int, int event, void *, int, int) {
    if (event == EVENT_RIGHT_DOUBLE_CLICK) return toggleEditMode();
    if (event == EVENT_COMMIT) readCalibration();
    return 0;
}
