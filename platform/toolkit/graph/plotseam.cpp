// The graph side of the seam with the toolkit core: widget creation for the form classes
// "TkGraph" and "TkStripChart" and their attributes.
#include "../internal.h"
#include "../toolkit.h"

QWidget *tkCreatePlotWidget(const std::string &className, QWidget *parent) {
    (void)className;
    (void)parent;
    return nullptr;
}

int tkPlotSetAttribute(QWidget *, int, double) { return TK_ERR_BAD_ATTRIBUTE; }
int tkPlotGetAttribute(QWidget *, int, double *) { return TK_ERR_BAD_ATTRIBUTE; }
int tkPlotSetAttributeText(QWidget *, int, const std::string &) { return TK_ERR_BAD_ATTRIBUTE; }
int tkPlotGetAttributeText(QWidget *, int, std::string *) { return TK_ERR_BAD_ATTRIBUTE; }
