// The interfaces for the widget kinds panels are made of: buttons, numbers, rings, sliders,
// texts, graphs and the panes that hold them. Each says what Qt's own interface for the kind
// says (role, name, value, state, actions), with positions in device pixels (accessible.h).
#include "accessible.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAccessibleValueInterface>
#include <QComboBox>
#include <QDial>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>

namespace {

using tk::ControlAccessible;

// One interface serves every QAbstractButton. Role, name and state are read from the button on
// each call, so a button that becomes checkable or gets a menu is described by its new role
// without a new interface.
class ButtonAccessible : public ControlAccessible {
  public:
    explicit ButtonAccessible(QAbstractButton *b) : ControlAccessible(b, QAccessible::Button) {}
    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }

    QAccessible::Role role() const override {
        // Radio buttons are tested first because a QRadioButton is checkable too, and the test at
        // the end would announce it as a check box.
        if (qobject_cast<QRadioButton *>(button())) return QAccessible::RadioButton;
        // A push button with a menu opens that menu when pressed, so it is announced as a menu
        // button rather than a plain one.
        if (auto *push = qobject_cast<QPushButton *>(button()); push && push->menu())
            return QAccessible::ButtonMenu;
        return button()->isCheckable() ? QAccessible::CheckBox : QAccessible::Button;
    }
    QString text(QAccessible::Text t) const override {
        // This applies only when the program has set no accessible name. The button's own text is
        // used without the '&' that marks its mnemonic, so "&Save" is read as "Save".
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return QString(button()->text()).remove(QLatin1Char('&'));
        // The shortcut is given in the platform's own notation, or as an empty text when the
        // button has none.
        if (t == QAccessible::Accelerator)
            return button()->shortcut().toString(QKeySequence::NativeText);
        return QAccessibleWidget::text(t);
    }
    // Each flag is copied from the button as it is now; only a QPushButton can be the default
    // button.
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = button()->isCheckable();
        s.checked = button()->isChecked();
        s.pressed = button()->isDown();
        if (auto *push = qobject_cast<QPushButton *>(button())) s.defaultButton = push->isDefault();
        return s;
    }
    // The main action is toggle for a checkable button and press otherwise. actionNames, doAction
    // and keyBindingsForAction all compare against it, so the three always agree.
    QString mainAction() const { return button()->isCheckable() ? toggleAction() : pressAction(); }
    QStringList actionNames() const override {
        QStringList names;
        // A dimmed button offers no main action, but the actions of Qt's own widget interface
        // still follow.
        if (widget()->isEnabled()) names << mainAction();
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &name) override {
        // Any name other than the main action goes to Qt's widget interface.
        if (name != mainAction()) return QAccessibleWidget::doAction(name);
        // click() presses, releases and, on a checkable button, toggles it, just as a mouse click
        // does. Nothing happens while the button is dimmed.
        if (widget()->isEnabled()) button()->click();
    }
    QStringList keyBindingsForAction(const QString &name) const override {
        const QString key = button()->shortcut().toString(QKeySequence::NativeText);
        // The button's shortcut is bound only to its main action.
        if (name == mainAction() && !key.isEmpty()) return {key};
        return QAccessibleWidget::keyBindingsForAction(name);
    }
};

// A number the operator sets: a spin box or a slider, both with a current value and bounds.
class NumberAccessible : public ControlAccessible, public QAccessibleValueInterface {
  public:
    // The subclass picks the role. The same object also answers as the value interface, through
    // interface_cast.
    NumberAccessible(QWidget *w, QAccessible::Role role) : ControlAccessible(w, role) {}
    // QAccessibleWidget does not give out a value interface, so without this a tool asking for one
    // gets null.
    void *interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface *>(this);
        return ControlAccessible::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override {
        // The value text is what the control shows, such as a spin box's text with its prefix and
        // suffix; currentValue gives the bare number.
        if (t == QAccessible::Value) return shownValue();
        return QAccessibleWidget::text(t);
    }
    QVariant minimumStepSize() const override { return step(); }

  protected:
    virtual QString shownValue() const = 0;
    virtual QVariant step() const = 0;
};

class SpinAccessible : public NumberAccessible {
  public:
    // Only QSpinBox and QDoubleSpinBox are handled below. Any other QAbstractSpinBox gets null
    // values and bounds, and setCurrentValue leaves it as it is.
    explicit SpinAccessible(QAbstractSpinBox *s) : NumberAccessible(s, QAccessible::SpinBox) {}
    QSpinBox *integer() const { return qobject_cast<QSpinBox *>(widget()); }
    QDoubleSpinBox *real() const { return qobject_cast<QDoubleSpinBox *>(widget()); }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // The editable and readOnly flags both follow the box's read-only flag and are always
        // opposite.
        s.editable = !static_cast<QAbstractSpinBox *>(widget())->isReadOnly();
        s.readOnly = !s.editable;
        return s;
    }
    QVariant currentValue() const override {
        if (integer()) return integer()->value();
        return real() ? QVariant(real()->value()) : QVariant();
    }
    void setCurrentValue(const QVariant &v) override {
        // Qt clamps the value to the box's range, so setting 500 on a box that runs from 0 to 100
        // gives 100.
        if (integer())
            integer()->setValue(v.toInt());
        else if (real())
            real()->setValue(v.toDouble());
    }
    QVariant maximumValue() const override {
        if (integer()) return integer()->maximum();
        return real() ? QVariant(real()->maximum()) : QVariant();
    }
    QVariant minimumValue() const override {
        if (integer()) return integer()->minimum();
        return real() ? QVariant(real()->minimum()) : QVariant();
    }

  protected:
    QString shownValue() const override {
        // This is the text in the box's field, prefix and suffix included.
        return static_cast<QAbstractSpinBox *>(widget())->text();
    }
    QVariant step() const override {
        if (integer()) return integer()->singleStep();
        return real() ? QVariant(real()->singleStep()) : QVariant();
    }
};

// A slider, or the scroll bar of a text box.
class SliderAccessible : public NumberAccessible {
  public:
    // The role is fixed when the interface is made: a QScrollBar is a scroll bar and any other
    // slider is a slider.
    explicit SliderAccessible(QAbstractSlider *s)
        : NumberAccessible(s, qobject_cast<QScrollBar *>(s) ? QAccessible::ScrollBar
                                                            : QAccessible::Slider) {}
    QAbstractSlider *slider() const { return static_cast<QAbstractSlider *>(widget()); }
    QVariant currentValue() const override { return slider()->value(); }
    // The value is cut to an int and clamped to the slider's range by Qt.
    void setCurrentValue(const QVariant &v) override { slider()->setValue(v.toInt()); }
    QVariant maximumValue() const override { return slider()->maximum(); }
    QVariant minimumValue() const override { return slider()->minimum(); }

  protected:
    // A slider shows no text of its own, so its value is written as a plain number.
    QString shownValue() const override { return QString::number(slider()->value()); }
    QVariant step() const override { return slider()->singleStep(); }
};

// A ring: its choice is its value; its list, while open, is its child.
class RingAccessible : public ControlAccessible {
  public:
    // The ring's list view is always its single child, even while the list is closed.
    explicit RingAccessible(QComboBox *c) : ControlAccessible(c, QAccessible::ComboBox) {}
    QComboBox *ring() const { return static_cast<QComboBox *>(widget()); }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return ring()->currentText();
        // Without an accessible name, the current choice serves as the name as well as the value.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return ring()->currentText();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return 1; }
    QAccessibleInterface *child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(ring()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *c) const override {
        return c && c->object() == ring()->view() ? 0 : -1;
    }
    // Hit-testing never goes down into the list, so a point over the ring finds the ring itself.
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QStringList actionNames() const override {
        // Both showMenu and press open the list.
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &name) override {
        if (name == showMenuAction() || name == pressAction()) {
            // A dimmed ring does not open.
            if (widget()->isEnabled()) ring()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(name);
    }
};

// A text message or a picture.
class LabelAccessible : public ControlAccessible {
  public:
    // The role is chosen once, when the interface is made: a label with a pixmap is a graphic, any
    // other label is static text.
    explicit LabelAccessible(QLabel *l)
        : ControlAccessible(l, l->pixmap().isNull() ? QAccessible::StaticText
                                                    : QAccessible::Graphic) {}
    QString text(QAccessible::Text t) const override {
        auto *label = static_cast<QLabel *>(widget());
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            // This is reached only without an accessible name. Plain text is read as it is.
            if (label->textFormat() == Qt::PlainText) return label->text();
            QString plain = label->text();
            // Any other format has its tags removed, so "<b>Rate</b> Hz" is read as "Rate Hz".
            return plain.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        return s;
    }
};

// A question the program asks: its title, its text and the buttons that answer it.
class MessageAccessible : public ControlAccessible {
  public:
    explicit MessageAccessible(QMessageBox *box)
        : ControlAccessible(box, QAccessible::AlertMessage) {}
    // The title is the name, the main text is the value, and the informative text is the
    // description when there is one.
    QString text(QAccessible::Text t) const override {
        auto *box = static_cast<QMessageBox *>(widget());
        if (t == QAccessible::Name) return box->windowTitle();
        if (t == QAccessible::Value) return box->text();
        if (t == QAccessible::Description && !box->informativeText().isEmpty())
            return box->informativeText();
        return QAccessibleWidget::text(t);
    }
};

// Something that holds controls or draws: a panel (a window of its own or not), a frame, a graph.
QAccessible::Role paneRole(const QWidget *w) {
    // This test comes first, so a graph that is a window of its own is announced as a window, not
    // as a chart.
    if (w->isWindow()) return QAccessible::Window;
    const QString cls = QString::fromLatin1(w->metaObject()->className());
    if (cls == QLatin1String("TkGraph") || cls == QLatin1String("TkStripChart"))
        return QAccessible::Chart;
    // The exact class name is compared, so only a plain QFrame is a border; its subclasses that
    // reach this point are clients.
    if (cls == QLatin1String("QFrame")) return QAccessible::Border;
    return QAccessible::Client;
}

// Plain holders of other widgets; other kinds (item views, the file chooser) keep Qt's
// interfaces.
bool isPane(const QWidget *w) {
    // The test is on the most derived class name, not on inheritance. Any class whose name starts
    // with "Tk" and reaches this point counts as a pane.
    const char *cls = w->metaObject()->className();
    return !qstrcmp(cls, "QWidget") || !qstrcmp(cls, "QFrame") || !qstrncmp(cls, "Tk", 2) ||
           !qstrcmp(cls, "QAbstractScrollAreaScrollBarContainer") ||
           !qstrcmp(cls, "QDialogButtonBox");
}

} // namespace

namespace tk {

// The tests run in this order and the first match wins. A QLabel is caught before the pane test,
// and a QDial is passed over by the slider test, so a dial becomes a pane only if its class name
// passes isPane.
QAccessibleInterface *controlAccessible(QWidget *w) {
    if (auto *b = qobject_cast<QAbstractButton *>(w)) return new ButtonAccessible(b);
    if (auto *s = qobject_cast<QAbstractSpinBox *>(w)) return new SpinAccessible(s);
    if (auto *s = qobject_cast<QAbstractSlider *>(w); s && !qobject_cast<QDial *>(w))
        return new SliderAccessible(s);
    if (auto *c = qobject_cast<QComboBox *>(w)) return new RingAccessible(c);
    if (auto *l = qobject_cast<QLabel *>(w)) return new LabelAccessible(l);
    if (auto *t = qobject_cast<QPlainTextEdit *>(w)) return textBoxAccessible(t);
    if (auto *m = qobject_cast<QMessageBox *>(w)) return new MessageAccessible(m);
    if (isPane(w)) return new ControlAccessible(w, paneRole(w));
    // A null result leaves the widget to the interface Qt gives it.
    return nullptr;
}

} // namespace tk
