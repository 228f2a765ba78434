// Loading the panels of both front ends and placing the child panels.
#include "frontend.h"
#include "panels.h"
#include "startup.h"

#include "toolkit.h"

namespace {

struct ChildPanel {
    int *handle;
    int resourceId;
    int top;
    int left;
};

// In load order: the children of PANEL, then the children of TSDPANEL.
const ChildPanel mainChildren[] = {
    {&Para0Panel, PARA0PANEL, 91, 5},
    {&Para1Panel, PARA1PANEL, 91, 5},
    {&Para2Panel, PARA2PANEL, 91, 5},
    {&CalibPanel, CALIBPANEL, 91, 5},
    {&RecorderPanel, RECORDERPANEL, 91, 5},
    {&StatsPanel, STATSPANEL, 91, 5},
    {&ConnectPanel, CONNECTPANEL, 313, 377},
    {&PlantPanel, PLANTPANEL, 96, 377},
    {&TsdPanel, TSDPANEL, 3, 3},
};
const ChildPanel tsdChildren[] = {
    {&TsdNumPanel, TSDNUMPANEL, 6, 10},     {&TsdValuePanel, TSDVALUEPANEL, 331, 10},
    {&TsdGraphPanel, TSDGRAPHPANEL, 6, 10}, {&TsdRecorderPanel, TSDRECORDERPANEL, 6, 10},
    {&TsdVideoPanel, TSDVIDEOPANEL, 6, 10}, {&TsdPara0Panel, TSDPARA0PANEL, 6, 10},
    {&TsdPara1Panel, TSDPARA1PANEL, 6, 10}, {&TsdPara2Panel, TSDPARA2PANEL, 6, 10},
    {&OffsetPanel, OFFSETPANEL, 6, 10},     {&TsdConnectPanel, TSDCONNECTPANEL, 158, 344},
};

template <std::size_t N> int loadChildren(int parent, const ChildPanel (&children)[N]) {
    for (const ChildPanel &child : children) {
        *child.handle = LoadPanel(parent, HxPanelsFile, child.resourceId);
        if (*child.handle < 0) return -1;
    }
    return 0;
}

template <std::size_t N> void placeChildren(const ChildPanel (&children)[N]) {
    for (const ChildPanel &child : children)
        SetPanelPos(*child.handle, child.top, child.left);
}

template <std::size_t N> void discardChildren(const ChildPanel (&children)[N]) {
    for (const ChildPanel &child : children) {
        if (*child.handle > 0) DiscardPanel(*child.handle);
        *child.handle = 0;
    }
}

} // namespace

int LoadAllPanels() {
    RegisterHxPanels();
    MainPanel = LoadPanel(0, HxPanelsFile, PANEL);
    if (MainPanel < 0) return -1;
    if (loadChildren(MainPanel, mainChildren) < 0 || loadChildren(TsdPanel, tsdChildren) < 0)
        return -1;
    placeChildren(mainChildren);
    placeChildren(tsdChildren);
    // The recorder's path boxes show the file chosen with the file button; typing there would
    // change nothing.
    SetCtrlAttribute(RecorderPanel, RECORDERPANEL_TBOXRecFile, ATTR_CTRL_MODE, VAL_INDICATOR);
    SetCtrlAttribute(TsdRecorderPanel, TSDRECORDERPANEL_TBOXRecFile, ATTR_CTRL_MODE, VAL_INDICATOR);
    // The touch-screen front end is worked with a finger: large step buttons on its numbers.
    SetPanelAttribute(TsdPanel, ATTR_PANEL_TOUCH, 1);
    for (const ChildPanel &child : tsdChildren)
        SetPanelAttribute(*child.handle, ATTR_PANEL_TOUCH, 1);
    // The window of an opened recording stands on its own beside the main panel.
    StatsViewPanel = LoadPanel(0, HxPanelsFile, STATSVIEWPANEL);
    if (StatsViewPanel < 0) return -1;
    return 0;
}

void ShowHelpAsTooltips() {
    CollectHelpTooltips(MainPanel);
    for (const ChildPanel &child : mainChildren)
        if (child.handle != &TsdPanel) CollectHelpTooltips(*child.handle);
}

void DiscardAllPanels() {
    if (StatsViewPanel > 0) DiscardPanel(StatsViewPanel);
    StatsViewPanel = 0;
    discardChildren(tsdChildren);
    // TSDPANEL is a child of PANEL but goes after its own children, before PANEL.
    int tsd = TsdPanel;
    TsdPanel = 0;
    for (const ChildPanel &child : mainChildren) {
        if (child.handle == &TsdPanel) continue;
        if (*child.handle > 0) DiscardPanel(*child.handle);
        *child.handle = 0;
    }
    if (tsd > 0) DiscardPanel(tsd);
    if (MainPanel > 0) DiscardPanel(MainPanel);
    MainPanel = 0;
}
