// Loads one panel form (.ui) from the Qt resources.
#pragma once

#include <QString>

class QWidget;

namespace tk {
// The form's top-level widget, made a child of `parent` (or a window when null); null when
// the form cannot be read.
QWidget *loadForm(const QString &uiPath, QWidget *parent);
} // namespace tk
