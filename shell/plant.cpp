// The plant link of this run: one link, started from the settings, attached to the feed.
#include "plant.h"

#include "feed.h"
#include "inifile.h"
#include "utility.h"

#include <strings.h>

namespace {

PlantSettings g_settings;
PlantLink g_link;
bool g_attached = false;
// The section is written back only when the file had it or the popup set it: a station without
// a plant link keeps the settings file it always had.
bool g_inFile = false;

} // namespace

void ReadPlantSection(const IniText &ini) {
    g_settings = PlantSettings();
    g_inFile = false;
    ReadPlantSettings(ini, &g_settings);
    for (const IniText::Section &section : ini.sections())
        if (strcasecmp(section.name.c_str(), PlantSection) == 0) g_inFile = true;
}

void PutPlantSection(IniText &ini) {
    if (g_inFile) PutPlantSettings(ini, g_settings);
}

void StartPlantLink() {
    StopPlantLink();
    if (!g_settings.enabled) return;
    std::string dir;
    GetConfigDir(&dir);
    std::string error;
    // A refused start leaves the link off; its status says why.
    if (!g_link.start(g_settings, dir, &error)) return;
    AttachMeasurementConsumer(&g_link);
    g_attached = true;
}

void StopPlantLink() {
    if (g_attached) DetachMeasurementConsumer(&g_link);
    g_attached = false;
    g_link.stop();
}

const PlantSettings &PlantLinkSettings() {
    return g_settings;
}

std::string ApplyPlantLinkSettings(const PlantSettings &settings) {
    const std::string problem = CheckPlantSettings(settings);
    if (!problem.empty()) return problem;
    g_settings = settings;
    g_inFile = true;
    // Settings that pass the check are kept even when the link cannot start with them (a
    // broker that is not there yet): the status says why it is off.
    StartPlantLink();
    return {};
}

PlantStatus PlantLinkStatus() {
    return g_link.status();
}
