// Writes the generated header, table source and Qt resource list for one panel resource.
#pragma once

#include "formscan.h"

#include <QString>
#include <QStringList>

#include <vector>

struct ResourceSet {
    QString cname;    // C name of the resource: file names and Register<cname>()
    QString fileName; // the name the application passes to LoadPanel
    QString outDir;
    std::vector<FormPanel> panels; // in the order of the panel ids
    QStringList images;            // absolute paths embedded as :/hx_images/<file name>
};

// Checks the rules that span forms (unique panel names). Appends messages to `errors`.
bool checkResource(const ResourceSet &res, QStringList *errors);
// Writes <cname>.h, <cname>.cpp and <cname>.qrc into res.outDir; a file whose content did
// not change is left alone so that nothing downstream rebuilds. Returns false on I/O errors.
bool emitResource(const ResourceSet &res, QStringList *errors);
