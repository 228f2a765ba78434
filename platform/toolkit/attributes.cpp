// Control attributes, geometry, focus, callbacks and new text messages.
//
// Colours go through the palette (not style sheets) so the Fusion style keeps its look and
// frequent colour changes (status lines, lamps) stay cheap.
#include "core.h"
#include "internal.h"
#include "widgets.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSlider>
#include <QSpinBox>

#include <cmath>

namespace {

using tk::Kind;

// The colour is taken as 0xRRGGBB and any bits above 24 are dropped, so 0x00FF8000 gives red 255,
// green 128 and blue 0. The colour is always opaque.
QColor toColor(int rgb) {
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}
// This is the inverse of toColor; alpha is not kept.
int fromColor(const QColor &c) {
    return (c.red() << 16) | (c.green() << 8) | c.blue();
}

// A caller learns whether the panel is missing or whether only the control is missing from a panel
// that exists.
int badRef(int panel) {
    return tk::findPanel(panel) ? TK_ERR_BAD_CONTROL : TK_ERR_BAD_PANEL;
}

// The palette role that holds a control's background.
QPalette::ColorRole backgroundRole(Kind k) {
    switch (k) {
    case Kind::Command:
    case Kind::Toggle:
    case Kind::Ring:
        return QPalette::Button;
    case Kind::Numeric:
    case Kind::TextBox:
        return QPalette::Base;
    default:
        return QPalette::Window;
    }
}

// These kinds paint nothing behind themselves, so a palette colour shows only once
// autoFillBackground is on.
bool fillsOwnBackground(Kind k) {
    return k == Kind::TextMsg || k == Kind::Picture || k == Kind::Decoration || k == Kind::Switch ||
           k == Kind::Radio || k == Kind::Slider;
}

// All three text roles are set, since labels draw with WindowText, fields with Text and buttons
// with ButtonText.
void setTextColor(QWidget *w, int rgb) {
    QPalette pal = w->palette();
    const QColor c = toColor(rgb);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(role, c);
    w->setPalette(pal);
}

// The widget's palette has this colour set for the role in every colour group.
bool hasColorSet(const QWidget *w, QPalette::ColorRole role, const QColor &color) {
    const QPalette &pal = w->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        if (!pal.isBrushSet(group, role) || pal.color(group, role) != color ||
            pal.brush(group, role).style() != Qt::SolidPattern)
            return false;
    return true;
}

void setBackground(tk::Control &c, int rgb) {
    QWidget *w = c.widget;
    // For transparent, only the automatic fill is turned off; the palette keeps the colour it had.
    if (rgb == VAL_TRANSPARENT) {
        w->setAutoFillBackground(false);
        return;
    }
    const QColor color = toColor(rgb);
    const QPalette::ColorRole role = backgroundRole(c.kind);
    const bool fills = fillsOwnBackground(c.kind);
    // A cycle colours its value displays on every answer, mostly as they already are; a new
    // palette is a copy of the old one and a comparison.
    if (hasColorSet(w, role, color) &&
        (c.kind != Kind::Ring || hasColorSet(w, QPalette::Base, color)) &&
        (!fills || w->autoFillBackground()))
        return;
    QPalette pal = w->palette();
    pal.setColor(role, color);
    if (c.kind == Kind::Ring) // an editable ring paints its field with Base
        pal.setColor(QPalette::Base, color);
    w->setPalette(pal);
    // The automatic fill is only ever turned on here; turning it off is done only by the
    // transparent case.
    if (fills) w->setAutoFillBackground(true);
}

void refit(tk::Control &c) {
    // Both caches depend on the font, so a changed font must be measured again.
    c.fitSizes.clear(); // measured with the old look
    c.textAdvances.clear();
    // A text message that does not wrap grows or shrinks to its text, but never below the size the
    // application or the form gave it.
    if (c.kind == Kind::TextMsg)
        if (auto *l = qobject_cast<QLabel *>(c.widget.data()); l && !l->wordWrap())
            l->resize(l->sizeHint().expandedTo(c.designSize));
    tk::placeCaption(c);
}

void setFontPart(tk::Panel &p, tk::Control &c, int attribute, int value) {
    // When setFormPointSize returns 0, it has applied the point size itself. In any other case the
    // size is set on the font directly below.
    if (attribute == ATTR_TEXT_POINT_SIZE && tk::setFormPointSize(p, c.widget, value) == 0) {
        refit(c);
        return;
    }
    QFont f = c.widget->font();
    if (attribute == ATTR_TEXT_BOLD)
        f.setBold(value != 0);
    else
        f.setPointSize(value);
    c.widget->setFont(f);
    refit(c);
}

// Position in panel coordinates, whatever helper widget the control sits in.
QPoint panelTopLeft(tk::Panel &p, QWidget *w) {
    // A control that sits in a helper widget has its position mapped from that parent into the
    // panel's coordinates.
    return w->parentWidget() == p.widget ? w->pos() : w->parentWidget()->mapTo(p.widget, w->pos());
}

// The control's rectangle in the panel's form coordinates (the panel may be scaled).
QRect formRect(tk::Panel &p, QWidget *w) {
    // Each edge is converted on its own and the size is taken as the difference, so two controls
    // that share an edge in pixels also share it in form units after rounding.
    const QPoint pos = panelTopLeft(p, w);
    const int left = tk::toForm(p, pos.x()), top = tk::toForm(p, pos.y());
    return QRect(left, top, tk::toForm(p, pos.x() + w->width()) - left,
                 tk::toForm(p, pos.y() + w->height()) - top);
}

int setGeometryPart(tk::Panel &p, tk::Control &c, int attribute, int value) {
    QWidget *w = c.widget;
    // A negative width or height is refused, but zero is allowed.
    if ((attribute == ATTR_WIDTH || attribute == ATTR_HEIGHT) && value < 0)
        return TK_ERR_BAD_VALUE;
    // A negative result means the form could not place the widget itself.
    if (tk::setFormGeometry(p, w, attribute, value) < 0) {
        // A control inside a helper widget: placed in pixels at the panel's scale.
        const int pixels = static_cast<int>(std::lround(value * p.scale));
        QPoint pos = panelTopLeft(p, w);
        if (attribute == ATTR_LEFT) pos.setX(pixels);
        if (attribute == ATTR_TOP) pos.setY(pixels);
        // The new panel position is mapped back into the helper parent's coordinates before the
        // move.
        w->move(w->parentWidget() == p.widget ? pos : w->parentWidget()->mapFrom(p.widget, pos));
        if (attribute == ATTR_WIDTH) w->resize(pixels, w->height());
        if (attribute == ATTR_HEIGHT) w->resize(w->width(), pixels);
    }
    if (attribute == ATTR_WIDTH || attribute == ATTR_HEIGHT) {
        c.designSize = w->size(); // the application's size now wins over the form's
        c.fitsText = false;       // and over the text's, until the next text
    }
    return 0;
}

// Increment, minimum or maximum of a numeric control.
template <typename Spin, typename Value> int applyRange(Spin *spin, int attribute, Value value) {
    if (attribute == ATTR_INCR_VALUE)
        spin->setSingleStep(value);
    else if (attribute == ATTR_MIN_VALUE)
        spin->setMinimum(value);
    else
        spin->setMaximum(value);
    return 0;
}

int setRange(tk::Control &c, int attribute, double value) {
    QWidget *w = c.widget;
    // Qt may clamp the current value to the new range; blocking the signals keeps that from
    // reaching callbacks as an operator change.
    const QSignalBlocker block(w); // a clamped value is no operator change
    if (auto *d = qobject_cast<QDoubleSpinBox *>(w)) return applyRange(d, attribute, value);
    // Integer controls take the rounded value, so 2.5 gives 3 and -2.5 gives -3.
    const int v = static_cast<int>(std::lround(value));
    if (auto *s = qobject_cast<QSpinBox *>(w)) return applyRange(s, attribute, v);
    if (auto *s = qobject_cast<QAbstractSlider *>(w)) return applyRange(s, attribute, v);
    return TK_ERR_BAD_ATTRIBUTE;
}

int getRange(const tk::Control &c, int attribute, double *value) {
    QWidget *w = c.widget;
    if (auto *d = qobject_cast<QDoubleSpinBox *>(w)) {
        *value = attribute == ATTR_INCR_VALUE  ? d->singleStep()
                 : attribute == ATTR_MIN_VALUE ? d->minimum()
                                               : d->maximum();
        return 0;
    }
    if (auto *s = qobject_cast<QSpinBox *>(w)) {
        *value = attribute == ATTR_INCR_VALUE  ? s->singleStep()
                 : attribute == ATTR_MIN_VALUE ? s->minimum()
                                               : s->maximum();
        return 0;
    }
    if (auto *s = qobject_cast<QAbstractSlider *>(w)) {
        *value = attribute == ATTR_INCR_VALUE  ? s->singleStep()
                 : attribute == ATTR_MIN_VALUE ? s->minimum()
                                               : s->maximum();
        return 0;
    }
    return TK_ERR_BAD_ATTRIBUTE;
}

// These attributes take the double path even when the application passes an int.
bool isDoubleAttribute(int attribute) {
    return attribute == ATTR_INCR_VALUE || attribute == ATTR_MIN_VALUE ||
           attribute == ATTR_MAX_VALUE || attribute == ATTR_INTERVAL;
}

int setDouble(tk::Control &c, int attribute, double value) {
    if (attribute == ATTR_INTERVAL) {
        auto *t = qobject_cast<TkTimer *>(c.widget.data());
        if (!t) return TK_ERR_BAD_ATTRIBUTE;
        // Zero, negative values and NaN are all refused.
        if (!(value > 0)) return TK_ERR_BAD_VALUE;
        t->setInterval(value);
        return 0;
    }
    return setRange(c, attribute, value);
}

int getDouble(const tk::Control &c, int attribute, double *value) {
    if (attribute == ATTR_INTERVAL) {
        auto *t = qobject_cast<TkTimer *>(c.widget.data());
        if (!t) return TK_ERR_BAD_ATTRIBUTE;
        *value = t->interval();
        return 0;
    }
    return getRange(c, attribute, value);
}

int setInt(tk::Panel &p, tk::Control &c, int attribute, int value) {
    QWidget *w = c.widget;
    switch (attribute) {
    case ATTR_DIMMED:
        w->setEnabled(value == 0);
        return 0;
    case ATTR_VISIBLE:
        // A timer is never shown or hidden; its visibility is always read back as 0.
        if (c.kind == Kind::Timer) return 0; // a timer control is never seen
        w->setVisible(value != 0);
        // A text message that appears (a help note) goes on top of everything on its panel,
        // child panels included, which would otherwise hide it.
        if (value && c.kind == Kind::TextMsg) w->raise();
        return 0;
    case ATTR_LEFT:
    case ATTR_TOP:
    case ATTR_WIDTH:
    case ATTR_HEIGHT:
        return setGeometryPart(p, c, attribute, value);
    case ATTR_TEXT_COLOR:
        setTextColor(w, value);
        return 0;
    case ATTR_TEXT_BGCOLOR:
        setBackground(c, value);
        return 0;
    // Only decorations take this attribute, and for them it sets the background.
    case ATTR_FRAME_COLOR: // a decoration's colour is its face
        if (c.kind != Kind::Decoration) return TK_ERR_BAD_ATTRIBUTE;
        setBackground(c, value);
        return 0;
    case ATTR_TEXT_BOLD:
    case ATTR_TEXT_POINT_SIZE:
        // The point size must be positive, while bold accepts any value and counts anything other
        // than zero as on.
        if (attribute == ATTR_TEXT_POINT_SIZE && value <= 0) return TK_ERR_BAD_VALUE;
        setFontPart(p, c, attribute, value);
        return 0;
    case ATTR_PRECISION:
        // A TkDoubleSpinBox keeps its own count of shown decimals and is tested first; any other
        // QDoubleSpinBox uses Qt's decimals.
        if (auto *t = dynamic_cast<TkDoubleSpinBox *>(w)) {
            t->setShownDecimals(value);
            return 0;
        }
        if (auto *d = qobject_cast<QDoubleSpinBox *>(w)) {
            // Changing the decimals can round the box's value, and blocking keeps that rounding
            // from looking like an operator change.
            const QSignalBlocker block(d);
            d->setDecimals(value);
            return 0;
        }
        return TK_ERR_BAD_ATTRIBUTE;
    case ATTR_CTRL_MODE:
        // Any value other than VAL_INDICATOR makes the control hot.
        tk::setIndicator(c, value == VAL_INDICATOR);
        return 0;
    case ATTR_ENABLED:
        if (auto *t = qobject_cast<TkTimer *>(w)) {
            t->setTimerEnabled(value != 0);
            return 0;
        }
        return TK_ERR_BAD_ATTRIBUTE;
    default:
        return TK_ERR_BAD_ATTRIBUTE;
    }
}

int getInt(tk::Panel &p, const tk::Control &c, int attribute, int *value) {
    QWidget *w = c.widget;
    switch (attribute) {
    case ATTR_DIMMED:
        *value = w->isEnabled() ? 0 : 1;
        return 0;
    case ATTR_VISIBLE:
        *value = (c.kind == Kind::Timer || w->isHidden()) ? 0 : 1;
        return 0;
    case ATTR_LEFT:
        *value = formRect(p, w).left();
        return 0;
    case ATTR_TOP:
        *value = formRect(p, w).top();
        return 0;
    case ATTR_WIDTH:
        *value = formRect(p, w).width();
        return 0;
    case ATTR_HEIGHT:
        *value = formRect(p, w).height();
        return 0;
    case ATTR_TEXT_COLOR:
        *value = fromColor(w->palette().color(QPalette::WindowText));
        return 0;
    case ATTR_TEXT_BGCOLOR:
    case ATTR_FRAME_COLOR:
        *value = fromColor(w->palette().color(backgroundRole(c.kind)));
        return 0;
    case ATTR_TEXT_BOLD:
        *value = w->font().bold() ? 1 : 0;
        return 0;
    case ATTR_TEXT_POINT_SIZE:
        *value = tk::formPointSize(p, w);
        return 0;
    case ATTR_PRECISION:
        if (auto *t = dynamic_cast<TkDoubleSpinBox *>(w))
            *value = t->shownDecimals();
        else if (auto *d = qobject_cast<QDoubleSpinBox *>(w))
            *value = d->decimals();
        else if (qobject_cast<QSpinBox *>(w))
            *value = 0;
        else
            return TK_ERR_BAD_ATTRIBUTE;
        return 0;
    case ATTR_CTRL_MODE:
        *value = tk::isIndicator(c) ? VAL_INDICATOR : VAL_HOT;
        return 0;
    case ATTR_ENABLED:
        if (auto *t = qobject_cast<TkTimer *>(w)) {
            *value = t->timerEnabled() ? 1 : 0;
            return 0;
        }
        return TK_ERR_BAD_ATTRIBUTE;
    case ATTR_NUM_ITEMS:
        if (auto *box = qobject_cast<QComboBox *>(w)) {
            *value = box->count();
            return 0;
        }
        return TK_ERR_BAD_ATTRIBUTE;
    default:
        return TK_ERR_BAD_ATTRIBUTE;
    }
}

// A button's label is its own text; every other kind shows its label in a separate caption QLabel.
bool labelIsButtonText(const tk::Control &c) {
    return qobject_cast<QAbstractButton *>(c.widget.data()) != nullptr;
}

int setLabelText(tk::Control &c, const QString &text) {
    if (labelIsButtonText(c)) {
        static_cast<QAbstractButton *>(c.widget.data())->setText(text);
    } else {
        // The caption is made on first use as a sibling of the control. A control without a parent
        // gets no caption, and the text is dropped while 0 is still returned.
        if (!c.caption && c.widget->parentWidget()) {
            c.caption = new QLabel(c.widget->parentWidget());
            c.caption->setObjectName(QString::fromStdString(c.name) + QStringLiteral("_caption"));
        }
        if (c.caption) c.caption->setText(text);
        tk::placeCaption(c);
    }
    // The accessible name is refreshed after either kind of label changes.
    tk::refreshAccessibleName(c);
    return 0;
}

// Colours do not touch a waiting value: a cycle colours the value it has just set.
bool isColourAttribute(int attribute) {
    return attribute == ATTR_TEXT_BGCOLOR || attribute == ATTR_TEXT_COLOR;
}

// Graph widgets answer their own attributes first; what they do not know is generic.
bool isGraph(const tk::Control &c) {
    return c.kind == Kind::Graph;
}

} // namespace

int SetCtrlAttribute(int panel, int control, int attribute, double value) {
    tk::Control *c = tk::findControl(panel, control);
    if (!c) return badRef(panel);
    // Any other attribute first applies the waiting value, so the attribute is set on the value
    // the program has already asked for.
    if (!isColourAttribute(attribute)) tk::applyPendingValue(*c);
    // A graph gets first say; TK_ERR_BAD_ATTRIBUTE from it means the generic handling below takes
    // over.
    if (isGraph(*c))
        if (int rc = tkPlotSetAttribute(c->widget, attribute, value); rc != TK_ERR_BAD_ATTRIBUTE)
            return rc;
    if (isDoubleAttribute(attribute)) return setDouble(*c, attribute, value);
    // Integer attributes take the rounded value, so 0.6 for ATTR_VISIBLE gives 1.
    return setInt(*tk::findPanel(panel), *c, attribute, static_cast<int>(std::lround(value)));
}

int SetCtrlAttribute(int panel, int control, int attribute, int value) {
    tk::Control *c = tk::findControl(panel, control);
    if (!c) return badRef(panel);
    if (!isColourAttribute(attribute)) tk::applyPendingValue(*c);
    // Double attributes and graphs are passed on to the double overload, which looks up the
    // control and applies the waiting value again.
    if (isDoubleAttribute(attribute) || isGraph(*c))
        return SetCtrlAttribute(panel, control, attribute, static_cast<double>(value));
    return setInt(*tk::findPanel(panel), *c, attribute, value);
}

int SetCtrlAttribute(int panel, int control, int attribute, const char *value) {
    tk::Control *c = tk::findControl(panel, control);
    if (!c) return badRef(panel);
    tk::applyPendingValue(*c);
    // A null value is treated as an empty text.
    const std::string text = value ? value : "";
    if (isGraph(*c))
        if (int rc = tkPlotSetAttributeText(c->widget, attribute, text); rc != TK_ERR_BAD_ATTRIBUTE)
            return rc;
    switch (attribute) {
    case ATTR_LABEL_TEXT:
        return setLabelText(*c, QString::fromStdString(text));
    case ATTR_TOOLTIP_TEXT:
        c->widget->setToolTip(tk::tooltipWithKey(*c, QString::fromStdString(text)));
        return 0;
    case ATTR_TEXT_FONT: {
        QFont f = c->widget->font();
        // Only the family changes; size and weight stay, and refit measures again with the new
        // font.
        f.setFamily(QString::fromStdString(text));
        c->widget->setFont(f);
        refit(*c);
        return 0;
    }
    default:
        return TK_ERR_BAD_ATTRIBUTE;
    }
}

int GetCtrlAttribute(int panel, int control, int attribute, double *value) {
    tk::Control *c = tk::findControl(panel, control);
    if (!c) return badRef(panel);
    tk::applyPendingValue(*c);
    // The waiting value is applied even when the output pointer is null and the call fails.
    if (!value) return TK_ERR_BAD_VALUE;
    if (isGraph(*c))
        if (int rc = tkPlotGetAttribute(c->widget, attribute, value); rc != TK_ERR_BAD_ATTRIBUTE)
            return rc;
    if (isDoubleAttribute(attribute)) return getDouble(*c, attribute, value);
    int i = 0;
    const int rc = getInt(*tk::findPanel(panel), *c, attribute, &i);
    // The output is written only on success and is left untouched otherwise.
    if (rc >= 0) *value = i;
    return rc;
}

int GetCtrlAttribute(int panel, int control, int attribute, int *value) {
    tk::Control *c = tk::findControl(panel, control);
    if (!c) return badRef(panel);
    tk::applyPendingValue(*c);
    if (!value) return TK_ERR_BAD_VALUE;
    if (isDoubleAttribute(attribute) || isGraph(*c)) {
        double d = 0;
        const int rc = GetCtrlAttribute(panel, control, attribute, &d);
        // Double results are rounded for the int caller, so an increment of 0.5 reads back as 1.
        if (rc >= 0) *value = static_cast<int>(std::lround(d));
        return rc;
    }
    return getInt(*tk::findPanel(panel), *c, attribute, value);
}

int GetCtrlAttribute(int panel, int control, int attribute, std::string *value) {
    tk::Control *c = tk::findControl(panel, control);
    if (!c) return badRef(panel);
    tk::applyPendingValue(*c);
    if (!value) return TK_ERR_BAD_VALUE;
    if (isGraph(*c))
        if (int rc = tkPlotGetAttributeText(c->widget, attribute, value);
            rc != TK_ERR_BAD_ATTRIBUTE)
            return rc;
    switch (attribute) {
    case ATTR_LABEL_TEXT:
        // The label is read back from wherever setLabelText put it; a control without a caption
        // gives an empty text.
        if (labelIsButtonText(*c))
            *value = tk::ss(static_cast<QAbstractButton *>(c->widget.data())->text());
        else
            *value = c->caption ? tk::ss(c->caption->text()) : std::string();
        return 0;
    case ATTR_TOOLTIP_TEXT:
        *value = tk::ss(c->widget->toolTip());
        return 0;
    case ATTR_TEXT_FONT:
        *value = tk::ss(c->widget->font().family());
        return 0;
    case ATTR_CTRL_NAME:
        *value = c->name;
        return 0;
    default:
        return TK_ERR_BAD_ATTRIBUTE;
    }
}

// Each null output pointer is skipped, so a caller can ask for only some of the values.
int GetCtrlBoundingRect(int panel, int control, int *top, int *left, int *height, int *width) {
    tk::Control *c = tk::findControl(panel, control);
    if (!c) return badRef(panel);
    tk::applyPendingValue(*c);
    const QRect r = formRect(*tk::findPanel(panel), c->widget);
    if (top) *top = r.top();
    if (left) *left = r.left();
    if (height) *height = r.height();
    if (width) *width = r.width();
    return 0;
}

int SetActiveCtrl(int panel, int control) {
    tk::Control *c = tk::findControl(panel, control);
    if (!c) return badRef(panel);
    // The control is made the panel's focus widget even while the panel is hidden.
    c->widget->setFocus(Qt::OtherFocusReason); // a hidden panel's control gets it when shown
    return 0;
}

int GetActiveCtrl(int panel) {
    tk::Panel *p = tk::findPanel(panel);
    if (!p) return TK_ERR_BAD_PANEL;
    // The walk goes up from the focus widget, which may be a helper inside a control, to the first
    // widget carrying this panel's id. Widgets of other panels are passed over, and 0 is returned
    // when nothing matches.
    for (QWidget *w = p->widget->focusWidget(); w && w != p->widget; w = w->parentWidget()) {
        const QVariant id = w->property("tk_ctrl");
        if (id.isValid() && w->property("tk_panel").toInt() == panel) return id.toInt();
    }
    return 0;
}

int InstallCtrlCallback(int panel, int control, CtrlCallbackPtr callback, void *callbackData) {
    tk::Control *c = tk::findControl(panel, control);
    if (!c) return badRef(panel);
    c->callback = callback;
    c->callbackData = callbackData;
    return 0;
}

int CallCtrlCallback(int panel, int control, int event, int eventData1, int eventData2) {
    if (!tk::findControl(panel, control)) return badRef(panel);
    return tk::deliverCtrlEvent(panel, control, event, eventData1, eventData2);
}

int GetPanelCtrlIds(int panel, std::vector<int> *ids) {
    tk::Panel *p = tk::findPanel(panel);
    if (!p) return TK_ERR_BAD_PANEL;
    if (!ids) return TK_ERR_BAD_VALUE;
    // The list is emptied first, and entries whose widget no longer exists are left out.
    ids->clear();
    for (const auto &entry : p->controls)
        if (entry.second.widget) ids->push_back(entry.first);
    return 0;
}

int NewCtrl(int panel, int style, const char *label, int top, int left) {
    tk::Panel *p = tk::findPanel(panel);
    if (!p) return TK_ERR_BAD_PANEL;
    // Only text messages can be made this way; any other style is refused.
    if (style != CTRL_TEXT_MSG) return TK_ERR_BAD_VALUE;
    auto *msg = new QLabel(p->widget);
    // As plain text, the label shows any markup literally.
    msg->setTextFormat(Qt::PlainText);
    // Left and top are used as pixels of the panel widget; the panel's scale is not applied to
    // them.
    msg->move(left, top);
    msg->resize(msg->sizeHint());
    tk::Control c;
    // Ids come from the panel's own counter, which moves on by one with each new control.
    c.id = p->nextNewCtrlId++;
    c.name = "TEXT_new" + std::to_string(c.id);
    msg->setObjectName(QString::fromStdString(c.name));
    c.widget = msg;
    c.kind = Kind::TextMsg;
    auto [it, inserted] = p->controls.emplace(c.id, std::move(c));
    // The size settings are made after prepareControl, so the message is marked as sizing to its
    // text, and the label then sets that text.
    tk::prepareControl(*p, it->second);
    it->second.designSize = QSize(0, 0); // sizes to its text
    it->second.fitsText = true;
    tk::watchControl(panel, it->second);
    // A null or empty label leaves the message empty.
    if (label && *label) setLabelText(it->second, tk::qs(label));
    msg->show();
    return it->first;
}
