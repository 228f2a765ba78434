// Screen geometry: a window placed from stored settings must not end up out of reach.
#include "screens.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

#include <algorithm>

int PanelPlacementReachable(int top, int left, int height, int width) {
    if (height <= 0 || width <= 0) return 0;
    // The top strip of the window is what the operator grabs to move it; at least a usable
    // piece of it must lie on some screen.
    const QRect titleStrip(left, top, width, 32);
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect visible = titleStrip.intersected(screen->availableGeometry());
        if (visible.width() >= 64 && visible.height() >= 16) return 1;
    }
    return 0;
}

void ClampPanelSizeToScreens(int *height, int *width) {
    int maxHeight = 0, maxWidth = 0;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        maxHeight = std::max(maxHeight, area.height());
        maxWidth = std::max(maxWidth, area.width());
    }
    if (maxHeight > 0) *height = std::min(*height, maxHeight);
    if (maxWidth > 0) *width = std::min(*width, maxWidth);
}
