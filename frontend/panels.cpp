// The panel handles of both front ends and the shell state every front-end routine reads.
#include "panels.h"

int MainPanel = 0;
int Para0Panel = 0;
int Para1Panel = 0;
int Para2Panel = 0;
int CalibPanel = 0;
int RecorderPanel = 0;
int StatsPanel = 0;
int StatsViewPanel = 0;
int ConnectPanel = 0;
int PlantPanel = 0;
int TsdPanel = 0;
int TsdNumPanel = 0;
int TsdValuePanel = 0;
int TsdGraphPanel = 0;
int TsdRecorderPanel = 0;
int TsdVideoPanel = 0;
int TsdPara0Panel = 0;
int TsdPara1Panel = 0;
int TsdPara2Panel = 0;
int OffsetPanel = 0;
int TsdConnectPanel = 0;

int TsdMode = 0;
int ZoomState = 0;

const char VersionText[] = "Version 3.18";
const char BuildDateText[] = "Build-Date: 03/Sep/14";
const char TitleText[] = "K-VEX-HX-MS-Scope";
