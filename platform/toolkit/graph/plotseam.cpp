// The graph side of the seam with the toolkit core: widget creation for the form classes
// "TkGraph" and "TkStripChart" and their attributes.
#include "../internal.h"
#include "../toolkit.h"
#include "graphwidget.h"
#include "stripchart.h"

// Makes the widget for a form class name and parents it to `parent`; any other name gives nullptr.
QWidget *tkCreatePlotWidget(const std::string &className, QWidget *parent) {
    if (className == "TkGraph") return new TkGraph(parent);
    if (className == "TkStripChart") return new TkStripChart(parent);
    return nullptr;
}

// qobject_cast gives null for a widget that is not a TkPlotBase, and for a null widget; either
// case is reported as TK_ERR_BAD_ATTRIBUTE.
int tkPlotSetAttribute(QWidget *w, int attribute, double value) {
    auto *plot = qobject_cast<TkPlotBase *>(w);
    return plot ? plot->setPlotAttribute(attribute, value) : TK_ERR_BAD_ATTRIBUTE;
}

int tkPlotGetAttribute(QWidget *w, int attribute, double *value) {
    auto *plot = qobject_cast<TkPlotBase *>(w);
    if (!plot) return TK_ERR_BAD_ATTRIBUTE;
    double v = 0.0;
    // The value is read into a local, so `value` is written only when the read succeeds and may be
    // null.
    const int rc = plot->plotAttribute(attribute, &v);
    if (rc == 0 && value) *value = v;
    return rc;
}

int tkPlotSetAttributeText(QWidget *w, int attribute, const std::string &value) {
    auto *plot = qobject_cast<TkPlotBase *>(w);
    return plot ? plot->setPlotAttributeText(attribute, value) : TK_ERR_BAD_ATTRIBUTE;
}

int tkPlotGetAttributeText(QWidget *w, int attribute, std::string *value) {
    auto *plot = qobject_cast<TkPlotBase *>(w);
    if (!plot) return TK_ERR_BAD_ATTRIBUTE;
    std::string v;
    // As with the numeric read, the text is moved into `value` only on success, and a null `value`
    // is allowed.
    const int rc = plot->plotAttributeText(attribute, &v);
    if (rc == 0 && value) *value = std::move(v);
    return rc;
}
