// Panels scale with their window. Every widget lying directly on a panel keeps its rectangle in
// the form's coordinates (its base). A panel's size gives it a scale, the smaller of its width
// and height over the form's, so that nothing on it overlaps or leaves it; the room left beyond
// the scaled form goes to the widgets by their anchors (dynamic properties growX/growY/moveX/
// moveY: their shares of that room). Fonts scale with the panel, child panels are widgets of
// their parent and scale their own widgets in turn. The application keeps working in form
// coordinates: the toolkit maps what it sets and reports (positions, sizes, point sizes, mouse
// positions) through the panel's scale.
#include "core.h"

#include <QLabel>

#include <algorithm>
#include <cmath>

namespace {

void readAnchors(QWidget *w, tk::Placement *pl) {
    pl->growX = w->property("growX").toDouble();
    pl->growY = w->property("growY").toDouble();
    pl->moveX = w->property("moveX").toDouble();
    pl->moveY = w->property("moveY").toDouble();
}

int edge(double at) {
    return static_cast<int>(std::lround(at));
}

// Where the widget lies at the panel's present scale: edges are rounded, not sizes, so that
// widgets side by side in the form never overlap by a rounding.
QRect mapped(const tk::Panel &p, const tk::Placement &pl) {
    const double s = p.scale;
    const double x0 = s * pl.base.left() + pl.moveX * p.roomW;
    const double y0 = s * pl.base.top() + pl.moveY * p.roomH;
    const double x1 = x0 + s * pl.base.width() + pl.growX * p.roomW;
    const double y1 = y0 + s * pl.base.height() + pl.growY * p.roomH;
    return QRect(QPoint(edge(x0), edge(y0)), QSize(std::max(1, edge(x1) - edge(x0)),
                                                   std::max(1, edge(y1) - edge(y0))));
}

tk::Placement placementFor(const tk::Panel &p, QWidget *w) {
    tk::Placement pl;
    pl.widget = w;
    const QRect g = w->geometry();
    readAnchors(w, &pl);
    // A widget that comes later (a new text message) lies where it is at the present scale.
    const double s = p.scale;
    pl.base = QRectF((g.left() - pl.moveX * p.roomW) / s, (g.top() - pl.moveY * p.roomH) / s,
                     (g.width() - pl.growX * p.roomW) / s, (g.height() - pl.growY * p.roomH) / s);
    pl.caption = w->property("tk_caption").toBool();
    if (!w->property("tk_panelWidget").isValid() && w->font().pointSizeF() > 0)
        pl.pointSize = w->font().pointSizeF() / s;
    return pl;
}

bool setPointSize(QWidget *w, double points) {
    if (points <= 0 || std::abs(w->font().pointSizeF() - points) < 0.01) return false;
    QFont f = w->font();
    f.setPointSizeF(points);
    w->setFont(f);
    return true;
}

// A text message that sizes itself to its text (the program set one) measures it again,
// perhaps in a new font; the size the layout gives it is the least it keeps.
void fitText(tk::Control &c) {
    auto *label = qobject_cast<QLabel *>(c.widget.data());
    if (c.kind != tk::Kind::TextMsg || !label || label->wordWrap() || !c.fitsText) return;
    c.fitSizes.clear();
    c.textAdvances.clear();
    label->resize(label->sizeHint().expandedTo(c.designSize));
}

void placeControls(tk::Panel &p) {
    for (auto &entry : p.controls) {
        tk::Control &c = entry.second;
        if (!c.widget) continue;
        if (c.widget->parentWidget() == p.widget) c.designSize = c.widget->size();
        fitText(c);
        tk::placeCaption(c);
        tk::syncStepButtons(c); // a hidden control gets its resize event only when shown
    }
}

} // namespace

namespace tk {

void collectPlacements(Panel &p) {
    // Direct children only: a child panel's own widgets follow the child panel.
    for (QWidget *w : p.widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!placementOf(p, w)) p.placements.push_back(placementFor(p, w));
}

Placement *placementOf(Panel &p, const QWidget *w) {
    for (Placement &pl : p.placements)
        if (pl.widget == w) return &pl;
    return nullptr;
}

Placement *adoptPlacement(Panel &p, QWidget *w) {
    if (!w || w->parentWidget() != p.widget) return nullptr;
    if (Placement *pl = placementOf(p, w)) return pl;
    p.placements.push_back(placementFor(p, w));
    return &p.placements.back();
}

void layoutPanel(Panel &p) {
    const QSize form = p.designSize;
    if (form.isEmpty()) return;
    const double sx = double(p.widget->width()) / form.width();
    const double sy = double(p.widget->height()) / form.height();
    p.scale = std::max(0.1, std::min(sx, sy));
    p.roomW = std::max(0.0, p.widget->width() - p.scale * form.width());
    p.roomH = std::max(0.0, p.widget->height() - p.scale * form.height());
    collectPlacements(p); // widgets the program added since
    std::vector<Panel *> children;
    for (Placement &pl : p.placements) {
        QWidget *w = pl.widget;
        if (!w) continue;
        setPointSize(w, pl.pointSize * p.scale);
        if (!pl.caption) {
            const QRect g = mapped(p, pl);
            if (w->geometry() != g) w->setGeometry(g);
        }
        if (Panel *child = panelOfWidget(w)) children.push_back(child);
    }
    placeControls(p);
    // A hidden child panel gets its resize event only when shown.
    for (Panel *child : children)
        layoutPanel(*child);
}

void placeWidget(Panel &p, Placement &pl) {
    if (QWidget *w = pl.widget; w && !pl.caption) w->setGeometry(mapped(p, pl));
}

int toForm(const Panel &p, int pixels) {
    return edge(pixels / p.scale);
}

double parentScale(const Panel &p) {
    const Panel *parent = p.parentHandle ? findPanel(p.parentHandle) : nullptr;
    return parent ? parent->scale : 1.0;
}

// Sets one side of a widget's rectangle in form coordinates. The value the toolkit reports for
// that side changes nothing, so that reading a place and setting it again never moves it.
int setFormGeometry(Panel &p, QWidget *w, int attribute, int value) {
    Placement *pl = adoptPlacement(p, w);
    if (!pl) return -1;
    const QRect g = w->geometry();
    const double s = p.scale;
    switch (attribute) {
    case ATTR_LEFT:
        if (value == toForm(p, g.left())) return 0;
        pl->base.moveLeft(value - pl->moveX * p.roomW / s);
        break;
    case ATTR_TOP:
        if (value == toForm(p, g.top())) return 0;
        pl->base.moveTop(value - pl->moveY * p.roomH / s);
        break;
    case ATTR_WIDTH:
        if (value == toForm(p, g.width())) return 0;
        pl->base.setWidth(value - pl->growX * p.roomW / s);
        break;
    case ATTR_HEIGHT:
        if (value == toForm(p, g.height())) return 0;
        pl->base.setHeight(value - pl->growY * p.roomH / s);
        break;
    default:
        return -1;
    }
    placeWidget(p, *pl);
    return 0;
}

int setFormPointSize(Panel &p, QWidget *w, int points) {
    Placement *pl = adoptPlacement(p, w);
    if (!pl) return -1;
    pl->pointSize = points;
    setPointSize(w, points * p.scale);
    return 0;
}

int formPointSize(Panel &p, QWidget *w) {
    Placement *pl = adoptPlacement(p, w);
    return pl && pl->pointSize > 0 ? edge(pl->pointSize) : w->font().pointSize();
}

} // namespace tk
