// The PLANT popup of the main panel: the [PLANT] settings and the state of the link, refreshed
// on the popup's own clock rather than per answer.
#include "plant.h"

#include "inifile.h"
#include "panels.h"
#include "settings.h"
#include "startup.h"
#include "toolkit.h"

#include <string>

namespace {

// Pairs each text box with its PlantSettings member, so showSettings and shownSettings copy all
// text settings in one loop each, and a new text setting needs only one row.
struct TextField {
    int control;
    std::string PlantSettings::*member;
};
const TextField textFields[] = {
    {PLANTPANEL_TBOXPlantBroker, &PlantSettings::broker},
    {PLANTPANEL_TBOXPlantCaFile, &PlantSettings::caFile},
    {PLANTPANEL_TBOXPlantCert, &PlantSettings::clientCertificate},
    {PLANTPANEL_TBOXPlantKey, &PlantSettings::clientKey},
    {PLANTPANEL_TBOXPlantUser, &PlantSettings::user},
    {PLANTPANEL_TBOXPlantPasswordFile, &PlantSettings::passwordFile},
    {PLANTPANEL_TBOXPlantClientId, &PlantSettings::clientId},
    {PLANTPANEL_TBOXPlantStation, &PlantSettings::station},
    {PLANTPANEL_TBOXPlantGroup, &PlantSettings::sparkplugGroup},
    {PLANTPANEL_TBOXPlantNode, &PlantSettings::sparkplugNode},
};

std::string g_shownError; // the plant error last put on the status line

// A text box holds one line; anything after a line end is not part of the value.
std::string fieldText(int control) {
    std::string text;
    GetCtrlVal(PlantPanel, control, &text);
    // With no line end, find_first_of gives npos and substr keeps the whole text. "host\r\nx"
    // becomes "host".
    return text.substr(0, text.find_first_of("\r\n"));
}

void showSettings(const PlantSettings &s) {
    SetCtrlVal(PlantPanel, PLANTPANEL_BINSWPlantEnabled, s.enabled ? 1 : 0);
    SetCtrlVal(PlantPanel, PLANTPANEL_BINSWPlantTLS, s.tls ? 1 : 0);
    SetCtrlVal(PlantPanel, PLANTPANEL_RINGPlantFormat, static_cast<int>(s.format));
    SetCtrlVal(PlantPanel, PLANTPANEL_NUMPlantPort, s.port);
    SetCtrlVal(PlantPanel, PLANTPANEL_NUMPlantMaxRate, s.maxRate);
    SetCtrlVal(PlantPanel, PLANTPANEL_NUMPlantQueueMB, s.queueMb);
    for (const TextField &field : textFields)
        SetCtrlVal(PlantPanel, field.control, (s.*field.member).c_str());
}

// Starts from the stored settings, so any member that has no control on the popup keeps its value.
// Every control is then read over it.
PlantSettings shownSettings() {
    PlantSettings s = PlantLinkSettings();
    int value = 0;
    GetCtrlVal(PlantPanel, PLANTPANEL_BINSWPlantEnabled, &value);
    s.enabled = value != 0;
    GetCtrlVal(PlantPanel, PLANTPANEL_BINSWPlantTLS, &value);
    s.tls = value != 0;
    GetCtrlVal(PlantPanel, PLANTPANEL_RINGPlantFormat, &value);
    // Ring index 1 reads as Sparkplug and 2 as Both. Any other index, 0 included, reads as Json.
    s.format = value == 1 ? PlantFormat::Sparkplug : value == 2 ? PlantFormat::Both : PlantFormat::Json;
    GetCtrlVal(PlantPanel, PLANTPANEL_NUMPlantPort, &s.port);
    GetCtrlVal(PlantPanel, PLANTPANEL_NUMPlantMaxRate, &s.maxRate);
    GetCtrlVal(PlantPanel, PLANTPANEL_NUMPlantQueueMB, &s.queueMb);
    for (const TextField &field : textFields)
        s.*field.member = fieldText(field.control);
    return s;
}

} // namespace

// Reads the status once and writes the link state, the counts as in "12 sent, 0 queued, 3
// dropped", and the last error.
void RefreshPlantPopup() {
    const PlantStatus s = PlantLinkStatus();
    SetCtrlVal(PlantPanel, PLANTPANEL_TEXTPlantLink, s.link);
    const std::string counts = std::to_string(s.sent) + " sent, " + std::to_string(s.queued) +
                               " queued, " + std::to_string(s.dropped) + " dropped";
    SetCtrlVal(PlantPanel, PLANTPANEL_TEXTPlantCounts, counts.c_str());
    SetCtrlVal(PlantPanel, PLANTPANEL_TEXTPlantError, s.lastError.c_str());
    // A new trouble goes to the status line once; it is not repeated on every tick.
    if (s.lastError != g_shownError) {
        // Stored even when empty, so an error that clears and later comes back reaches the status
        // line again.
        g_shownError = s.lastError;
        if (!s.lastError.empty())
            SetCtrlVal(MainPanel, PANEL_TEXTStatus, ("Plant link: " + s.lastError).c_str());
    }
}

int CC_BTNPlant(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT) return 0;
    // Reloads the controls from the stored settings on every opening, so edits left without Apply
    // are gone when the popup is opened again.
    showSettings(PlantLinkSettings());
    RefreshPlantPopup();
    DisplayPanel(PlantPanel);
    return 0;
}

int CC_BTNPlantApply(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT) return 0;
    // On a refusal nothing is written, and the reason stays in the error text only until the next
    // refresh puts the link's own error there.
    const std::string problem = ApplyPlantLinkSettings(shownSettings());
    if (!problem.empty()) {
        SetCtrlVal(PlantPanel, PLANTPANEL_TEXTPlantError, problem.c_str());
        return 0;
    }
    // ApplyPlantLinkSettings has marked the section for writing, so the file gets a [PLANT]
    // section even if it had none before.
    WriteAppSettings(AppSettingsPath());
    RefreshPlantPopup();
    return 0;
}

int CC_BTNPlantClose(int, int, int event, void *, int, int) {
    // Only hides the panel and leaves it loaded, so the timer keeps refreshing.
    if (event == EVENT_COMMIT) HidePanel(PlantPanel);
    return 0;
}

int CC_TIMERPlantRefresh(int, int, int event, void *, int, int) {
    // The check is on the panel handle, not on whether the popup is shown, so new link errors
    // still reach the status line while the popup is closed.
    if (event == EVENT_TIMER_TICK && PlantPanel > 0) RefreshPlantPopup();
    return 0;
}
