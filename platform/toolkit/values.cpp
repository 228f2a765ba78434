// Control values. Setting a value never fires a callback: signals are blocked while the
// widget changes, so only the operator's input produces events.
#include "core.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace {

using tk::Kind;

int ringIndexOfValue(QComboBox *box, double value) {
    for (int i = 0; i < box->count(); ++i)
        if (box->itemData(i).toDouble() == value) return i;
    return -1;
}

// What was measured of a text message's texts holds while its font stays.
void keepMeasuresFor(tk::Control &c, const QLabel *label) {
    constexpr int kRememberedTexts = 64;
    if (c.fitFont != label->font() || c.fitSizes.size() >= kRememberedTexts ||
        c.textAdvances.size() >= 2 * kRememberedTexts) {
        c.fitSizes.clear();
        c.textAdvances.clear();
        c.fitFont = label->font();
    }
}

// A text message grows to show its whole text but keeps at least the size of its form.
void fitTextMessage(tk::Control &c, QLabel *label) {
    if (label->wordWrap()) return;
    c.fitsText = true;
    keepMeasuresFor(c, label);
    auto known = c.fitSizes.constFind(label->text());
    if (known == c.fitSizes.constEnd())
        known = c.fitSizes.insert(label->text(), label->sizeHint().expandedTo(c.designSize));
    if (label->size() != *known) label->resize(*known);
}

// Numeric indicators and text messages take streamed values once per display frame: setting
// a spin box's value lays its text out at once, and a cycle sets a dozen of them and the
// status line on every answer, up to 160 times a second.
struct PendingRef {
    int panel, control;
};
std::vector<PendingRef> g_pending;

void applyAllPending() {
    std::vector<PendingRef> due;
    due.swap(g_pending);
    for (const PendingRef &ref : due)
        if (tk::Control *c = tk::findControl(ref.panel, ref.control)) tk::applyPendingValue(*c);
}

// Marks the control as waiting for the next frame; it is queued once.
void queueForFrame(int panel, int control, tk::Control &c) {
    if (c.valuePending) return;
    c.valuePending = true;
    g_pending.push_back({panel, control});
    if (g_pending.size() != 1) return;
    static QPointer<QTimer> frame; // goes with the application object
    if (!frame) {
        frame = new QTimer(QCoreApplication::instance());
        frame->setSingleShot(true);
        frame->setTimerType(Qt::PreciseTimer);
        QObject::connect(frame, &QTimer::timeout, applyAllPending);
    }
    if (!frame->isActive()) frame->start(tk::msToNextFrame());
}

double spinValue(QWidget *w) {
    if (auto *d = qobject_cast<QDoubleSpinBox *>(w)) return d->value();
    if (auto *s = qobject_cast<QSpinBox *>(w)) return s->value();
    return std::numeric_limits<double>::quiet_NaN();
}

// Keeps `v` for the next frame; false when the control takes values at once.
bool deferNumber(int panel, int control, tk::Control &c, double v) {
    if (c.kind != Kind::Numeric || !tk::isIndicator(c) || !std::isfinite(v)) return false;
    if (!c.valuePending && spinValue(c.widget) == v) return true; // shows it already
    c.pendingValue = v;
    queueForFrame(panel, control, c);
    return true;
}

// Keeps a text message's new text for the next frame; false for other controls.
bool deferText(int panel, int control, tk::Control &c, const QString &text) {
    if (c.kind != Kind::TextMsg) return false;
    const auto *label = static_cast<const QLabel *>(c.widget.data());
    if (!c.valuePending && label->textFormat() == Qt::PlainText && label->text() == text)
        return true; // shows it already
    c.pendingText = text;
    queueForFrame(panel, control, c);
    return true;
}

int setNumber(tk::Control &c, double v) {
    QWidget *w = c.widget;
    const QSignalBlocker block(w);
    switch (c.kind) {
    case Kind::Numeric: {
        // A spin box repaints its frame with every new text, for the sake of its arrows. An
        // indicator has none: its field (which fills its own background) repaints alone. The
        // frame is a cached image of the whole box, which the painter blends through a thread
        // pool when the box is large; for the touch screen's big displays that was several
        // thread wake-ups per value.
        const bool frameStays =
            tk::isIndicator(c) &&
            static_cast<QAbstractSpinBox *>(w)->buttonSymbols() == QAbstractSpinBox::NoButtons &&
            !w->testAttribute(Qt::WA_UpdatesDisabled);
        if (frameStays) w->setAttribute(Qt::WA_UpdatesDisabled, true);
        if (auto *d = qobject_cast<QDoubleSpinBox *>(w))
            d->setValue(v);
        else if (auto *s = qobject_cast<QSpinBox *>(w))
            s->setValue(static_cast<int>(std::lround(v)));
        if (frameStays) w->setAttribute(Qt::WA_UpdatesDisabled, false);
        return 0;
    }
    case Kind::Ring: {
        auto *box = static_cast<QComboBox *>(w);
        const int index = ringIndexOfValue(box, v);
        if (index < 0) return TK_ERR_BAD_VALUE;
        box->setCurrentIndex(index);
        tk::refreshAccessibleName(c);
        return 0;
    }
    case Kind::Toggle:
    case Kind::Radio:
    case Kind::Switch:
        static_cast<QAbstractButton *>(w)->setChecked(v != 0);
        return 0;
    case Kind::Slider:
        static_cast<QAbstractSlider *>(w)->setValue(static_cast<int>(std::lround(v)));
        return 0;
    default:
        return TK_ERR_BAD_VALUE;
    }
}

int getNumber(const tk::Control &c, double *v) {
    QWidget *w = c.widget;
    switch (c.kind) {
    case Kind::Numeric:
        if (auto *d = qobject_cast<QDoubleSpinBox *>(w))
            *v = d->value();
        else
            *v = static_cast<QSpinBox *>(w)->value();
        return 0;
    case Kind::Ring: {
        auto *box = static_cast<QComboBox *>(w);
        if (box->currentIndex() < 0) return TK_ERR_BAD_VALUE;
        *v = box->currentData().toDouble();
        return 0;
    }
    case Kind::Toggle:
    case Kind::Radio:
    case Kind::Switch:
        *v = static_cast<QAbstractButton *>(w)->isChecked() ? 1 : 0;
        return 0;
    case Kind::Command:
        *v = 0;
        return 0;
    case Kind::Slider:
        *v = static_cast<QAbstractSlider *>(w)->value();
        return 0;
    default:
        return TK_ERR_BAD_VALUE;
    }
}

int advanceOf(tk::Control &c, const QLabel *label, const QString &text) {
    auto known = c.textAdvances.constFind(text);
    if (known == c.textAdvances.constEnd())
        known = c.textAdvances.insert(text, label->fontMetrics().horizontalAdvance(text));
    return *known;
}

// The part of a one-line, left-aligned label that a new text changes: from a little before
// the end of what both texts share to a little past the longer one. QLabel repaints its whole
// width for any new text; the status lines are as wide as their windows and change only the
// spinner at their end, on every answer of a cycle. A null rectangle: repaint it all.
QRect changedTextPart(tk::Control &c, const QLabel *label, const QString &before,
                      const QString &after) {
    if (before == after || !label->isVisible() || label->wordWrap() || label->buddy() ||
        label->testAttribute(Qt::WA_UpdatesDisabled) || label->layoutDirection() != Qt::LeftToRight)
        return {};
    const Qt::Alignment align = label->alignment() & Qt::AlignHorizontal_Mask;
    if (align != Qt::AlignLeft && align != Qt::AlignLeading) return {};
    for (const QString *t : {&before, &after})
        if (t->contains(QLatin1Char('\n')) || t->isRightToLeft()) return {};
    qsizetype shared = 0;
    while (shared < before.size() && shared < after.size() && before[shared] == after[shared])
        ++shared;
    keepMeasuresFor(c, label);
    // Kerning and shaping may move the last shared letter; a letter's ink may overhang its
    // advance by a little. Two wide letters either side cover both.
    const int slack = advanceOf(c, label, QStringLiteral("MM"));
    int indent = label->indent();
    if (indent < 0)
        indent = label->frameWidth() > 0 ? advanceOf(c, label, QStringLiteral("x")) / 2 : 0;
    const int left = label->contentsRect().left() + label->margin() + indent;
    const int from =
        left + advanceOf(c, label, before.left(std::max<qsizetype>(0, shared - 1))) - slack;
    const int to = left + std::max(advanceOf(c, label, before), advanceOf(c, label, after)) + slack;
    return QRect(QPoint(from, 0), QPoint(to, label->height() - 1)).intersected(label->rect());
}

int setText(tk::Control &c, const QString &text) {
    QWidget *w = c.widget;
    const QSignalBlocker block(w);
    switch (c.kind) {
    case Kind::TextMsg: {
        auto *label = static_cast<QLabel *>(w);
        label->setTextFormat(Qt::PlainText);
        const QRect part = changedTextPart(c, label, label->text(), text);
        if (!part.isNull()) label->setAttribute(Qt::WA_UpdatesDisabled, true);
        label->setText(text);
        if (!part.isNull()) {
            label->setAttribute(Qt::WA_UpdatesDisabled, false);
            label->update(part);
        }
        fitTextMessage(c, label);
        tk::refreshAccessibleName(c);
        return 0;
    }
    case Kind::TextBox:
        static_cast<QPlainTextEdit *>(w)->setPlainText(text);
        return 0;
    case Kind::Ring: {
        auto *box = static_cast<QComboBox *>(w);
        const int index = box->findText(text);
        if (index < 0) return TK_ERR_BAD_VALUE;
        box->setCurrentIndex(index);
        tk::refreshAccessibleName(c);
        return 0;
    }
    default:
        return TK_ERR_BAD_VALUE;
    }
}

int getText(const tk::Control &c, std::string *out) {
    QWidget *w = c.widget;
    switch (c.kind) {
    case Kind::TextMsg:
        *out = tk::ss(static_cast<QLabel *>(w)->text());
        return 0;
    case Kind::TextBox:
        *out = tk::ss(static_cast<QPlainTextEdit *>(w)->toPlainText());
        return 0;
    case Kind::Ring:
        *out = tk::ss(static_cast<QComboBox *>(w)->currentText());
        return 0;
    case Kind::Numeric:
        *out = tk::ss(static_cast<QAbstractSpinBox *>(w)->text());
        return 0;
    case Kind::Command:
    case Kind::Toggle:
    case Kind::Radio:
    case Kind::Switch:
        *out = tk::ss(static_cast<QAbstractButton *>(w)->text());
        return 0;
    default:
        return TK_ERR_BAD_VALUE;
    }
}

template <typename T> int getIntegral(int panel, int control, T *value) {
    tk::Control *c = tk::findControl(panel, control);
    if (!c) return tk::findPanel(panel) ? TK_ERR_BAD_CONTROL : TK_ERR_BAD_PANEL;
    if (!value) return TK_ERR_BAD_VALUE;
    tk::applyPendingValue(*c);
    double v = 0;
    if (int rc = getNumber(*c, &v); rc < 0) return rc;
    const double r = std::round(v);
    if (r < static_cast<double>(std::numeric_limits<T>::min()) ||
        r > static_cast<double>(std::numeric_limits<T>::max()))
        return TK_ERR_BAD_VALUE;
    *value = static_cast<T>(r);
    return 0;
}

int badRef(int panel) {
    return tk::findPanel(panel) ? TK_ERR_BAD_CONTROL : TK_ERR_BAD_PANEL;
}

} // namespace

void tk::applyPendingValue(Control &c) {
    if (!c.valuePending) return;
    c.valuePending = false;
    if (c.kind == Kind::TextMsg)
        setText(c, std::exchange(c.pendingText, QString()));
    else
        setNumber(c, c.pendingValue);
}

int SetCtrlVal(int panel, int control, double value) {
    tk::Control *c = tk::findControl(panel, control);
    if (!c) return badRef(panel);
    if (deferNumber(panel, control, *c, value)) return 0;
    return setNumber(*c, value);
}
int SetCtrlVal(int panel, int control, int value) {
    return SetCtrlVal(panel, control, static_cast<double>(value));
}
int SetCtrlVal(int panel, int control, unsigned int value) {
    return SetCtrlVal(panel, control, static_cast<double>(value));
}
int SetCtrlVal(int panel, int control, long value) {
    return SetCtrlVal(panel, control, static_cast<double>(value));
}
int SetCtrlVal(int panel, int control, const char *value) {
    tk::Control *c = tk::findControl(panel, control);
    if (!c) return badRef(panel);
    QString text = tk::qs(value);
    if (deferText(panel, control, *c, text)) return 0;
    return setText(*c, text);
}
int SetCtrlVal(int panel, int control, const std::string &value) {
    return SetCtrlVal(panel, control, value.c_str());
}

int GetCtrlVal(int panel, int control, int *value) {
    return getIntegral(panel, control, value);
}
int GetCtrlVal(int panel, int control, short *value) {
    return getIntegral(panel, control, value);
}
int GetCtrlVal(int panel, int control, unsigned short *value) {
    return getIntegral(panel, control, value);
}
int GetCtrlVal(int panel, int control, unsigned int *value) {
    return getIntegral(panel, control, value);
}
int GetCtrlVal(int panel, int control, double *value) {
    tk::Control *c = tk::findControl(panel, control);
    if (!c) return badRef(panel);
    tk::applyPendingValue(*c);
    return value ? getNumber(*c, value) : TK_ERR_BAD_VALUE;
}
int GetCtrlVal(int panel, int control, std::string *value) {
    tk::Control *c = tk::findControl(panel, control);
    if (!c) return badRef(panel);
    tk::applyPendingValue(*c);
    return value ? getText(*c, value) : TK_ERR_BAD_VALUE;
}
int GetCtrlVal(int panel, int control, char *buffer, std::size_t size) {
    if (!buffer || size == 0) return TK_ERR_BAD_VALUE;
    std::string text;
    const int rc = GetCtrlVal(panel, control, &text);
    if (rc < 0) {
        buffer[0] = '\0';
        return rc;
    }
    const std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return 0;
}
