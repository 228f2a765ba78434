// The panels of both front ends: handles returned by LoadPanel at start-up, kept until exit,
// and the shell state every front-end routine reads.
#pragma once

#include "HxPanels.h" // panel resource ids and control ids, generated from the forms

// Main front end and its pages and popup.
extern int MainPanel;     // PANEL
extern int Para0Panel;    // PARA0PANEL
extern int Para1Panel;    // PARA1PANEL
extern int Para2Panel;    // PARA2PANEL
extern int CalibPanel;    // CALIBPANEL
extern int RecorderPanel; // RECORDERPANEL
extern int ConnectPanel;  // CONNECTPANEL
extern int PlantPanel;    // PLANTPANEL
extern int StatsPanel;    // STATSPANEL, the statistics page
extern int StatsViewPanel; // STATSVIEWPANEL, the window of an opened recording
// Touch-screen front end and its views and popup.
extern int TsdPanel;         // TSDPANEL
extern int TsdNumPanel;      // TSDNUMPANEL
extern int TsdValuePanel;    // TSDVALUEPANEL
extern int TsdGraphPanel;    // TSDGRAPHPANEL
extern int TsdRecorderPanel; // TSDRECORDERPANEL
extern int TsdVideoPanel;    // TSDVIDEOPANEL
extern int TsdPara0Panel;    // TSDPARA0PANEL
extern int TsdPara1Panel;    // TSDPARA1PANEL
extern int TsdPara2Panel;    // TSDPARA2PANEL
extern int OffsetPanel;      // OFFSETPANEL
extern int TsdConnectPanel;  // TSDCONNECTPANEL

// Shell state.
extern int TsdMode;   // 1 while the touch-screen panel is the front end
extern int ZoomState; // last state of the history chart's zoom toggles

// The program texts.
extern const char VersionText[];
extern const char BuildDateText[];
extern const char TitleText[];
