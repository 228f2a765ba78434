// Resizing panels: widgets with the dynamic properties growX/growY/moveX/moveY follow the
// size change of their panel by that share. Offsets are kept per widget, so a control that the
// application moves keeps its own position on top of what the panel's size adds.
#include "core.h"

#include <QLabel>

#include <algorithm>
#include <cmath>

namespace {

bool readAnchor(QWidget *w, tk::Anchor *a) {
    a->widget = w;
    a->growX = w->property("growX").toDouble();
    a->growY = w->property("growY").toDouble();
    a->moveX = w->property("moveX").toDouble();
    a->moveY = w->property("moveY").toDouble();
    return a->growX != 0 || a->growY != 0 || a->moveX != 0 || a->moveY != 0;
}

int share(double fraction, int delta) {
    return static_cast<int>(std::lround(fraction * delta));
}

void moveCaptionOf(tk::Panel &p, QWidget *w) {
    for (auto &entry : p.controls)
        if (entry.second.widget == w) tk::placeCaption(entry.second);
}

} // namespace

namespace tk {

void collectAnchors(Panel &p) {
    // Direct children only: a child panel's own widgets follow the child panel.
    for (QWidget *w : p.widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        Anchor a;
        if (readAnchor(w, &a)) p.anchors.push_back(a);
    }
}

void addChildPanelAnchor(Panel &parent, QWidget *childPanelWidget) {
    Anchor a;
    if (readAnchor(childPanelWidget, &a)) parent.anchors.push_back(a);
}

void applyAnchors(Panel &p) {
    const int dW = p.widget->width() - p.designSize.width();
    const int dH = p.widget->height() - p.designSize.height();
    for (Anchor &a : p.anchors) {
        QWidget *w = a.widget;
        if (!w) continue;
        const int dx = share(a.moveX, dW), dy = share(a.moveY, dH);
        const int dw = share(a.growX, dW), dh = share(a.growY, dH);
        if (dx == a.dx && dy == a.dy && dw == a.dw && dh == a.dh) continue;
        const QRect g = w->geometry();
        const int width = std::max(8, g.width() - a.dw + dw);
        const int height = std::max(8, g.height() - a.dh + dh);
        w->setGeometry(g.left() - a.dx + dx, g.top() - a.dy + dy, width, height);
        a.dx = dx, a.dy = dy, a.dw = dw, a.dh = dh;
        moveCaptionOf(p, w);
        if (Panel *child = panelOfWidget(w))
            applyAnchors(*child); // a hidden child panel gets its resize event only later
    }
}

} // namespace tk
