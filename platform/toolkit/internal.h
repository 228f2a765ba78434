// Seams between the toolkit's core (panels, controls, events) and its graph widgets.
// Only files of platform/toolkit include this.
#pragma once

#include <string>

class QWidget;

// Core: the widget of a control, or nullptr when panel or control is bad.
QWidget *tkControlWidget(int panel, int control);

// Graph widgets (platform/toolkit/graph/): makes a graph-kind widget for a class name used in
// the forms ("TkGraph", "TkStripChart"), or returns nullptr for any other class name.
QWidget *tkCreatePlotWidget(const std::string &className, QWidget *parent);
// Attribute access for graph-kind widgets; TK_ERR_BAD_ATTRIBUTE when `w` is no graph or the
// attribute is not a graph attribute, so that the core can go on with its own handling.
int tkPlotSetAttribute(QWidget *w, int attribute, double value);
int tkPlotGetAttribute(QWidget *w, int attribute, double *value);
int tkPlotSetAttributeText(QWidget *w, int attribute, const std::string &value);
int tkPlotGetAttributeText(QWidget *w, int attribute, std::string *value);
