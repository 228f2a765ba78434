// The toolkit core's own bookkeeping: loaded panels, their controls and the helpers that the
// panel, control, event and layout files share. Private to platform/toolkit.
#pragma once

#include "toolkit.h"

#include <QFont>
#include <QHash>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QLabel;

class QApplication;

namespace tk {

// Shortest time between two repaints of a window, and between two updates of what the
// program streams into indicators and graphs: 25 frames a second. A measurement cycle
// delivers up to 160 answers a second; nobody reads a display that changes faster than this,
// and every frame costs the painting of every changed control.
constexpr int kFrameMs = 40;
// Posted by a graph to itself when the operator zoomed or panned it; the control's event
// filter turns it into EVENT_VAL_CHANGED.
constexpr int kGraphViewChangedEvent = 1000 + 61; // QEvent::User + 61
// Milliseconds (1..kFrameMs) to the next tick of the toolkit's frame clock. Window repaints,
// graph repaints and indicator updates all wait for a tick, so that one wake-up a frame serves
// them all instead of one per graph and window (paintthrottle.cpp).
int msToNextFrame();
struct Control;
// Shows a numeric indicator's waiting value now; every read or change of the control's
// attributes calls it first, so that the deferral never shows through the toolkit's calls.
void applyPendingValue(Control &c);

// Holds every window to one repaint per screen frame (paintthrottle.cpp).
void installPaintThrottle(QApplication *app);
// Ctrl+Shift+S and Print save a picture in every window (picture.cpp).
void installPictureKey(QApplication *app);
// How many ProcessSystemEvents calls are running, one inside the other (0: none; the program
// sits in RunUserInterface or outside any loop).
int pumpDepth();

// What a control is, decided from its widget class when the panel loads.
enum class Kind {
    Command,    // QPushButton / QToolButton, not checkable
    Toggle,     // checkable button or QCheckBox toggle
    Radio,      // QRadioButton
    Ring,       // QComboBox
    Numeric,    // QSpinBox / QDoubleSpinBox
    Switch,     // BINSW: QCheckBox or TkSwitch
    Slider,     // QSlider
    TextMsg,    // QLabel showing text
    Picture,    // QLabel showing an image
    TextBox,    // QPlainTextEdit
    Decoration, // QFrame
    Graph,      // TkGraph / TkStripChart (graph helper's widgets)
    Timer,      // TkTimer
    Other,
};

struct Control {
    int id = 0;
    std::string name;
    Kind kind = Kind::Other;
    QPointer<QWidget> widget;
    QPointer<QLabel> caption; // from the "label" property, or null
    // Large step buttons beside an editable number on a panel for a finger (touchsteps.cpp).
    QPointer<QWidget> stepDown, stepUp;
    bool captionLeft = false;
    QSize designSize; // text messages never shrink below it
    bool fitsText = false; // a text message the program set: it grows to show its whole text
    // Shows values only (VAL_INDICATOR); asked on every value a cycle sets.
    bool indicator = false;
    // Sizes a text message needs for the texts it has shown, and their widths and those of
    // their beginnings, in fitFont: a status line that cycles through a few texts on every
    // answer measures each of them once.
    QHash<QString, QSize> fitSizes;
    QHash<QString, int> textAdvances;
    QFont fitFont;
    // A numeric indicator's value or a text message's text waiting for the next display
    // frame (values.cpp).
    bool valuePending = false;
    double pendingValue = 0.0;
    QString pendingText;
    CtrlCallbackPtr callback = nullptr;
    void *callbackData = nullptr;
    bool inCallback = false; // timer ticks are not re-entered
    // While the mouse-down callback runs, the control's commits wait here, so that a release
    // handled in that callback's own event pumping cannot overtake it.
    int holdDepth = 0;
    std::vector<int> heldEvents;
};

// A widget lying directly on a panel, as the layout places it (layout.cpp).
struct Placement {
    QPointer<QWidget> widget;
    QRectF base; // in the form's coordinates
    // Shares of the room beyond the scaled form (dynamic properties growX/Y, moveX/Y).
    double growX = 0, growY = 0, moveX = 0, moveY = 0;
    double pointSize = 0; // the font's size in the form; 0: the font is left alone
    bool caption = false; // a control's caption, placed beside its control
};

struct Panel {
    int handle = 0;
    int parentHandle = 0;
    const TkPanelResource *resource = nullptr;
    QPointer<QWidget> widget;
    QSize designSize;
    PanelCallbackPtr callback = nullptr;
    void *callbackData = nullptr;
    std::map<int, Control> controls;
    std::vector<Placement> placements;
    // The form's scale on screen and the room left beyond the scaled form (layout.cpp).
    double scale = 1.0;
    double roomW = 0, roomH = 0;
    // Editable numbers get large step buttons (panels for a finger).
    bool touch = false;
    int closeCtrl = 0; // the button that Esc presses (ATTR_CLOSE_CTRL)
    int nextNewCtrlId = 1000000; // ids for NewCtrl, far above generated ones
};

// ---- registry (panels.cpp) -------------------------------------------------------------
Panel *findPanel(int handle);
Control *findControl(int panel, int control);
// The panel whose widget is `w` itself, or null.
Panel *panelOfWidget(const QWidget *w);
std::vector<int> panelHandles();
const TkPanelResource *findPanelResource(const char *fileName, int resourceId);

// ---- controls (controls.cpp) -------------------------------------------------------------
Kind kindOf(QWidget *w, const std::string &name);
// Gives a freshly loaded control its run-time set-up: caption, indicator mode, accessible
// texts, no context menu.
void prepareControl(Panel &panel, Control &c);
void placeCaption(Control &c);
void refreshAccessibleName(Control &c);
bool isIndicator(const Control &c);
void setIndicator(Control &c, bool on);

// ---- events (events.cpp) -----------------------------------------------------------------
// Tags `w` and its children as belonging to (panel, control) and routes their input.
void watchControl(int panel, Control &c);
void watchPanel(Panel &p);
// Tags a widget the toolkit adds to a control (a step button) as part of that control.
void watchPart(int panel, Control &c, QWidget *part);
// Calls the control's callback now. Returns the callback's result, 0 without callback.
int deliverCtrlEvent(int panel, int control, int event, int data1, int data2);
int deliverPanelEvent(int panel, int event, int data1, int data2);
// Calls the control's callback from the event loop, after the current Qt event is done.
void postCtrlEvent(int panel, int control, int event, int data1, int data2);
// Holds the control's posted events while its mouse-down callback runs; release posts them.
void holdCommits(int panel, int control);
void releaseCommits(int panel, int control);
// > 0 while Qt input is being translated or a callback runs; panels are then discarded
// later, not at once.
int inputDepth();

// ---- layout (layout.cpp) -----------------------------------------------------------------
// Takes every widget lying directly on the panel, child panels included, with its place.
void collectPlacements(Panel &p);
Placement *placementOf(Panel &p, const QWidget *w);
// The widget's placement, made from where it lies now when it has none; null when the widget
// does not lie directly on the panel.
Placement *adoptPlacement(Panel &p, QWidget *w);
// Scales and places everything on the panel for its present size, child panels included.
void layoutPanel(Panel &p);
void placeWidget(Panel &p, Placement &pl);
// Pixels on screen to the form's coordinates of the panel.
int toForm(const Panel &p, int pixels);
// Sets a side of a widget's rectangle (ATTR_LEFT/TOP/WIDTH/HEIGHT) or its font's point size
// in form coordinates; -1 when the widget does not lie directly on the panel.
int setFormGeometry(Panel &p, QWidget *w, int attribute, int value);
int setFormPointSize(Panel &p, QWidget *w, int points);
int formPointSize(Panel &p, QWidget *w);

// ---- step buttons (touchsteps.cpp) ---------------------------------------------------------
// Gives every editable number of the panel a large - and + button inside its rectangle.
void addStepButtons(Panel &p);
// The step buttons follow their number's visibility, dimming and indicator mode.
void syncStepButtons(Control &c);

// ---- accessibility (accessible.cpp) ------------------------------------------------------
void installAccessibility();
// Drops what assistive technology was told of the widget, e.g. when it becomes a display.
void forgetAccessible(QWidget *w);
// Finds the text on a switch's right, the side it switches to (announced with its state).
void findSwitchTexts(Control &c);

// ---- shortcuts (shortcuts.cpp) -------------------------------------------------------------
// A button's key (its "shortcut" property in the form) presses it in whichever panel lies on
// top; the key is named in its tooltip.
void installShortcutKeys(QApplication *app);
QString tooltipWithKey(const Control &c, const QString &text);
void adoptShortcutKey(Control &c);

// ---- widgets (widgets.cpp) ---------------------------------------------------------------
QWidget *createCustomWidget(const QString &className, QWidget *parent);

// ---- helpers -------------------------------------------------------------------------
inline QString qs(const char *s) {
    return QString::fromUtf8(s ? s : "");
}
inline std::string ss(const QString &s) {
    return s.toStdString();
}
bool toolkitReady();

} // namespace tk
