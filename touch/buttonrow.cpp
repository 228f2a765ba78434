// Dimming of the touch-screen button row and of the recorder view's settings.
#include "touch.h"

#include "acquisition.h"
#include "panels.h"
#include "toolkit.h"

namespace {

// The TSDPANEL controls that DimmTSD_RUNSTOPVIDEObuttons dims or undims as one group; a control
// added here follows the same switch.
const int buttonRow[] = {
    TSDPANEL_BTNRun,      TSDPANEL_BTNStop,  TSDPANEL_BTNVideo, TSDPANEL_ButtonTeach,
    TSDPANEL_ButtonReset, TSDPANEL_BTNSend,  TSDPANEL_BTNGet,   TSDPANEL_RBTRam,
    TSDPANEL_RBTEeprom,   TSDPANEL_TEXTIdle,
};

// The recorder view's time and file settings, dimmed together while a recording is prepared and
// given back when it stops.
const int recorderSettings[] = {
    TSDRECORDERPANEL_NEDITRecTime,      TSDRECORDERPANEL_RINGRecTimeAdd,
    TSDRECORDERPANEL_PICBTNinctimeUP,   TSDRECORDERPANEL_PICBTNinctimeDOWN,
    TSDRECORDERPANEL_TSD_PICBTNrecfile, TSDRECORDERPANEL_RBToutfile,
};

} // namespace

int OffsetViewOpen = 0;

void DimmTSD_RUNSTOPVIDEObuttons(int dimmed) {
    for (int control : buttonRow)
        SetCtrlAttribute(TsdPanel, control, ATTR_DIMMED, dimmed != 0);
    // RUN gets the idle colour whether the row is dimmed or undimmed, so no running colour
    // outlives the call.
    SetCtrlAttribute(TsdPanel, TSDPANEL_BTNRun, ATTR_TEXT_BGCOLOR, TsdIdleButtonColour);
}

void DimmTSD_RECsettings(int dimmed) {
    for (int control : recorderSettings)
        SetCtrlAttribute(TsdRecorderPanel, control, ATTR_DIMMED, dimmed != 0);
}
