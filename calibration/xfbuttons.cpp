// The XF buttons of the calibration page. They stand where the information box stands in
// display mode, so a right double click on them leaves edit mode as it entered it.
#include "popup.h"
#include "xflash.h"

#include "com232.h"
#include "identify.h"
#include "panels.h"
#include "service.h"
#include "toolkit.h"
#include "utility.h"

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

void writeCalibration() {
    const SensorSide sensor = CalibPageSensor();
    const int page1 = optionSet(CALIBPANEL_BINSWWritePage1);
    const int table = optionSet(CALIBPANEL_BINSWWriteLinTable);
    TakeCalibrationFields();
    if (!page1 && !table) return;
    beginLinkUse();
    // A record that did not arrive is no ground for rewriting the table behind it.
    const bool recordWritten = !page1 || WriteCalibPage1(sensor) == 1;
    if (recordWritten && table) WriteLinearisationTable(sensor, LinearisationTable[sensor]);
    HandLinkBackToCycle();
}

void readCalibration() {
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
