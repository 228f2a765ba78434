// Translation of Qt input into control and panel callbacks.
//
// Mouse-down events are delivered at once (a button's mouse-down prepares, e.g. stops a
// running cycle). Commits and value changes are posted to the event loop instead, so that the
// widget finishes its own release handling before a callback that may run for minutes; such a
// callback pumps events itself, and other callbacks then run nested inside it.
#include "core.h"

#include "widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSlider>
#include <QSpinBox>

namespace {

// > 0 while Qt input is translated or a callback runs: widgets may be on the call stack.
int g_inputDepth = 0;

struct CtrlRef {
    int panel = 0;
    int control = 0;
};

CtrlRef ctrlRefOf(const QObject *obj) {
    const QVariant p = obj->property("tk_panel");
    if (!p.isValid()) return {};
    return {p.toInt(), obj->property("tk_ctrl").toInt()};
}

// Where the mouse is, in the panel's form coordinates.
QPoint panelPos(QWidget *source, tk::Panel &p, const QMouseEvent *me) {
    const QPoint local = me->position().toPoint();
    const QPoint at = source == p.widget ? local : source->mapTo(p.widget, local);
    return {tk::toForm(p, at.x()), tk::toForm(p, at.y())};
}

// The desktop's keys for what the right button does: the menu key or Shift+F10. With Ctrl
// they stand for a right double click.
bool isContextKey(const QKeyEvent *ke) {
    const Qt::KeyboardModifiers mods = ke->modifiers() & ~Qt::KeypadModifier;
    if (ke->key() == Qt::Key_Menu) return mods == Qt::NoModifier || mods == Qt::ControlModifier;
    return ke->key() == Qt::Key_F10 && (mods == Qt::ShiftModifier ||
                                        mods == (Qt::ShiftModifier | Qt::ControlModifier));
}

bool isEnterKey(const QKeyEvent *ke) {
    return ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
}

bool isButton(tk::Kind k) {
    return k == tk::Kind::Command || k == tk::Kind::Toggle || k == tk::Kind::Radio ||
           k == tk::Kind::Switch;
}

bool takesValueInput(tk::Kind k) {
    return k == tk::Kind::Ring || k == tk::Kind::Numeric || k == tk::Kind::Slider;
}

// True when the point of the panel hits a control or another panel rather than the panel's
// own background (or an undecorated helper on it).
bool hitsSomethingElse(tk::Panel &p, const QPoint &pos) {
    for (QWidget *w = p.widget->childAt(pos); w && w != p.widget; w = w->parentWidget())
        if (w->property("tk_ctrl").isValid() || w->property("tk_panelWidget").isValid())
            return true;
    return false;
}

class InputFilter : public QObject {
  public:
    bool eventFilter(QObject *obj, QEvent *ev) override {
        switch (ev->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::KeyPress:
        case QEvent::Wheel:
        case QEvent::Close:
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
        case QEvent::EnabledChange:
            break;
        default:
            if (ev->type() == tk::kGraphViewChangedEvent) break; // a graph zoomed or panned
            return false;
        }
        ++g_inputDepth;
        const bool eaten = route(static_cast<QWidget *>(obj), ev);
        --g_inputDepth;
        return eaten;
    }

  private:
    bool route(QWidget *w, QEvent *ev) {
        if (tk::Panel *p = tk::panelOfWidget(w)) return panelEvent(*p, ev);
        const CtrlRef ref = ctrlRefOf(w);
        if (tk::Control *c = tk::findControl(ref.panel, ref.control))
            return controlEvent(ref, *c, w, ev);
        return false;
    }

    bool controlEvent(CtrlRef ref, tk::Control &c, QWidget *source, QEvent *ev) {
        if (ev->type() == tk::kGraphViewChangedEvent && source == c.widget) {
            source->setProperty("tk_view_pending", false);
            tk::deliverCtrlEvent(ref.panel, ref.control, EVENT_VAL_CHANGED, 0, 0);
            return true;
        }
        switch (ev->type()) {
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
        case QEvent::EnabledChange:
            if (source == c.widget) { // caption and step buttons follow their control
                tk::placeCaption(c);
                tk::syncStepButtons(c);
            }
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return mouseDown(ref, c, source, static_cast<QMouseEvent *>(ev));
        case QEvent::MouseButtonRelease:
            return c.widget->isEnabled() &&
                   (static_cast<QMouseEvent *>(ev)->button() == Qt::RightButton ||
                    swallowsInput(c));
        case QEvent::KeyPress:
            return keyPress(ref, c, source, static_cast<QKeyEvent *>(ev));
        case QEvent::Wheel:
            // A wheel turned over an unfocused input must not change a setting by accident.
            return takesValueInput(c.kind) && (!c.widget->hasFocus() || tk::isIndicator(c));
        default:
            return false;
        }
    }

    static bool swallowsInput(const tk::Control &c) {
        return tk::isIndicator(c) && c.kind != tk::Kind::Numeric && c.kind != tk::Kind::TextBox;
    }

    bool mouseDown(CtrlRef ref, tk::Control &c, QWidget *source, QMouseEvent *me) {
        if (!c.widget->isEnabled()) return false; // dimmed: no events, and Qt ignores the press
        tk::Panel *p = tk::findPanel(ref.panel);
        const QPoint pos = panelPos(source, *p, me);
        const bool dbl = me->type() == QEvent::MouseButtonDblClick;
        if (me->button() == Qt::LeftButton) {
            // The widget takes its press before the callback runs: a callback that pumps
            // events may see the release, and the widget must already know it is pressed.
            if (swallowsInput(c))
                me->accept();
            else
                static_cast<QObject *>(source)->event(me);
            tk::holdCommits(ref.panel, ref.control);
            tk::deliverCtrlEvent(ref.panel, ref.control, EVENT_LEFT_CLICK, pos.y(), pos.x());
            if (dbl)
                tk::deliverCtrlEvent(ref.panel, ref.control, EVENT_LEFT_DOUBLE_CLICK, pos.y(),
                                     pos.x());
            tk::releaseCommits(ref.panel, ref.control);
            return true; // handled here; an ignored press still travels on to the parent
        }
        if (me->button() == Qt::RightButton) {
            tk::deliverCtrlEvent(ref.panel, ref.control, EVENT_RIGHT_CLICK, pos.y(), pos.x());
            if (dbl)
                tk::deliverCtrlEvent(ref.panel, ref.control, EVENT_RIGHT_DOUBLE_CLICK, pos.y(),
                                     pos.x());
            me->accept();
            return true; // the right button does nothing else on a control
        }
        return false;
    }

    bool keyPress(CtrlRef ref, tk::Control &c, QWidget *source, QKeyEvent *ke) {
        if (!c.widget->isEnabled()) return false;
        // A key that the focused part of a control ignored travels up to the control's own
        // widget: report it once, where it arrived.
        QWidget *focus = QApplication::focusWidget();
        if (focus && source != focus && (focus == c.widget || c.widget->isAncestorOf(focus)))
            return false;
        if (isEnterKey(ke)) c.widget->setProperty("tk_enter", true);
        const bool swallow = swallowsInput(c);
        const QPointer<QWidget> alive = c.widget;
        tk::deliverCtrlEvent(ref.panel, ref.control, EVENT_KEYPRESS, ke->key(),
                             static_cast<int>(ke->modifiers()));
        if (isContextKey(ke)) return contextKey(ref, ke);
        // Enter presses the focused button as Space does.
        if (alive && !swallow && isButton(c.kind) && isEnterKey(ke) &&
            ke->modifiers() == Qt::NoModifier) {
            if (auto *b = qobject_cast<QAbstractButton *>(alive.data())) b->click();
            return true;
        }
        return swallow;
    }

    // The right click of the keyboard, aimed at the control's centre.
    bool contextKey(CtrlRef ref, QKeyEvent *ke) {
        tk::Control *c = tk::findControl(ref.panel, ref.control);
        tk::Panel *p = tk::findPanel(ref.panel);
        if (!c || !p) return true;
        const QPoint centre = c->widget->mapTo(p->widget, c->widget->rect().center());
        const int y = tk::toForm(*p, centre.y()), x = tk::toForm(*p, centre.x());
        tk::deliverCtrlEvent(ref.panel, ref.control, EVENT_RIGHT_CLICK, y, x);
        if (ke->modifiers() & Qt::ControlModifier)
            tk::deliverCtrlEvent(ref.panel, ref.control, EVENT_RIGHT_DOUBLE_CLICK, y, x);
        return true;
    }

    bool panelEvent(tk::Panel &p, QEvent *ev) {
        const int handle = p.handle;
        switch (ev->type()) {
        case QEvent::Close:
            if (!p.widget->isWindow()) return false;
            ev->ignore(); // the application decides whether the window goes
            tk::deliverPanelEvent(handle, EVENT_CLOSE, 0, 0);
            return true;
        case QEvent::Resize:
            tk::layoutPanel(p);
            if (p.widget->isVisible()) tk::deliverPanelEvent(handle, EVENT_PANEL_SIZE, 0, 0);
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return panelMouseDown(p, static_cast<QMouseEvent *>(ev));
        case QEvent::KeyPress: {
            const auto *ke = static_cast<QKeyEvent *>(ev);
            const int closeCtrl = p.closeCtrl;
            tk::deliverPanelEvent(handle, EVENT_KEYPRESS, ke->key(),
                                  static_cast<int>(ke->modifiers()));
            if (ke->key() != Qt::Key_Escape || ke->modifiers() != Qt::NoModifier || !closeCtrl)
                return false;
            return pressCloseControl(handle, closeCtrl);
        }
        default:
            return false;
        }
    }

    // Esc presses the panel's close control (a popup's cancel button), when it can be pressed.
    static bool pressCloseControl(int panel, int control) {
        tk::Control *c = tk::findControl(panel, control);
        auto *b = c ? qobject_cast<QAbstractButton *>(c->widget.data()) : nullptr;
        if (!b || !b->isEnabled() || !b->isVisible()) return false;
        b->click();
        return true;
    }

    bool panelMouseDown(tk::Panel &p, QMouseEvent *me) {
        if (hitsSomethingElse(p, me->position().toPoint())) return false;
        const QPoint pos = panelPos(p.widget, p, me);
        const int handle = p.handle;
        const bool dbl = me->type() == QEvent::MouseButtonDblClick;
        if (me->button() == Qt::LeftButton) {
            tk::deliverPanelEvent(handle, EVENT_LEFT_CLICK, pos.y(), pos.x());
            if (dbl) tk::deliverPanelEvent(handle, EVENT_LEFT_DOUBLE_CLICK, pos.y(), pos.x());
        } else if (me->button() == Qt::RightButton) {
            tk::deliverPanelEvent(handle, EVENT_RIGHT_CLICK, pos.y(), pos.x());
            if (dbl) tk::deliverPanelEvent(handle, EVENT_RIGHT_DOUBLE_CLICK, pos.y(), pos.x());
        }
        return false;
    }
};

InputFilter *filter() {
    static InputFilter *f = new InputFilter;
    return f;
}

void postBoth(int panel, int control) {
    tk::postCtrlEvent(panel, control, EVENT_VAL_CHANGED, 0, 0);
    tk::postCtrlEvent(panel, control, EVENT_COMMIT, 0, 0);
}

void connectButton(int panel, int control, QAbstractButton *b, bool hasValue) {
    QObject::connect(b, &QAbstractButton::clicked, b, [panel, control, hasValue] {
        if (hasValue)
            postBoth(panel, control);
        else
            tk::postCtrlEvent(panel, control, EVENT_COMMIT, 0, 0);
    });
}

// valueChanged of a spin box without keyboard tracking means a finished value (Enter, focus
// out, arrow step); Enter on an unchanged value still commits, as the operator confirmed it.
template <typename Spin, typename Value> void connectSpin(int panel, int control, Spin *spin) {
    QObject::connect(spin, &Spin::valueChanged, spin, [panel, control, spin](Value) {
        spin->setProperty("tk_committed", true);
        postBoth(panel, control);
    });
    QObject::connect(spin, &QAbstractSpinBox::editingFinished, spin, [panel, control, spin] {
        const bool committed = spin->property("tk_committed").toBool();
        const bool enter = spin->property("tk_enter").toBool();
        spin->setProperty("tk_committed", false);
        spin->setProperty("tk_enter", false);
        if (!committed && enter) tk::postCtrlEvent(panel, control, EVENT_COMMIT, 0, 0);
    });
}

void connectSlider(int panel, int control, QAbstractSlider *s) {
    QObject::connect(s, &QAbstractSlider::valueChanged, s, [panel, control, s](int) {
        tk::postCtrlEvent(panel, control, EVENT_VAL_CHANGED, 0, 0);
        if (!s->isSliderDown()) tk::postCtrlEvent(panel, control, EVENT_COMMIT, 0, 0);
    });
    QObject::connect(s, &QAbstractSlider::sliderReleased, s,
                     [panel, control] { tk::postCtrlEvent(panel, control, EVENT_COMMIT, 0, 0); });
}

void connectTimer(int panel, int control, TkTimer *t) {
    QObject::connect(t, &TkTimer::tick, t, [panel, control] {
        tk::Control *c = tk::findControl(panel, control);
        // A tick that comes while the previous one still runs (its callback pumps events) is
        // dropped rather than nested into itself.
        if (!c || c->inCallback || !c->widget->isEnabled()) return;
        c->inCallback = true;
        tk::deliverCtrlEvent(panel, control, EVENT_TIMER_TICK, 0, 0);
        if ((c = tk::findControl(panel, control))) c->inCallback = false;
    });
}

void connectSignals(int panel, tk::Control &c) {
    QWidget *w = c.widget;
    const int id = c.id;
    switch (c.kind) {
    case tk::Kind::Command:
        connectButton(panel, id, static_cast<QAbstractButton *>(w), false);
        break;
    case tk::Kind::Toggle:
    case tk::Kind::Radio:
    case tk::Kind::Switch:
        if (auto *b = qobject_cast<QAbstractButton *>(w)) connectButton(panel, id, b, true);
        break;
    case tk::Kind::Ring:
        QObject::connect(static_cast<QComboBox *>(w), &QComboBox::currentIndexChanged, w,
                         [panel, id](int) { postBoth(panel, id); });
        break;
    case tk::Kind::Numeric:
        if (auto *spin = qobject_cast<QSpinBox *>(w))
            connectSpin<QSpinBox, int>(panel, id, spin);
        else if (auto *dspin = qobject_cast<QDoubleSpinBox *>(w))
            connectSpin<QDoubleSpinBox, double>(panel, id, dspin);
        break;
    case tk::Kind::Slider:
        connectSlider(panel, id, static_cast<QAbstractSlider *>(w));
        break;
    case tk::Kind::TextBox:
        QObject::connect(static_cast<QPlainTextEdit *>(w), &QPlainTextEdit::textChanged, w,
                         [panel, id] { tk::postCtrlEvent(panel, id, EVENT_VAL_CHANGED, 0, 0); });
        break;
    case tk::Kind::Timer:
        if (auto *t = qobject_cast<TkTimer *>(w)) connectTimer(panel, id, t);
        break;
    default:
        break;
    }
}

} // namespace

namespace tk {

int inputDepth() {
    return g_inputDepth;
}

void watchControl(int panel, Control &c) {
    QWidget *w = c.widget;
    QList<QWidget *> all = w->findChildren<QWidget *>();
    all.prepend(w);
    for (QWidget *x : all) {
        x->setProperty("tk_panel", panel);
        x->setProperty("tk_ctrl", c.id);
        x->installEventFilter(filter());
    }
    connectSignals(panel, c);
}

void watchPart(int panel, Control &c, QWidget *part) {
    part->setProperty("tk_panel", panel);
    part->setProperty("tk_ctrl", c.id);
    part->installEventFilter(filter());
}

void watchPanel(Panel &p) {
    p.widget->installEventFilter(filter());
}

int deliverCtrlEvent(int panel, int control, int event, int data1, int data2) {
    Control *c = findControl(panel, control);
    if (!c || !c->callback) return 0;
    // Copy before the call: the callback may discard the panel.
    const CtrlCallbackPtr cb = c->callback;
    void *data = c->callbackData;
    ++g_inputDepth;
    const int rc = cb(panel, control, event, data, data1, data2);
    --g_inputDepth;
    return rc;
}

int deliverPanelEvent(int panel, int event, int data1, int data2) {
    Panel *p = findPanel(panel);
    if (!p || !p->callback) return 0;
    const PanelCallbackPtr cb = p->callback;
    void *data = p->callbackData;
    ++g_inputDepth;
    const int rc = cb(panel, event, data, data1, data2);
    --g_inputDepth;
    return rc;
}

void holdCommits(int panel, int control) {
    if (Control *c = findControl(panel, control)) ++c->holdDepth;
}

void releaseCommits(int panel, int control) {
    Control *c = findControl(panel, control);
    if (!c || c->holdDepth == 0 || --c->holdDepth > 0) return;
    const std::vector<int> held = std::move(c->heldEvents);
    c->heldEvents.clear();
    for (int event : held)
        postCtrlEvent(panel, control, event, 0, 0);
}

void postCtrlEvent(int panel, int control, int event, int data1, int data2) {
    Control *c = findControl(panel, control);
    if (!c) return;
    if (c->holdDepth > 0) { // value and commit events carry no data
        c->heldEvents.push_back(event);
        return;
    }
    // Queued on the widget: a control discarded in the meantime drops its pending events.
    QMetaObject::invokeMethod(
        c->widget.data(), [=] { deliverCtrlEvent(panel, control, event, data1, data2); },
        Qt::QueuedConnection);
}

} // namespace tk
