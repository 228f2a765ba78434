// A text box as assistive technology reads and edits it: its text, caret and selection, and
// where each character stands on the screen, in device pixels (accessible.h).
#include "accessible.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Offsets throughout are positions in the text of toPlainText. The text and editing interfaces
// live on the same object as the widget interface.
class TextBoxAccessible : public tk::ControlAccessible,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface {
  public:
    explicit TextBoxAccessible(QPlainTextEdit *e)
        : ControlAccessible(e, QAccessible::EditableText) {}
    QPlainTextEdit *edit() const { return static_cast<QPlainTextEdit *>(widget()); }

    void *interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface *>(this);
        // Editing is offered only while the box is not read-only. This is checked on every call,
        // so a box that changes between the two states is answered right away.
        if (t == QAccessible::EditableTextInterface && !edit()->isReadOnly())
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return ControlAccessible::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return edit()->toPlainText();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.multiLine = true;
        s.editable = !edit()->isReadOnly();
        s.readOnly = edit()->isReadOnly();
        s.selectableText = true;
        return s;
    }

    // ---- text ----
    void selection(int index, int *start, int *end) const override {
        // There is at most one selection, at index 0; any other index, or no selection, gives 0
        // and 0.
        const QTextCursor c = edit()->textCursor();
        *start = *end = 0;
        if (index == 0 && c.hasSelection()) {
            *start = c.selectionStart();
            *end = c.selectionEnd();
        }
    }
    int selectionCount() const override { return edit()->textCursor().hasSelection() ? 1 : 0; }
    // Adding a selection replaces the one that exists, since only one can exist.
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override {
        if (index != 0) return;
        QTextCursor c = edit()->textCursor();
        c.clearSelection();
        edit()->setTextCursor(c);
    }
    void setSelection(int index, int start, int end) override {
        if (index != 0) return;
        // The anchor goes at start and the cursor at end. Both are clamped, so end before start
        // makes a backward selection.
        QTextCursor c = cursorAt(start);
        c.setPosition(clamp(end), QTextCursor::KeepAnchor);
        edit()->setTextCursor(c);
    }
    int cursorPosition() const override { return edit()->textCursor().position(); }
    void setCursorPosition(int position) override { edit()->setTextCursor(cursorAt(position)); }
    QString text(int start, int end) const override {
        // qMax keeps a reversed range from giving a negative length, so text(5, 3) is empty.
        return edit()->toPlainText().mid(start, qMax(0, end - start));
    }
    int characterCount() const override { return int(edit()->toPlainText().size()); }
    // cursorRect gives a caret that is only a line wide. Its width is replaced with the
    // character's advance, or with one pixel for a newline or for an offset past the end.
    QRect characterRect(int offset) const override {
        const QTextCursor c = cursorAt(offset);
        QRect r = edit()->cursorRect(c);
        const QString ch = text(offset, offset + 1);
        r.setWidth(ch.isEmpty() || ch == QLatin1String("\n")
                       ? 1
                       : edit()->fontMetrics().horizontalAdvance(ch));
        // cursorRect is in the viewport's coordinates, so the rectangle is mapped from the
        // viewport, not from the edit.
        return tk::deviceRect(edit()->viewport(), r);
    }
    int offsetAtPoint(const QPoint &device) const override {
        const QPoint p = tk::localPoint(edit()->viewport(), device);
        // A point outside the visible viewport, over a scroll bar for instance, gives -1.
        if (!edit()->viewport()->rect().contains(p)) return -1;
        return edit()->cursorForPosition(p).position();
    }
    void scrollToSubstring(int start, int end) override {
        setSelection(0, start, end);
        edit()->ensureCursorVisible();
    }
    // No text attributes are given: the range at the offset is empty.
    QString attributes(int offset, int *start, int *end) const override {
        *start = offset;
        *end = offset;
        return {};
    }

    // ---- editing ----
    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    // The text goes in at the clamped offset through the document, not through the edit's own
    // cursor, so the caret is not moved to the insertion.
    void insertText(int offset, const QString &text) override { cursorAt(offset).insertText(text); }
    void replaceText(int start, int end, const QString &text) override {
        QTextCursor c = cursorAt(start);
        c.setPosition(clamp(end), QTextCursor::KeepAnchor);
        c.insertText(text);
    }

  private:
    // Every position is kept within 0 and the character count before it reaches
    // QTextCursor::setPosition.
    int clamp(int position) const { return qBound(0, position, characterCount()); }
    QTextCursor cursorAt(int position) const {
        QTextCursor c(edit()->document());
        c.setPosition(clamp(position));
        return c;
    }
};

} // namespace

namespace tk {

QAccessibleInterface *textBoxAccessible(QPlainTextEdit *edit) {
    return new TextBoxAccessible(edit);
}

} // namespace tk
