// What assistive technology is told about controls whose Qt widget says something else than the
// eye sees: a numeric display is a read-only text, not a spin button; a slide switch is a
// choice between the texts on either side of it, announced with the side it stands on.
#include "core.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

namespace {

class DisplayAccessible : public QAccessibleWidget {
  public:
    explicit DisplayAccessible(QAbstractSpinBox *w) : QAccessibleWidget(w, QAccessible::StaticText) {}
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

class SwitchAccessible : public QAccessibleWidget {
  public:
    explicit SwitchAccessible(QAbstractButton *w) : QAccessibleWidget(w, QAccessible::CheckBox) {}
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
    return nullptr;
}

} // namespace

namespace tk {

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
