// Keys that press buttons. A button's key comes from its form (the button's "shortcut"
// property, e.g. F5) and is named in its tooltip. Qt's own shortcuts would find two buttons for
// one key where a child panel with the same buttons lies over its parent (the touch-screen
// front end over the main panel) and press neither; here the button on the innermost shown
// panel of the active window takes the key, as a click would reach it. A dimmed button there
// takes the key and does nothing, as a click on it would.
#include "core.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>

namespace {

int depthOf(const tk::Panel *p) {
    int depth = 0;
    while (p && p->parentHandle) {
        p = tk::findPanel(p->parentHandle);
        ++depth;
    }
    return depth;
}

bool shownOn(const tk::Panel &p, QWidget *window) {
    return p.widget && p.widget->window() == window && p.widget->isVisible();
}

QAbstractButton *buttonFor(const QKeySequence &key, QWidget *window) {
    QAbstractButton *best = nullptr;
    int bestDepth = -1;
    for (int handle : tk::panelHandles()) {
        tk::Panel *p = tk::findPanel(handle);
        if (!p || !shownOn(*p, window) || depthOf(p) <= bestDepth) continue;
        for (auto &entry : p->controls) {
            auto *b = qobject_cast<QAbstractButton *>(entry.second.widget.data());
            if (!b || !b->isVisible() || b->property("tk_key").toString().isEmpty()) continue;
            if (QKeySequence(b->property("tk_key").toString()) != key) continue;
            best = b;
            bestDepth = depthOf(p);
            break;
        }
    }
    return best;
}

class ShortcutKeys : public QObject {
  public:
    bool eventFilter(QObject *obj, QEvent *ev) override {
        if (ev->type() != QEvent::KeyPress || !obj->isWidgetType()) return false;
        auto *ke = static_cast<QKeyEvent *>(ev);
        if (ke->key() == 0 || ke->key() == Qt::Key_unknown || ke->isAutoRepeat()) return false;
        QWidget *window = static_cast<QWidget *>(obj)->window();
        if (window != QApplication::activeWindow() && QApplication::activeWindow()) return false;
        const QKeySequence key(ke->keyCombination());
        QAbstractButton *b = buttonFor(key, window);
        if (!b) return false;
        if (b->isEnabled()) b->click();
        return true;
    }
};

} // namespace

namespace tk {

void installShortcutKeys(QApplication *app) {
    static ShortcutKeys *keys = new ShortcutKeys;
    app->installEventFilter(keys);
}

// Takes a form's shortcut from the button, whose own would be a Qt shortcut, as the control's
// key.
void adoptShortcutKey(Control &c) {
    auto *b = qobject_cast<QAbstractButton *>(c.widget.data());
    if (!b || b->shortcut().isEmpty()) return;
    b->setProperty("tk_key", b->shortcut().toString(QKeySequence::PortableText));
    b->setShortcut(QKeySequence());
    b->setToolTip(tooltipWithKey(c, b->toolTip()));
}

QString tooltipWithKey(const Control &c, const QString &text) {
    const QString key = c.widget ? c.widget->property("tk_key").toString() : QString();
    if (key.isEmpty()) return text;
    const QString named =
        QStringLiteral("Key: ") + QKeySequence(key).toString(QKeySequence::NativeText);
    if (text.endsWith(named)) return text;
    return text.isEmpty() ? named : text + QLatin1Char('\n') + named;
}

} // namespace tk
