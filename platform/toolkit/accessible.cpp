// What assistive technology is told about the panels: positions in device pixels for every
// widget kind the panels use (accessible.h), and for controls whose Qt widget says something
// else than the eye sees their own words: a numeric display is a read-only text, not a spin
// button; a slide switch is a choice between the texts on either side of it, announced with
// the side it stands on.
#include "accessible.h"
#include "core.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QLabel>
#include <QScreen>
#include <QWindow>

namespace {

// Qt keeps a screen's top-left corner the same in both kinds of pixel and scales from there.
struct Scaling {
    QPointF origin;
    qreal factor = 1;
};

Scaling scalingOf(const QWidget *w) {
    Scaling s;
    if (const QScreen *screen = w->screen()) {
        s.origin = screen->geometry().topLeft();
        s.factor = screen->devicePixelRatio();
    }
    if (const QWindow *window = w->window()->windowHandle()) s.factor = window->devicePixelRatio();
    return s;
}

class DisplayAccessible : public tk::ControlAccessible {
  public:
    explicit DisplayAccessible(QAbstractSpinBox *w)
        : ControlAccessible(w, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override {
        auto *spin = static_cast<QAbstractSpinBox *>(widget());
        if (t == QAccessible::Value) return spin->text();
        if (t == QAccessible::Name) return widget()->accessibleName();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.focusable = false;
        return s;
    }
};

class SwitchAccessible : public tk::ControlAccessible {
  public:
    explicit SwitchAccessible(QAbstractButton *w) : ControlAccessible(w, QAccessible::CheckBox) {}
    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }
    QString offText() const { return widget()->accessibleName(); }
    QString onText() const {
        const QString on = widget()->property("tk_onText").toString();
        return on.isEmpty() ? QStringLiteral("on") : on;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return widget()->property("tk_onText").toString().isEmpty()
                       ? offText()
                       : offText() + QLatin1Char('/') + onText();
        if (t == QAccessible::Value) return button()->isChecked() ? onText() : offText();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = button()->isChecked();
        return s;
    }
    QStringList actionNames() const override { return {toggleAction()}; }
    void doAction(const QString &name) override {
        if (name == toggleAction() && button()->isEnabled()) button()->click();
    }
};

QAccessibleInterface *accessibleFor(const QString &, QObject *obj) {
    if (!obj || !obj->isWidgetType()) return nullptr;
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(obj);
        spin && spin->property("tk_indicator").toBool())
        return new DisplayAccessible(spin);
    if (obj->property("tk_class").toString() == QLatin1String("TkSwitch"))
        return new SwitchAccessible(static_cast<QAbstractButton *>(obj));
    return tk::controlAccessible(static_cast<QWidget *>(obj));
}

} // namespace

namespace tk {

QRect deviceRect(const QWidget *w, const QRect &local) {
    const Scaling s = scalingOf(w);
    const QPointF global = w->mapToGlobal(QPointF(local.topLeft()));
    const QPointF device = s.origin + (global - s.origin) * s.factor;
    return {device.toPoint(), (QSizeF(local.size()) * s.factor).toSize()};
}

QPoint localPoint(const QWidget *w, const QPoint &device) {
    const Scaling s = scalingOf(w);
    return w->mapFromGlobal(s.origin + (QPointF(device) - s.origin) / s.factor).toPoint();
}

QRect ControlAccessible::rect() const {
    const QWidget *w = widget();
    return w->isVisible() ? deviceRect(w, w->rect()) : QRect();
}

// The child a click at the point reaches: the topmost one (later children lie above earlier
// ones), passing over those a click passes through, such as a frame drawn over a group.
QAccessibleInterface *ControlAccessible::childAt(int x, int y) const {
    for (int i = childCount() - 1; i >= 0; --i) {
        QAccessibleInterface *c = child(i);
        if (!c || !c->isValid()) continue;
        QRect r = c->rect();
        if (QObject *o = c->object(); o && o->isWidgetType()) {
            auto *w = static_cast<QWidget *>(o);
            const bool reached =
                w->isVisible() && !w->testAttribute(Qt::WA_TransparentForMouseEvents);
            r = reached ? deviceRect(w, w->rect()) : QRect();
        }
        if (r.contains(x, y)) return c;
    }
    return nullptr;
}

void forgetAccessible(QWidget *w) {
    // Made once and kept; a control that changes what it is gets a new one when next asked.
    if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

void installAccessibility() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(accessibleFor);
}

// The text that stands on a switch's right, level with it: the side it switches to when on.
void findSwitchTexts(Control &c) {
    QWidget *w = c.widget;
    if (c.kind != Kind::Switch || !w || !w->parentWidget()) return;
    const QRect g = w->geometry();
    for (auto *label : w->parentWidget()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        const QRect l = label->geometry();
        if (label != c.caption && l.left() >= g.right() && l.left() <= g.right() + 12 &&
            l.top() < g.bottom() && l.bottom() > g.top() && !label->text().isEmpty()) {
            w->setProperty("tk_onText", label->text());
            return;
        }
    }
}

} // namespace tk
