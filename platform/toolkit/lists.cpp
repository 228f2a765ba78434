// Ring items, text-box lines and pictures.
#include "core.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QSignalBlocker>

namespace {

// A panel handle that still resolves means the control id is at fault, so the caller gets
// TK_ERR_BAD_CONTROL; otherwise the panel itself is bad and TK_ERR_BAD_PANEL comes back.
int badRef(int panel) {
    return tk::findPanel(panel) ? TK_ERR_BAD_CONTROL : TK_ERR_BAD_PANEL;
}

// The ring of (panel, control), or null with the error in *rc.
QComboBox *ring(int panel, int control, tk::Control **ctrl, int *rc) {
    // *ctrl is set whenever the control exists, even if its widget is no QComboBox, so callers
    // that change items can refresh the control's accessible name afterwards.
    tk::Control *c = tk::findControl(panel, control);
    *ctrl = c;
    if (!c) {
        *rc = badRef(panel);
        return nullptr;
    }
    auto *box = qobject_cast<QComboBox *>(c->widget.data());
    *rc = box ? 0 : TK_ERR_BAD_CONTROL;
    return box;
}

// The same lookup as ring for a QPlainTextEdit; text-box calls refresh no accessible name, so no
// control pointer is handed back.
QPlainTextEdit *textBox(int panel, int control, int *rc) {
    tk::Control *c = tk::findControl(panel, control);
    if (!c) {
        *rc = badRef(panel);
        return nullptr;
    }
    auto *box = qobject_cast<QPlainTextEdit *>(c->widget.data());
    *rc = box ? 0 : TK_ERR_BAD_CONTROL;
    return box;
}

// An empty box has no lines rather than one empty line, so its count is 0 and an append gives just
// the new text. A trailing newline counts as a last empty line: "a\n" gives ["a", ""], two lines.
QStringList linesOf(QPlainTextEdit *box) {
    const QString text = box->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// The signal blocker keeps the whole-text rewrite from emitting textChanged to the box's
// listeners.
void setLines(QPlainTextEdit *box, const QStringList &lines) {
    const QSignalBlocker block(box);
    box->setPlainText(lines.join(QLatin1Char('\n')));
}

// The tk_pictureSized mark lets a later picture resize the label again. setFormGeometry fails when
// the label is not a direct child of the panel, and then the size is set in raw pixels.
void sizeToPicture(int panel, QLabel *label, QSize size) {
    label->setScaledContents(true);
    label->setProperty("tk_pictureSized", true);
    tk::Panel *p = tk::findPanel(panel);
    if (!p || tk::setFormGeometry(*p, label, ATTR_WIDTH, size.width()) < 0 ||
        tk::setFormGeometry(*p, label, ATTR_HEIGHT, size.height()) < 0)
        label->resize(size); // not directly on the panel: its holder does not scale it
}

} // namespace

int ReplaceListItem(int panel, int control, int index, const char *label, int value) {
    tk::Control *c = nullptr;
    int rc = 0;
    QComboBox *box = ring(panel, control, &c, &rc);
    if (!box) return rc;
    // Replacement needs an existing item; an index equal to count is refused here, unlike
    // InsertListItem.
    if (index < 0 || index >= box->count()) return TK_ERR_BAD_VALUE;
    const QSignalBlocker block(box);
    box->setItemText(index, tk::qs(label));
    box->setItemData(index, value);
    tk::refreshAccessibleName(*c);
    return 0;
}

int InsertListItem(int panel, int control, int index, const char *label, int value) {
    tk::Control *c = nullptr;
    int rc = 0;
    QComboBox *box = ring(panel, control, &c, &rc);
    if (!box) return rc;
    // Both -1 and count append: with 3 items, indices -1 through 3 are accepted, and -1 inserts at
    // 3.
    if (index < -1 || index > box->count()) return TK_ERR_BAD_VALUE;
    const QSignalBlocker block(box);
    box->insertItem(index < 0 ? box->count() : index, tk::qs(label), value);
    tk::refreshAccessibleName(*c);
    return 0;
}

int DeleteListItem(int panel, int control, int index, int count) {
    tk::Control *c = nullptr;
    int rc = 0;
    QComboBox *box = ring(panel, control, &c, &rc);
    if (!box) return rc;
    if (index < 0 || index >= box->count()) return TK_ERR_BAD_VALUE;
    // A negative count deletes to the end; otherwise the range is clamped to the items present.
    // With 5 items, index 3 and count 10, last is 5 and items 4 and 3 go. Removing from the back
    // keeps the lower indices valid during the loop.
    const int last = count < 0 ? box->count() : std::min(box->count(), index + count);
    const QSignalBlocker block(box);
    for (int i = last - 1; i >= index; --i)
        box->removeItem(i);
    tk::refreshAccessibleName(*c);
    return 0;
}

int GetNumListItems(int panel, int control, int *count) {
    tk::Control *c = nullptr;
    int rc = 0;
    QComboBox *box = ring(panel, control, &c, &rc);
    if (!box) return rc;
    if (!count) return TK_ERR_BAD_VALUE;
    *count = box->count();
    return 0;
}

int GetLabelFromIndex(int panel, int control, int index, std::string *label) {
    tk::Control *c = nullptr;
    int rc = 0;
    QComboBox *box = ring(panel, control, &c, &rc);
    if (!box) return rc;
    if (!label || index < 0 || index >= box->count()) return TK_ERR_BAD_VALUE;
    *label = tk::ss(box->itemText(index));
    return 0;
}

int GetValueFromIndex(int panel, int control, int index, int *value) {
    tk::Control *c = nullptr;
    int rc = 0;
    QComboBox *box = ring(panel, control, &c, &rc);
    if (!box) return rc;
    if (!value || index < 0 || index >= box->count()) return TK_ERR_BAD_VALUE;
    *value = box->itemData(index).toInt();
    return 0;
}

int GetIndexFromValue(int panel, int control, int *index, int value) {
    tk::Control *c = nullptr;
    int rc = 0;
    QComboBox *box = ring(panel, control, &c, &rc);
    if (!box) return rc;
    if (!index) return TK_ERR_BAD_VALUE;
    *index = box->findData(value);
    // findData gives the first item holding the value, or -1 when none does; *index is still
    // written with -1 before the error is returned.
    return *index < 0 ? TK_ERR_BAD_VALUE : 0;
}

int GetCtrlIndex(int panel, int control, int *index) {
    tk::Control *c = nullptr;
    int rc = 0;
    QComboBox *box = ring(panel, control, &c, &rc);
    if (!box) return rc;
    if (!index) return TK_ERR_BAD_VALUE;
    *index = box->currentIndex();
    return 0;
}

int SetCtrlIndex(int panel, int control, int index) {
    tk::Control *c = nullptr;
    int rc = 0;
    QComboBox *box = ring(panel, control, &c, &rc);
    if (!box) return rc;
    if (index < 0 || index >= box->count()) return TK_ERR_BAD_VALUE;
    const QSignalBlocker block(box);
    box->setCurrentIndex(index);
    tk::refreshAccessibleName(*c);
    return 0;
}

int ResetTextBox(int panel, int control, const char *text) {
    int rc = 0;
    QPlainTextEdit *box = textBox(panel, control, &rc);
    if (!box) return rc;
    const QSignalBlocker block(box);
    // The whole text is replaced with signals blocked, as setLines does for single-line changes.
    box->setPlainText(tk::qs(text));
    return 0;
}

int ReplaceTextBoxLine(int panel, int control, int line, const char *text) {
    int rc = 0;
    QPlainTextEdit *box = textBox(panel, control, &rc);
    if (!box) return rc;
    if (line < 0) return TK_ERR_BAD_VALUE;
    QStringList lines = linesOf(box);
    while (lines.size() <= line) // a line beyond the end is made, with empty ones before it
        lines.append(QString());
    lines[line] = tk::qs(text);
    setLines(box, lines);
    return 0;
}

int InsertTextBoxLine(int panel, int control, int line, const char *text) {
    int rc = 0;
    QPlainTextEdit *box = textBox(panel, control, &rc);
    if (!box) return rc;
    QStringList lines = linesOf(box);
    // -1 and the current line count both append at the end; anything past that is refused rather
    // than padded.
    if (line < -1 || line > lines.size()) return TK_ERR_BAD_VALUE;
    lines.insert(line < 0 ? lines.size() : line, tk::qs(text));
    setLines(box, lines);
    return 0;
}

int GetNumTextBoxLines(int panel, int control, int *count) {
    int rc = 0;
    QPlainTextEdit *box = textBox(panel, control, &rc);
    if (!box) return rc;
    if (!count) return TK_ERR_BAD_VALUE;
    *count = static_cast<int>(linesOf(box).size());
    return 0;
}

int GetTextBoxLine(int panel, int control, int line, std::string *text) {
    int rc = 0;
    QPlainTextEdit *box = textBox(panel, control, &rc);
    if (!box) return rc;
    const QStringList lines = linesOf(box);
    if (!text || line < 0 || line >= lines.size()) return TK_ERR_BAD_VALUE;
    *text = tk::ss(lines.at(line));
    return 0;
}

int DisplayImageFile(int panel, int control, const char *fileName) {
    tk::Control *c = tk::findControl(panel, control);
    if (!c) return badRef(panel);
    const QString name = tk::qs(fileName);
    // QPixmap loads from the name as a file path; a null pixmap means the load failed.
    QPixmap pix(name);
    // Images built into the program stand in for a file that is not in the current folder.
    if (pix.isNull() && QFileInfo(name).isRelative())
        pix = QPixmap(QStringLiteral(":/hx_images/") + QFileInfo(name).fileName());
    if (auto *label = qobject_cast<QLabel *>(c->widget.data())) {
        if (pix.isNull())
            label->clear(); // a missing picture stays empty; nothing is reported on screen
        else
            label->setPixmap(pix);
        // A picture the form does not size keeps its own size in form coordinates and from
        // then on scales with the panel, as everything else on it does.
        if (!pix.isNull() &&
            (!label->hasScaledContents() || label->property("tk_pictureSized").toBool()))
            sizeToPicture(panel, label, pix.size());
    } else if (auto *button = qobject_cast<QAbstractButton *>(c->widget.data())) {
        button->setIcon(pix.isNull() ? QIcon() : QIcon(pix));
        // Each dimension of the icon is capped at the button's own, so a large picture never asks
        // for more room than the button has.
        if (!pix.isNull()) button->setIconSize(pix.size().boundedTo(button->size()));
    } else {
        return TK_ERR_BAD_CONTROL;
    }
    // A failed load still clears the label or icon before TK_ERR_FILE is reported; a control that
    // is neither label nor button is left untouched.
    return pix.isNull() ? TK_ERR_FILE : 0;
}
