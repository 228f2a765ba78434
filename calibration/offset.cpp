// The virtual offset on the touch-screen offset view: computed from a reference part, read
// from and written to the MASTER's XF page 1 together with the rest of its record.
#include "popup.h"
#include "xfhold.h"
#include "xflash.h"

#include "com232.h"
#include "identify.h"
#include "panels.h"
#include "parampages.h"
#include "service.h"
#include "toolkit.h"

namespace {

double offsetValue(int control) {
    double value = 0.0;
    GetCtrlVal(OffsetPanel, control, &value);
    return value;
}

unsigned int calibField(int control) {
    unsigned int value = 0;
    GetCtrlVal(CalibPanel, control, &value);
    return value;
}

// The touch-screen cycle may wait underneath while the view is open: let its answer in first
// and hand the link back afterwards.
void beginLinkUse() {
    AwaitPolledAnswer();
    AwaitSuspendedCycleAnswer();
}

} // namespace

int CC_CBTNCalculateOffset(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT) return 0;
    double offset =
        offsetValue(OFFSETPANEL_NUMOffsetReference) -
        (offsetValue(OFFSETPANEL_NUMOffsetSlave) + offsetValue(OFFSETPANEL_NUMOffsetMaster));
    if (offset < 0.0) offset = 0.0;
    SetCtrlVal(OffsetPanel, OFFSETPANEL_NUMVirtualOffset, offset);
    return 0;
}

int CC_CBTNReadOffset(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT || FlashWriteRunning()) return 0;
    beginLinkUse();
    const int read = ReadCalibPage1(SENSOR_MASTER);
    HandLinkBackToCycle();
    if (read != 1) return 0;
    ShowCalibrationColumn(SENSOR_MASTER, true);
    SetCtrlVal(OffsetPanel, OFFSETPANEL_NUMVirtualOffset,
               UmFieldToMm(Sensor.Calib[SENSOR_MASTER].VirtualOffset));
    return 0;
}

int CC_CBTNWriteOffset(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT || FlashWriteRunning()) return 0;
    CalibrationRecord &master = Sensor.Calib[SENSOR_MASTER];
    master.CalWord1 = static_cast<std::uint16_t>(calibField(CALIBPANEL_NUMCalWord1Master));
    master.CalWord0 = static_cast<std::uint16_t>(calibField(CALIBPANEL_NUMCalWord0Master));
    master.CalWord2 = static_cast<std::uint16_t>(calibField(CALIBPANEL_NUMCalWord2Master));
    master.VirtualOffset = MmToUmField(offsetValue(OFFSETPANEL_NUMVirtualOffset));
    master.Range = calibField(CALIBPANEL_NUMRangeMaster);
    double factor = 0.0;
    GetCtrlVal(CalibPanel, CALIBPANEL_NUMScaleFactorMaster, &factor);
    master.ScaleFactor = ScaleFactorField(factor);
    // The calibration page shows the offset the record now holds, so that its next page-1
    // write or a SEND, which read the page back, keep it.
    ShowCalibrationColumn(SENSOR_MASTER, true);
    SetCtrlVal(CalibPanel, CALIBPANEL_NUMVirtualOffsetSlave,
               static_cast<unsigned int>(master.VirtualOffset));
    beginLinkUse();
    {
        const FlashWriteHold hold;
        WriteCalibPage1(SENSOR_MASTER);
    }
    HandLinkBackToCycle();
    return 0;
}
