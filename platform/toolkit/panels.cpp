// Resource registry and panel operations: loading, showing, position, size, attributes.
#include "core.h"
#include "formloader.h"
#include "internal.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <cstring>

namespace {

// RegisterResourceFile stores the application's pointers themselves, so each table must outlive
// every lookup made through it.
std::vector<const TkResourceFile *> g_files;
// Each Panel sits behind a unique_ptr, so its address and its controls' addresses stay put while
// the map grows or shrinks; the control cache and callers' Control pointers depend on that.
std::map<int, std::unique_ptr<tk::Panel>> g_panels;
// Handles start far from the small resource ids so that passing one for the other fails.
int g_nextHandle = 101;
// The panel last displayed or activated, 0 for none; discarding it resets this, and GetActivePanel
// falls back to it only when no focused widget lies on a panel.
int g_activePanel = 0;

// Controls found lately. A cycle reaches a few dozen controls on every answer, up to 160 times
// a second, by panel and control id, and two map searches over nodes as large as a control's
// state miss the cache every time. Entries hold only controls found; a panel's discarding
// forgets them all (a control lives as long as its panel, at a stable address).
struct RecentControl {
    int panel = 0, control = 0;
    // An entry counts only while this equals g_recentGeneration, so bumping the global forgets
    // every entry at once.
    unsigned generation = 0;
    tk::Panel *owner = nullptr;
    tk::Control *found = nullptr;
};
// The size must stay a power of two because recentSlot masks with size minus one instead of taking
// a remainder.
constexpr unsigned kRecentControls = 256; // a power of two
RecentControl g_recent[kRecentControls];
// Starting at 1 keeps the zero-initialised slots from ever matching.
unsigned g_recentGeneration = 1;

RecentControl &recentSlot(int panel, int control) {
    // For panel 101 and control 5 the key is 101*131+5 = 13236, and 13236 & 255 picks slot 180.
    // Two pairs on one slot simply overwrite each other.
    const unsigned key = static_cast<unsigned>(panel) * 131u + static_cast<unsigned>(control);
    return g_recent[key & (kRecentControls - 1)];
}

const char *baseName(const char *path) {
    // Only '/' is taken as a separator.
    const char *slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// Registers the controls that the resource lists for a freshly loaded panel.
void adoptControls(tk::Panel &p) {
    // A control named in the resource but absent from the loaded form is skipped without error.
    for (int i = 0; i < p.resource->controlCount; ++i) {
        const TkControlResource &r = p.resource->controls[i];
        auto *w = p.widget->findChild<QWidget *>(QString::fromUtf8(r.name));
        if (!w) continue;
        tk::Control c;
        c.id = r.id;
        c.name = r.name;
        c.widget = w;
        c.kind = tk::kindOf(w, c.name);
        c.callback = r.callback;
        auto [it, inserted] = p.controls.emplace(c.id, std::move(c));
        // Preparation and watching run on the entry in the map, at the address it keeps, not on
        // the moved-from local.
        tk::prepareControl(p, it->second);
        tk::watchControl(p.handle, it->second);
    }
}

void discardTree(int handle) {
    // Child panels go first, depth first; panelHandles returns a copy, so the recursion can erase
    // from g_panels while this loop runs.
    for (int child : tk::panelHandles())
        if (tk::Panel *cp = tk::findPanel(child); cp && cp->parentHandle == handle)
            discardTree(child);
    auto it = g_panels.find(handle);
    if (it == g_panels.end()) return;
    std::unique_ptr<tk::Panel> p = std::move(it->second);
    g_panels.erase(it);
    // Cached controls of this panel would otherwise point into freed memory; bumping the
    // generation drops every cache entry.
    ++g_recentGeneration;
    if (g_activePanel == handle) g_activePanel = 0;
    // Only a top-level panel's widget is deleted here; a child panel's widget belongs to its
    // parent's Qt tree and DiscardPanel handles it.
    if (p->widget && p->parentHandle == 0) {
        p->widget->hide();
        // While Qt input is being translated the widget may be on the call stack.
        if (tk::inputDepth() > 0)
            p->widget->deleteLater();
        else
            delete p->widget.data();
    }
}

QRect availableScreen(QWidget *w) {
    QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    // With no screen at all, a fixed 1024 by 768 area is assumed.
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

void leaveMaximised(QWidget *w) {
    if (w->isWindow() && (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        w->setWindowState(w->windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
}

// Maximised and minimised are cleared first, so VAL_NO_ZOOM restores the normal state; other state
// flags such as full screen are kept.
int setZoom(QWidget *w, int value) {
    if (!w->isWindow()) return TK_ERR_BAD_ATTRIBUTE;
    Qt::WindowStates state = w->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized);
    if (value == VAL_MAXIMIZE)
        state |= Qt::WindowMaximized;
    else if (value == VAL_MINIMIZE)
        state |= Qt::WindowMinimized;
    else if (value != VAL_NO_ZOOM)
        return TK_ERR_BAD_VALUE;
    w->setWindowState(state);
    return 0;
}

// The keyboard goes to the first control of a child panel (a popup) that Tab would reach,
// not to controls beside or below it.
void focusFirstControl(QWidget *panel) {
    // The walk follows the focus chain until it comes back round to the panel, and takes only the
    // panel's own descendants that accept Tab, are enabled and would be visible with it.
    for (QWidget *w = panel->nextInFocusChain(); w && w != panel; w = w->nextInFocusChain())
        if (panel->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
            w->isVisibleTo(panel)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    panel->setFocus(Qt::OtherFocusReason);
}

tk::Panel *parentOf(const tk::Panel &p) {
    return p.parentHandle ? tk::findPanel(p.parentHandle) : nullptr;
}

// A child panel's place and size in its parent's form coordinates.
int childGeometry(const tk::Panel &p, int attribute) {
    // A top-level panel has no parent to scale by, so its geometry comes back in plain pixels.
    const tk::Panel *parent = parentOf(p);
    const QRect g = p.widget->geometry();
    const int pixels = attribute == ATTR_PANEL_LEFT    ? g.left()
                       : attribute == ATTR_PANEL_TOP   ? g.top()
                       : attribute == ATTR_PANEL_WIDTH ? g.width()
                                                       : g.height();
    return parent ? tk::toForm(*parent, pixels) : pixels;
}

int setChildGeometry(tk::Panel &p, int attribute, int value) {
    tk::Panel *parent = parentOf(p);
    // A top-level panel has no form coordinates to set, so this fails with TK_ERR_BAD_PANEL, as it
    // does when the widget is not a direct child of the parent's widget.
    if (!parent) return TK_ERR_BAD_PANEL;
    const int side = attribute == ATTR_PANEL_LEFT    ? ATTR_LEFT
                     : attribute == ATTR_PANEL_TOP   ? ATTR_TOP
                     : attribute == ATTR_PANEL_WIDTH ? ATTR_WIDTH
                                                     : ATTR_HEIGHT;
    return tk::setFormGeometry(*parent, p.widget, side, value) < 0 ? TK_ERR_BAD_PANEL : 0;
}

} // namespace

namespace tk {

// A panel whose widget has already been destroyed counts as absent, though its entry remains.
Panel *findPanel(int handle) {
    auto it = g_panels.find(handle);
    return (it == g_panels.end() || !it->second->widget) ? nullptr : it->second.get();
}

Control *findControl(int panel, int control) {
    RecentControl &recent = recentSlot(panel, control);
    if (recent.generation == g_recentGeneration && recent.panel == panel &&
        recent.control == control)
        return recent.owner->widget && recent.found->widget ? recent.found : nullptr;
    Panel *p = findPanel(panel);
    if (!p) return nullptr;
    auto it = p->controls.find(control);
    if (it == p->controls.end() || !it->second.widget) return nullptr;
    // Only successful lookups are cached; failures are searched again every time.
    recent = {panel, control, g_recentGeneration, p, &it->second};
    return &it->second;
}

Panel *panelOfWidget(const QWidget *w) {
    const QVariant h = w ? w->property("tk_panelWidget") : QVariant();
    return h.isValid() ? findPanel(h.toInt()) : nullptr;
}

std::vector<int> panelHandles() {
    std::vector<int> handles;
    for (const auto &entry : g_panels)
        handles.push_back(entry.first);
    return handles;
}

const TkPanelResource *findPanelResource(const char *fileName, int resourceId) {
    if (!fileName) return nullptr;
    // The application may pass the bare name or a path ending in it.
    for (const TkResourceFile *f : g_files) {
        // The match is on the full name, or on both base names when the paths differ.
        if (std::strcmp(f->fileName, fileName) != 0 &&
            std::strcmp(baseName(f->fileName), baseName(fileName)) != 0)
            continue;
        for (int i = 0; i < f->panelCount; ++i)
            if (f->panels[i].id == resourceId) return &f->panels[i];
    }
    return nullptr;
}

} // namespace tk

using tk::findPanel;

int RegisterResourceFile(const TkResourceFile *file) {
    if (!file || !file->fileName) return TK_ERR_RESOURCE;
    for (const TkResourceFile *&f : g_files)
        if (std::strcmp(f->fileName, file->fileName) == 0) {
            // A file registered again under the same name replaces the earlier pointer in place,
            // keeping search order.
            f = file;
            return 0;
        }
    g_files.push_back(file);
    return 0;
}

int LoadPanel(int parentPanel, const char *resourceFile, int panelResourceId) {
    if (!tk::toolkitReady()) return TK_ERR_NOT_INITIALISED;
    tk::Panel *parent = nullptr;
    if (parentPanel != 0 && !(parent = findPanel(parentPanel))) return TK_ERR_BAD_PANEL;
    const TkPanelResource *res = tk::findPanelResource(resourceFile, panelResourceId);
    if (!res) return TK_ERR_RESOURCE;
    QWidget *w = tk::loadForm(tk::qs(res->uiPath), parent ? parent->widget.data() : nullptr);
    if (!w) return TK_ERR_RESOURCE;
    w->hide();                                  // panels appear on DisplayPanel only
    if (parent) w->setAutoFillBackground(true); // a child panel covers what lies under it

    auto p = std::make_unique<tk::Panel>();
    // Handles only grow, so a discarded panel's handle is never handed out again.
    p->handle = g_nextHandle++;
    p->parentHandle = parentPanel;
    p->resource = res;
    p->widget = w;
    p->designSize = w->size();
    p->callback = res->callback;
    // The property is set before controls are adopted, so panelOfWidget can already resolve this
    // widget while controls and child panels are prepared.
    w->setProperty("tk_panelWidget", p->handle);
    tk::Panel &panel = *p;
    g_panels.emplace(panel.handle, std::move(p));

    adoptControls(panel);
    tk::collectPlacements(panel);
    tk::watchPanel(panel);
    if (parent)
        tk::adoptPlacement(*parent, w);
    else
        w->setMinimumSize(panel.designSize); // below its form a window would cut or overlap
    return panel.handle;
}

int DiscardPanel(int panel) {
    if (!findPanel(panel)) return TK_ERR_BAD_PANEL;
    // The guard is taken before discardTree destroys the Panel, along with its widget pointer, and
    // it tells afterwards whether the widget is still alive.
    QPointer<QWidget> w = findPanel(panel)->widget;
    const bool child = findPanel(panel)->parentHandle != 0;
    discardTree(panel);
    if (child && w) { // a child panel's widget belongs to its parent's widget tree
        w->hide();
        if (tk::inputDepth() > 0)
            w->deleteLater();
        else
            delete w.data();
    }
    return 0;
}

int DisplayPanel(int panel) {
    tk::Panel *p = findPanel(panel);
    if (!p) return TK_ERR_BAD_PANEL;
    p->widget->show();
    if (!p->widget->isWindow() || QGuiApplication::platformName() != QLatin1String("offscreen"))
        p->widget->raise(); // the offscreen platform has no stacking and only warns
    if (p->widget->isWindow()) p->widget->activateWindow();
    // Displaying a panel also makes it the fallback answer of GetActivePanel.
    g_activePanel = panel;
    return 0;
}

int HidePanel(int panel) {
    tk::Panel *p = findPanel(panel);
    if (!p) return TK_ERR_BAD_PANEL;
    p->widget->hide();
    return 0;
}

int SetActivePanel(int panel) {
    tk::Panel *p = findPanel(panel);
    if (!p) return TK_ERR_BAD_PANEL;
    p->widget->raise();
    if (p->widget->isWindow())
        p->widget->activateWindow();
    else if (!p->widget->isAncestorOf(QApplication::focusWidget()))
        focusFirstControl(p->widget);
    g_activePanel = panel;
    return 0;
}

int GetActivePanel() {
    // The panel holding the keyboard focus, the innermost one when panels nest.
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (tk::Panel *p = tk::panelOfWidget(w)) return p->handle;
    return findPanel(g_activePanel) ? g_activePanel : 0;
}

int SetPanelPos(int panel, int top, int left) {
    tk::Panel *p = findPanel(panel);
    if (!p) return TK_ERR_BAD_PANEL;
    QWidget *w = p->widget;
    if (!w->isWindow()) {
        const tk::Panel *parent = parentOf(*p);
        // Centering works in the parent's form coordinates: with a parent form 400 wide and a
        // child 100 wide, left becomes 150. Without a parent panel, the parent widget's pixel size
        // is used.
        const int formW = parent ? parent->designSize.width() : w->parentWidget()->width();
        const int formH = parent ? parent->designSize.height() : w->parentWidget()->height();
        if (top == VAL_AUTO_CENTER) top = (formH - childGeometry(*p, ATTR_PANEL_HEIGHT)) / 2;
        if (left == VAL_AUTO_CENTER) left = (formW - childGeometry(*p, ATTR_PANEL_WIDTH)) / 2;
        setChildGeometry(*p, ATTR_PANEL_LEFT, left);
        return setChildGeometry(*p, ATTR_PANEL_TOP, top);
    }
    const QRect area = availableScreen(w);
    // Top-level windows are centred in screen pixels within the available area, which excludes
    // system bars.
    if (top == VAL_AUTO_CENTER) top = area.top() + (area.height() - w->height()) / 2;
    if (left == VAL_AUTO_CENTER) left = area.left() + (area.width() - w->width()) / 2;
    w->setGeometry(left, top, w->width(), w->height()); // the client area
    return 0;
}

int SetPanelSize(int panel, int height, int width) {
    tk::Panel *p = findPanel(panel);
    if (!p) return TK_ERR_BAD_PANEL;
    // Zero or negative sizes are refused before anything changes.
    if (height <= 0 || width <= 0) return TK_ERR_BAD_VALUE;
    if (!p->widget->isWindow()) {
        setChildGeometry(*p, ATTR_PANEL_WIDTH, width);
        setChildGeometry(*p, ATTR_PANEL_HEIGHT, height);
    } else {
        // A maximised or full-screen window would ignore the resize, so those states are left
        // first.
        leaveMaximised(p->widget);
        p->widget->resize(width, height);
    }
    tk::layoutPanel(*p); // also while hidden, when Qt holds the resize event back
    return 0;
}

int SetPanelAttribute(int panel, int attribute, int value) {
    tk::Panel *p = findPanel(panel);
    if (!p) return TK_ERR_BAD_PANEL;
    QWidget *w = p->widget;
    switch (attribute) {
    case ATTR_PANEL_LEFT:
        // Each single-side setter reads the other side's current value and passes it back, so only
        // the named side changes; for a top-level window both are pixels, as SetPanelPos expects.
        return SetPanelPos(panel, childGeometry(*p, ATTR_PANEL_TOP), value);
    case ATTR_PANEL_TOP:
        return SetPanelPos(panel, value, childGeometry(*p, ATTR_PANEL_LEFT));
    case ATTR_PANEL_WIDTH:
        return SetPanelSize(panel, childGeometry(*p, ATTR_PANEL_HEIGHT), value);
    case ATTR_PANEL_HEIGHT:
        return SetPanelSize(panel, value, childGeometry(*p, ATTR_PANEL_WIDTH));
    case ATTR_WINDOW_ZOOM:
        return setZoom(w, value);
    case ATTR_PANEL_VISIBLE:
        return value ? DisplayPanel(panel) : HidePanel(panel);
    case ATTR_PANEL_ACTIVE_CTRL:
        return SetActiveCtrl(panel, value);
    case ATTR_PANEL_TOUCH:
        // Touch mode can only be switched on, and step buttons are added once; asking to switch it
        // off after that gives TK_ERR_BAD_VALUE.
        if (value && !p->touch) {
            p->touch = true;
            tk::addStepButtons(*p);
        }
        return value || !p->touch ? 0 : TK_ERR_BAD_VALUE;
    case ATTR_CLOSE_CTRL:
        // 0 clears the close control; any other value must name a control on this panel.
        if (value != 0 && !p->controls.count(value)) return TK_ERR_BAD_CONTROL;
        p->closeCtrl = value;
        return 0;
    default:
        return TK_ERR_BAD_ATTRIBUTE;
    }
}

int SetPanelAttribute(int panel, int attribute, const char *value) {
    tk::Panel *p = findPanel(panel);
    if (!p) return TK_ERR_BAD_PANEL;
    if (attribute != ATTR_PANEL_TITLE) return TK_ERR_BAD_ATTRIBUTE;
    p->widget->setWindowTitle(tk::qs(value));
    return 0;
}

int GetPanelAttribute(int panel, int attribute, int *value) {
    tk::Panel *p = findPanel(panel);
    if (!p) return TK_ERR_BAD_PANEL;
    if (!value) return TK_ERR_BAD_VALUE;
    QWidget *w = p->widget;
    switch (attribute) {
    case ATTR_PANEL_LEFT:
    case ATTR_PANEL_TOP:
    case ATTR_PANEL_WIDTH:
    case ATTR_PANEL_HEIGHT:
        *value = childGeometry(*p, attribute);
        return 0;
    case ATTR_PANEL_TOUCH:
        *value = p->touch ? 1 : 0;
        return 0;
    case ATTR_CLOSE_CTRL:
        *value = p->closeCtrl;
        return 0;
    case ATTR_WINDOW_ZOOM:
        *value = (w->windowState() & Qt::WindowMaximized)   ? VAL_MAXIMIZE
                 : (w->windowState() & Qt::WindowMinimized) ? VAL_MINIMIZE
                                                            : VAL_NO_ZOOM;
        return 0;
    case ATTR_PANEL_VISIBLE:
        *value = w->isHidden() ? 0 : 1;
        return 0;
    case ATTR_PANEL_ACTIVE_CTRL:
        *value = GetActiveCtrl(panel);
        return 0;
    default:
        return TK_ERR_BAD_ATTRIBUTE;
    }
}

int GetPanelAttribute(int panel, int attribute, std::string *value) {
    tk::Panel *p = findPanel(panel);
    if (!p) return TK_ERR_BAD_PANEL;
    if (!value) return TK_ERR_BAD_VALUE;
    if (attribute != ATTR_PANEL_TITLE) return TK_ERR_BAD_ATTRIBUTE;
    *value = tk::ss(p->widget->windowTitle());
    return 0;
}

int InstallPanelCallback(int panel, PanelCallbackPtr callback, void *callbackData) {
    tk::Panel *p = findPanel(panel);
    if (!p) return TK_ERR_BAD_PANEL;
    // This replaces the callback taken from the resource at load time.
    p->callback = callback;
    p->callbackData = callbackData;
    return 0;
}

QWidget *tkControlWidget(int panel, int control) {
    // The graph widgets reach controls through this seam; an unknown panel or control, or a
    // destroyed widget, gives nullptr.
    tk::Control *c = tk::findControl(panel, control);
    return c ? c->widget.data() : nullptr;
}
