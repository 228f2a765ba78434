// The application settings file, an INI text file read once at start-up and written whenever
// a front end is closed.
#include "settings.h"

#include "com232.h"
#include "connect.h"
#include "inifile.h"
#include "panels.h"
#include "plant.h"
#include "screens.h"
#include "toolkit.h"
#include "utility.h"

#include <cstdio>

namespace {

const char SectionConnection[] = "CONNECTION";
const char SectionApplication[] = "APPLICATION";

void setConnectPopups(int control, int value) {
    SetCtrlVal(ConnectPanel,
               control == 0 ? CONNECTPANEL_NUMrs232comport : CONNECTPANEL_DROPBaudRate, value);
    SetCtrlVal(TsdConnectPanel,
               control == 0 ? TSDCONNECTPANEL_NUMrs232comport : TSDCONNECTPANEL_DROPBaudRate,
               value);
}

void applyPort(const IniText &ini) {
    int port = 0;
    if (ini.getInt(SectionConnection, "COM Port", &port) && port >= 1 && port <= 255) {
        setConnectPopups(0, port);
        ComPort = static_cast<std::uint16_t>(port);
    }
    int baud = 0;
    if (ini.getInt(SectionConnection, "Baudrate", &baud) && baud >= 0 && baud <= 4) {
        setConnectPopups(1, baud);
        BaudIndex = static_cast<std::uint16_t>(baud);
    }
}

// Position and size are applied only when "Panel max" is present and not 1. A stored place
// that no screen shows any more (a monitor was unplugged) would put the window out of reach;
// the panel then keeps the place and size of the resource. A stored size is cut to the
// largest screen: a huge one would make the panel allocate gigabytes for its drawing.
void applyGeometry(const IniText &ini) {
    int max = 0;
    if (!ini.getInt(SectionApplication, "Panel max", &max)) return;
    if (max == 1) {
        SetPanelAttribute(MainPanel, ATTR_WINDOW_ZOOM, VAL_MAXIMIZE);
        return;
    }
    int left = 0, top = 0, width = 0, height = 0;
    const bool place = ini.getInt(SectionApplication, "Panel pos. x", &left) &&
                       ini.getInt(SectionApplication, "Panel pos. y", &top);
    const bool size = ini.getInt(SectionApplication, "Panel width", &width) &&
                      ini.getInt(SectionApplication, "Panel height", &height);
    int curTop = 0, curLeft = 0, curWidth = 0, curHeight = 0;
    GetPanelAttribute(MainPanel, ATTR_PANEL_TOP, &curTop);
    GetPanelAttribute(MainPanel, ATTR_PANEL_LEFT, &curLeft);
    GetPanelAttribute(MainPanel, ATTR_PANEL_WIDTH, &curWidth);
    GetPanelAttribute(MainPanel, ATTR_PANEL_HEIGHT, &curHeight);
    if (size) ClampPanelSizeToScreens(&height, &width);
    const int newTop = place ? top : curTop;
    const int newLeft = place ? left : curLeft;
    const int newWidth = size ? width : curWidth;
    const int newHeight = size ? height : curHeight;
    if (!PanelPlacementReachable(newTop, newLeft, newHeight, newWidth)) return;
    if (place) SetPanelPos(MainPanel, top, left);
    if (size) SetPanelSize(MainPanel, height, width);
}

void applyFrontEnd(const IniText &ini) {
    int touch = 0;
    if (ini.getInt(SectionApplication, "Panel touchscreen", &touch)) TsdMode = touch == 1 ? 1 : 0;
    int zoom = 0;
    if (ini.getInt(SectionApplication, "Zoom button-state", &zoom)) {
        ZoomState = zoom == 1 ? 1 : 0;
        SetCtrlVal(MainPanel, PANEL_TOGGBTNZoom, ZoomState);
        SetCtrlVal(TsdGraphPanel, TSDGRAPHPANEL_TOGGBTNZoom, ZoomState);
    }
}

} // namespace

void ReadAppSettings(const std::string &path) {
    IniText ini;
    if (GetFileInfo(path) < 0 || ini.readFromFile(path) < 0) {
        SetCtrlVal(ConnectPanel, CONNECTPANEL_NUMrs232comport, 1);
        ReadPlantSection(IniText());
        return;
    }
    applyPort(ini);
    applyGeometry(ini);
    applyFrontEnd(ini);
    ReadPlantSection(ini);
}

void WriteAppSettings(const std::string &path) {
    int port = 1, baud = 1;
    GetCtrlVal(ConnectPanel, CONNECTPANEL_NUMrs232comport, &port);
    GetCtrlVal(ConnectPanel, CONNECTPANEL_DROPBaudRate, &baud);
    int zoom = VAL_NO_ZOOM, left = 0, top = 0, width = 0, height = 0;
    GetPanelAttribute(MainPanel, ATTR_WINDOW_ZOOM, &zoom);
    GetPanelAttribute(MainPanel, ATTR_PANEL_LEFT, &left);
    GetPanelAttribute(MainPanel, ATTR_PANEL_TOP, &top);
    GetPanelAttribute(MainPanel, ATTR_PANEL_WIDTH, &width);
    GetPanelAttribute(MainPanel, ATTR_PANEL_HEIGHT, &height);

    IniText ini;
    ini.putInt(SectionConnection, "COM Port", port);
    ini.putInt(SectionConnection, "BAUDRATE", baud);
    ini.putInt(SectionApplication, "Panel max", zoom == VAL_MAXIMIZE ? 1 : 0);
    ini.putInt(SectionApplication, "Panel touchscreen", TsdMode != 0 ? 1 : 0);
    ini.putInt(SectionApplication, "Zoom button-state", ZoomState != 0 ? 1 : 0);
    ini.putInt(SectionApplication, "Panel pos. x", left);
    ini.putInt(SectionApplication, "Panel pos. y", top);
    ini.putInt(SectionApplication, "Panel width ", width);
    ini.putInt(SectionApplication, "Panel height", height);
    PutPlantSection(ini);
    const int written = ini.writeToFile(path);
    if (written == 0) SetFileAttrs(path, 0, 0, 1, 0);
    // The program is closing, no status line is left to show it on.
    if (written == WriteRefusedNotRegular)
        std::fprintf(stderr, "HX-MS-Scope: settings not saved, %s is no regular file\n",
                     path.c_str());
}
