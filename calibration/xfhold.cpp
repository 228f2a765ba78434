// Holding the line for a flash write: what is dimmed meanwhile, and how STOP ends it.
#include "xfhold.h"

#include "acquisition.h"
#include "frontend.h"
#include "panels.h"
#include "toolkit.h"

namespace {

struct HeldControl {
    int *panel;
    int control;
};

// Everything that could use the line, start another write or change its inputs.
const HeldControl kHeldControls[] = {
    {&MainPanel, PANEL_BTNSend},
    {&MainPanel, PANEL_BTNGet},
    {&MainPanel, PANEL_BTNRun},
    {&MainPanel, PANEL_BTNVideo},
    {&MainPanel, PANEL_ButtonTeach},
    {&MainPanel, PANEL_ButtonReset},
    {&MainPanel, PANEL_RBTRam},
    {&MainPanel, PANEL_RBTEeprom},
    {&MainPanel, PANEL_RBTFile},
    {&MainPanel, PANEL_TOGGBTNConnect},
    {&MainPanel, PANEL_TOGGBTNtouchpanel},
    {&CalibPanel, CALIBPANEL_PICBTNSelectCalibFile},
    {&CalibPanel, CALIBPANEL_BINSWmasterslave},
    {&CalibPanel, CALIBPANEL_BINSWWritePage1},
    {&CalibPanel, CALIBPANEL_BINSWWriteLinTable},
    {&CalibPanel, CALIBPANEL_BTNWriteCalibXF},
    {&CalibPanel, CALIBPANEL_BTNReadCalibXF},
    {&Para1Panel, PARA1PANEL_CBTNSaveVideoThresholdA},
    {&Para2Panel, PARA2PANEL_CBTNSaveVideoThresholdB},
    {&RecorderPanel, RECORDERPANEL_CBTNStartRecord},
    {&ConnectPanel, CONNECTPANEL_CBTNTryToConnect},
    {&ConnectPanel, CONNECTPANEL_CBTNChangeBaudRate},
    {&ConnectPanel, CONNECTPANEL_CBTNAcceptComSetting},
    {&TsdPanel, TSDPANEL_BTNRun},
    {&TsdPanel, TSDPANEL_BTNVideo},
    {&TsdPanel, TSDPANEL_BTNSend},
    {&TsdPanel, TSDPANEL_BTNGet},
    {&TsdPanel, TSDPANEL_ButtonTeach},
    {&TsdPanel, TSDPANEL_ButtonReset},
    {&TsdPanel, TSDPANEL_RBTRam},
    {&TsdPanel, TSDPANEL_RBTEeprom},
    {&TsdPanel, TSDPANEL_TTOGG_Connect},
    {&TsdPanel, TSDPANEL_BTNexittouch},
    {&TsdPara1Panel, TSDPARA1PANEL_CBTNSaveVideoThresholdA},
    {&TsdPara2Panel, TSDPARA2PANEL_CBTNSaveVideoThresholdB},
    {&TsdRecorderPanel, TSDRECORDERPANEL_TBTN_TSDStartRecord},
    {&TsdConnectPanel, TSDCONNECTPANEL_CBTNTryToConnect},
    {&TsdConnectPanel, TSDCONNECTPANEL_CBTNChangeBaudRate},
    {&TsdConnectPanel, TSDCONNECTPANEL_CBTNAcceptComSetting},
    {&OffsetPanel, OFFSETPANEL_CBTNReadOffset},
    {&OffsetPanel, OFFSETPANEL_CBTNWriteOffset},
};

int g_holds = 0;

} // namespace

FlashWriteHold::FlashWriteHold() : stopFlagBefore_(StopFlag) {
    ++g_holds;
    SetLineHeld(1);
    for (const HeldControl &c : kHeldControls) {
        int dimmed = 0;
        GetCtrlAttribute(*c.panel, c.control, ATTR_DIMMED, &dimmed);
        dimmedBefore_.push_back(dimmed);
        SetCtrlAttribute(*c.panel, c.control, ATTR_DIMMED, 1);
    }
    // The write is the running operation: STOP, or closing the window, sets StopFlag to 1.
    // A cycle suspended underneath already runs with 0 and is stopped along with the write.
    StopFlag = 0;
}

FlashWriteHold::~FlashWriteHold() {
    const bool stopped = StopFlag != 0;
    for (std::size_t i = 0; i < dimmedBefore_.size(); ++i)
        SetCtrlAttribute(*kHeldControls[i].panel, kHeldControls[i].control, ATTR_DIMMED,
                         dimmedBefore_[i]);
    --g_holds;
    SetLineHeld(g_holds > 0 ? 1 : 0);
    if (!stopped) {
        StopFlag = stopFlagBefore_;
        return;
    }
    if (g_holds > 0) return;
    // Ended as STOP ends things, the write's own last text staying in front. A cycle that ran
    // underneath ends too, and the panels come back as STOP gives them back.
    EndStoppedFlashWrite(stopFlagBefore_ == 0 ? 1 : 0);
}

int FlashWriteRunning() {
    return g_holds > 0 ? 1 : 0;
}

int FlashWriteStopAsked() {
    return g_holds > 0 && StopFlag != 0 ? 1 : 0;
}
