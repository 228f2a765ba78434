// Large step buttons for editable numbers on panels worked with a finger. A spin box's own
// arrows are a third of a fingertip; on such a panel they go, and a "−" and a "+" button of at
// least 44 × 44 pixels take the ends of the box, over its frame. They belong to the number:
// a press on them is a press on the number (its callback sees the mouse-down), a step commits
// as an arrow step does, and they dim, hide and show with it.
#include "core.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr int kFinger = 44; // the least side of a target for a fingertip, in form pixels

QPushButton *makeStepButton(tk::Control &c, QAbstractSpinBox *spin, int direction) {
    auto *b = new QPushButton(direction < 0 ? QStringLiteral("\u2212") : QStringLiteral("+"),
                              spin);
    b->setObjectName(QString::fromStdString(c.name) +
                     (direction < 0 ? QStringLiteral("_down") : QStringLiteral("_up")));
    b->setFocusPolicy(Qt::NoFocus); // the keyboard steps with the arrow keys in the box
    b->setAutoRepeat(true);
    b->setAccessibleName((direction < 0 ? QStringLiteral("Decrease ") : QStringLiteral("Increase ")) +
                         spin->accessibleName());
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    QObject::connect(b, &QPushButton::clicked, spin, [spin, direction] {
        if (spin->isEnabled() && !spin->isReadOnly()) spin->stepBy(direction);
    });
    b->show();
    return b;
}

} // namespace

namespace tk {

void addStepButtons(Panel &p) {
    for (auto &entry : p.controls) {
        Control &c = entry.second;
        auto *spin = qobject_cast<QAbstractSpinBox *>(c.widget.data());
        if (!spin || c.stepDown) continue;
        c.stepDown = makeStepButton(c, spin, -1);
        c.stepUp = makeStepButton(c, spin, +1);
        watchPart(p.handle, c, c.stepDown);
        watchPart(p.handle, c, c.stepUp);
        syncStepButtons(c);
    }
}

void syncStepButtons(Control &c) {
    auto *spin = qobject_cast<QAbstractSpinBox *>(c.widget.data());
    if (!spin || !c.stepDown || !c.stepUp) return;
    Panel *p = findPanel(spin->property("tk_panel").toInt());
    const double scale = p ? p->scale : 1.0;
    // Both buttons fit the box only when it is wide enough to show a number between them;
    // a narrower box keeps its place and is typed into (its form gives it its own steps).
    const double finger = kFinger * scale - 0.5;
    const int side = std::max(spin->height(), static_cast<int>(finger + 1));
    const bool fits = !c.indicator && spin->height() >= finger && spin->width() >= 3 * side;
    spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    if (auto *edit = spin->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly))
        edit->setTextMargins(fits ? side : 0, 0, fits ? side : 0, 0);
    c.stepDown->setGeometry(0, 0, side, spin->height());
    c.stepUp->setGeometry(spin->width() - side, 0, side, spin->height());
    for (QWidget *b : {c.stepDown.data(), c.stepUp.data()}) {
        b->setVisible(fits);
        b->setEnabled(spin->isEnabled());
    }
}

} // namespace tk
