// Weak stand-ins for the graph widgets' side of the seam, so that the core links and loads
// forms on its own; the graph files' definitions replace them when they are built in.
#include "internal.h"
#include "toolkit.h"

__attribute__((weak)) QWidget *tkCreatePlotWidget(const std::string &, QWidget *) {
    return nullptr;
}
__attribute__((weak)) int tkPlotSetAttribute(QWidget *, int, double) {
    return TK_ERR_BAD_ATTRIBUTE;
}
__attribute__((weak)) int tkPlotGetAttribute(QWidget *, int, double *) {
    return TK_ERR_BAD_ATTRIBUTE;
}
__attribute__((weak)) int tkPlotSetAttributeText(QWidget *, int, const std::string &) {
    return TK_ERR_BAD_ATTRIBUTE;
}
__attribute__((weak)) int tkPlotGetAttributeText(QWidget *, int, std::string *) {
    return TK_ERR_BAD_ATTRIBUTE;
}
