// What a control is and its set-up when its panel loads: kind, caption, indicator mode,
// accessible texts.
#include "core.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSlider>

namespace {

bool hasPrefix(const std::string &name, const char *prefix) {
    return name.rfind(prefix, 0) == 0;
}

bool isToggleName(const std::string &name) {
    return hasPrefix(name, "TOGGBTN") || hasPrefix(name, "TTOGG");
}

// Ring items keep their integer value as item data; the form may list the values.
void setRingValues(QComboBox *box) {
    const QStringList values =
        box->property("values").toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (int i = 0; i < box->count(); ++i) {
        bool ok = false;
        const int v = i < values.size() ? values.at(i).trimmed().toInt(&ok) : i;
        box->setItemData(i, ok || i >= values.size() ? v : i);
    }
}

QString visibleText(const tk::Control &c) {
    QWidget *w = c.widget;
    if (c.caption && !c.caption->text().isEmpty()) return c.caption->text();
    if (auto *b = qobject_cast<QAbstractButton *>(w)) return b->text().remove(QLatin1Char('&'));
    if (auto *l = qobject_cast<QLabel *>(w); l && c.kind == tk::Kind::TextMsg) return l->text();
    if (auto *box = qobject_cast<QComboBox *>(w)) return box->currentText();
    return QString();
}

} // namespace

namespace tk {

Kind kindOf(QWidget *w, const std::string &name) {
    const QString cls = w->property("tk_class").toString();
    if (cls == QLatin1String("TkGraph") || cls == QLatin1String("TkStripChart")) return Kind::Graph;
    if (cls == QLatin1String("TkTimer")) return Kind::Timer;
    if (cls == QLatin1String("TkSwitch")) return Kind::Switch;
    if (qobject_cast<QRadioButton *>(w)) return Kind::Radio;
    if (qobject_cast<QCheckBox *>(w)) return isToggleName(name) ? Kind::Toggle : Kind::Switch;
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return (b->isCheckable() || isToggleName(name)) ? Kind::Toggle : Kind::Command;
    if (qobject_cast<QComboBox *>(w)) return Kind::Ring;
    if (qobject_cast<QAbstractSpinBox *>(w)) return Kind::Numeric;
    if (qobject_cast<QAbstractSlider *>(w)) return Kind::Slider;
    if (auto *l = qobject_cast<QLabel *>(w)) {
        const bool picture =
            hasPrefix(name, "PICT") || l->property("picture").toBool() || !l->pixmap().isNull();
        return picture ? Kind::Picture : Kind::TextMsg;
    }
    if (qobject_cast<QPlainTextEdit *>(w)) return Kind::TextBox;
    if (qobject_cast<QFrame *>(w) || hasPrefix(name, "DECO")) return Kind::Decoration;
    return Kind::Other;
}

bool isIndicator(const Control &c) {
    return c.widget && c.indicator;
}

void setIndicator(Control &c, bool on) {
    QWidget *w = c.widget;
    const bool changed = c.indicator != on;
    c.indicator = on;
    w->setProperty("tk_indicator", on);
    if (changed && qobject_cast<QAbstractSpinBox *>(w)) forgetAccessible(w);
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(w)) {
        spin->setReadOnly(on);
        spin->setButtonSymbols(on || c.stepDown ? QAbstractSpinBox::NoButtons
                                                : QAbstractSpinBox::UpDownArrows);
        spin->setFocusPolicy(on ? Qt::NoFocus : Qt::StrongFocus);
        syncStepButtons(c);
    } else if (auto *text = qobject_cast<QPlainTextEdit *>(w)) {
        // A box that takes no typing does not look as if it did: it lies on the panel's face.
        if (on != text->isReadOnly()) {
            QPalette pal = text->palette();
            pal.setColor(QPalette::Base, on ? pal.color(QPalette::Window)
                                            : QApplication::palette(text).color(QPalette::Base));
            text->setPalette(pal);
        }
        text->setReadOnly(on);
    }
    // Other kinds: the event filter swallows the operator's input while the flag is set.
}

void placeCaption(Control &c) {
    QLabel *cap = c.caption;
    QWidget *w = c.widget;
    if (!cap || !w) return;
    cap->adjustSize();
    const QRect g = w->geometry();
    if (c.captionLeft)
        cap->move(g.left() - cap->width() - 4, g.top() + (g.height() - cap->height()) / 2);
    else
        cap->move(g.left(), g.top() - cap->height() - 1);
    cap->setVisible(!w->isHidden());
    cap->setEnabled(w->isEnabled());
}

void refreshAccessibleName(Control &c) {
    if (!c.widget) return;
    const QString text = visibleText(c);
    c.widget->setAccessibleName(text.isEmpty() ? QString::fromStdString(c.name) : text);
}

void prepareControl(Panel &panel, Control &c) {
    (void)panel;
    QWidget *w = c.widget;
    c.designSize = w->size();
    // The right button belongs to the application (help texts), not to edit menus.
    w->setContextMenuPolicy(Qt::NoContextMenu);
    for (QWidget *child : w->findChildren<QWidget *>())
        child->setContextMenuPolicy(Qt::NoContextMenu);

    switch (c.kind) {
    case Kind::Toggle:
        if (auto *b = qobject_cast<QAbstractButton *>(w)) b->setCheckable(true);
        break;
    case Kind::Radio:
        // Radio buttons switch independently; the application keeps them exclusive.
        static_cast<QAbstractButton *>(w)->setAutoExclusive(false);
        break;
    case Kind::Ring:
        setRingValues(static_cast<QComboBox *>(w));
        break;
    case Kind::Numeric: {
        auto *spin = static_cast<QAbstractSpinBox *>(w);
        // valueChanged then means "the operator finished a value" (Enter, focus out, step).
        spin->setKeyboardTracking(false);
        // The value's field lies flat on the box's Base colour. Filling it itself, the field
        // repaints alone when the value changes (a cycle does so on every answer) instead of
        // the box and the group it sits in painting their part below it first.
        if (auto *edit = spin->findChild<QLineEdit *>()) edit->setAutoFillBackground(true);
        break;
    }
    case Kind::Timer:
        w->hide();
        break;
    default:
        break;
    }
    const bool readOnlySpin =
        qobject_cast<QAbstractSpinBox *>(w) && static_cast<QAbstractSpinBox *>(w)->isReadOnly();
    if (hasPrefix(c.name, "NDISP") || w->property("indicator").toBool() || readOnlySpin)
        setIndicator(c, true);

    const QString label = w->property("label").toString();
    if (!label.isEmpty() && w->parentWidget()) {
        c.caption = new QLabel(label, w->parentWidget());
        c.caption->setObjectName(QString::fromStdString(c.name) + QStringLiteral("_caption"));
        c.caption->setProperty("tk_caption", true); // placed beside its control
        c.captionLeft = w->property("labelPos").toString() == QLatin1String("left");
        placeCaption(c);
    }
    w->setAccessibleDescription(QString::fromStdString(c.name));
    refreshAccessibleName(c);
    adoptShortcutKey(c);
    findSwitchTexts(c);
}

} // namespace tk
