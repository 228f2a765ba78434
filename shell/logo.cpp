// The branding unit.
#include "logo.h"

#include "panels.h"
#include "toolkit.h"

namespace {

const char CompanyLine[] = "HX-MS Laser Measurement Systems";
const char PhoneLine[] = "Service: +49 (0) 000 000 00-0";
const char WebLine[] = "www.hx-ms.example";

// One layout per branding index, in table order: colours, an optional picture with its position
// and file, three optional info lines with their left/top positions, then the title and version
// positions.
struct Branding {
    int decoColor;
    bool picture;
    int pictTop, pictLeft;
    const char *image;
    bool infoLines;
    int companyLeft, companyTop, phoneLeft, phoneTop, webLeft, webTop;
    int background, textColor;
    int titleLeft, titleTop, versionLeft, versionTop;
};

// Index 0 shows neither picture nor info lines, so only title and version are drawn; its empty
// image name is never used.
const Branding brandings[] = {
    {0xFFFFFF, false, 0, 0, "", false, 0, 0, 0, 0, 0, 0, 0xFFFFFF, 0x808080, 20, 20, 200, 26},
    {0xFFFFFF, true, 8, 630, "brand-b.bmp", true, 520, 10, 487, 26, 551, 41, 0xFFFFFF, 0x000000, 20,
     20, 200, 26},
    {0x0080FF, true, 8, 250, "brand-a.bmp", true, 15, 9, 15, 24, 15, 39, 0x0080FF, 0xFFFFFF, 250,
     32, 430, 38},
};

} // namespace

int ShowInfoText(int, int background, int textColor, const char *text, int left, int top,
                 int pointSize) {
    // NewCtrl takes top before left; each call makes a new control, and the old id argument is not
    // looked at.
    int id = NewCtrl(MainPanel, CTRL_TEXT_MSG, "", top, left);
    if (id < 0) return id;
    SetCtrlAttribute(MainPanel, id, ATTR_TEXT_BGCOLOR, background);
    SetCtrlAttribute(MainPanel, id, ATTR_TEXT_COLOR, textColor);
    // The branding sizes are character heights in pixels; the toolkit counts points.
    SetCtrlAttribute(MainPanel, id, ATTR_TEXT_POINT_SIZE, pointSize > 1 ? pointSize * 3 / 4 : 1);
    SetCtrlAttribute(MainPanel, id, ATTR_TOOLTIP_TEXT, BuildDateText);
    SetCtrlVal(MainPanel, id, text);
    return id;
}

void ShowLogo(int branding) {
    // The bounds match the three table entries; any other value draws nothing.
    if (branding < 0 || branding > 2) return;
    const Branding &b = brandings[branding];
    SetCtrlAttribute(MainPanel, PANEL_DECOLogo, ATTR_FRAME_COLOR, b.decoColor);
    SetCtrlAttribute(MainPanel, PANEL_PICTLogo, ATTR_VISIBLE, b.picture ? 1 : 0);
    if (b.picture) {
        SetCtrlAttribute(MainPanel, PANEL_PICTLogo, ATTR_TOP, b.pictTop);
        SetCtrlAttribute(MainPanel, PANEL_PICTLogo, ATTR_LEFT, b.pictLeft);
        DisplayImageFile(MainPanel, PANEL_PICTLogo, b.image);
    }
    if (b.infoLines) {
        ShowInfoText(0, b.background, b.textColor, CompanyLine, b.companyLeft, b.companyTop, 11);
        ShowInfoText(0, b.background, b.textColor, PhoneLine, b.phoneLeft, b.phoneTop, 11);
        ShowInfoText(0, b.background, b.textColor, WebLine, b.webLeft, b.webTop, 11);
    }
    // The title's 18 becomes 13 points (18*3/4) and the 11 of the other lines becomes 8, by
    // integer division.
    ShowInfoText(0, b.background, b.textColor, TitleText, b.titleLeft, b.titleTop, 18);
    ShowInfoText(0, b.background, b.textColor, VersionText, b.versionLeft, b.versionTop, 11);
}
