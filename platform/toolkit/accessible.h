// What assistive technology is told about the panels' controls. Private to platform/toolkit.
//
// A screen reader or a pointer tool reads positions in the screen's own pixels. Qt's interfaces
// for widgets give them in the scaled pixels the program lays out in, so with a scale factor
// (QT_SCALE_FACTOR, a high-resolution screen) every rectangle they report is off by that
// factor, and a click on a reported centre lands on another control. The toolkit therefore
// answers for the kinds of widget its panels are made of, in device pixels.
#pragma once

#include <QAccessibleWidget>

class QPlainTextEdit;

namespace tk {

// A rectangle of the widget (its own coordinates) in the screen's device pixels.
QRect deviceRect(const QWidget *w, const QRect &local);
// A point in the screen's device pixels, in the widget's own coordinates.
QPoint localPoint(const QWidget *w, const QPoint &device);

// The common part: positions in device pixels, and the child at a point found from them.
class ControlAccessible : public QAccessibleWidget {
  public:
    using QAccessibleWidget::QAccessibleWidget;
    QRect rect() const override;
    QAccessibleInterface *childAt(int x, int y) const override;
};

// The interface for a widget of one of the kinds the toolkit answers for, or null
// (accessiblecontrols.cpp).
QAccessibleInterface *controlAccessible(QWidget *w);
// An editable text box, with its text and caret (accessibletext.cpp).
QAccessibleInterface *textBoxAccessible(QPlainTextEdit *edit);

} // namespace tk
