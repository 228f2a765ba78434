// Reads one panel form (.ui) and collects what the generated tables need: the panel's name
// and callback, and every widget that becomes an addressable control.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

struct FormControl {
    QString name;      // objectName
    QString className; // widget class as written in the form
    QString callback;  // value of the dynamic "callback" property, or empty
    qint64 line = 0;   // line in the form, for messages
};

struct FormPanel {
    QString path; // absolute path of the form
    QString name; // objectName of the top-level widget
    QString className;
    QString callback;
    std::vector<FormControl> controls; // in document order
};

// Scans `path`; appends readable "file:line: message" texts to `errors` for every problem.
// Returns true when the form is usable.
bool scanForm(const QString &path, FormPanel *panel, QStringList *errors);

// True when `s` is a C identifier.
bool isIdentifier(const QString &s);
