// The plant link of this run: the [PLANT] section of the settings file and the link that
// publishes the measurement feed to the broker.
#pragma once

#include "plantlink.h"
#include "plantsettings.h"

class IniText;

// The section as read at start-up (an empty text: the defaults), and back into the file that
// is written.
void ReadPlantSection(const IniText &ini);
void PutPlantSection(IniText &ini);

// Starts the link when the settings enable it and attaches it to the measurement feed.
void StartPlantLink();
// Detaches the link from the feed and stops it.
void StopPlantLink();

const PlantSettings &PlantLinkSettings();
// Takes new settings and restarts the link with them. Empty, or why they were refused (the
// link's own troubles are in its status).
std::string ApplyPlantLinkSettings(const PlantSettings &settings);
PlantStatus PlantLinkStatus();

// The popup's texts from the link's status; a new error also goes to the status line.
void RefreshPlantPopup();
// Callbacks of the PLANT button and the PLANT popup.
int CC_BTNPlant(int panel, int control, int event, void *callbackData, int eventData1,
                int eventData2);
int CC_BTNPlantApply(int panel, int control, int event, void *callbackData, int eventData1,
                     int eventData2);
int CC_BTNPlantClose(int panel, int control, int event, void *callbackData, int eventData1,
                     int eventData2);
int CC_TIMERPlantRefresh(int panel, int control, int event, void *callbackData, int eventData1,
                         int eventData2);
