// hx_uigen --name <cname> --file-name <name for LoadPanel> --out <dir>
//          [--image <path>]... <form.ui>...
// Generates <cname>.h (panel and control ids, callback prototypes), <cname>.cpp (the tables
// for RegisterResourceFile) and <cname>.qrc (forms and images for the resource compiler).
// Any naming problem in the forms is printed and fails the build.
#include "emit.h"
#include "formscan.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace {

int usage() {
    std::fputs("usage: hx_uigen --name CNAME --file-name NAME --out DIR [--image PATH]... "
               "FORM.ui...\n",
               stderr);
    return 2;
}

bool parseArgs(const QStringList &args, ResourceSet *res, QStringList *forms) {
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--name") && hasValue)
            res->cname = args.at(++i);
        else if (a == QLatin1String("--file-name") && hasValue)
            res->fileName = args.at(++i);
        else if (a == QLatin1String("--out") && hasValue)
            res->outDir = args.at(++i);
        else if (a == QLatin1String("--image") && hasValue)
            res->images.append(QFileInfo(args.at(++i)).absoluteFilePath());
        else if (a.startsWith(QLatin1String("--")))
            return false;
        else
            forms->append(QFileInfo(a).absoluteFilePath());
    }
    return !res->cname.isEmpty() && !res->fileName.isEmpty() && !res->outDir.isEmpty() &&
           !forms->isEmpty();
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    ResourceSet res;
    QStringList forms;
    if (!parseArgs(QCoreApplication::arguments(), &res, &forms)) return usage();

    QStringList errors;
    for (const QString &form : forms) {
        FormPanel panel;
        scanForm(form, &panel, &errors);
        res.panels.push_back(panel);
    }
    checkResource(res, &errors);
    if (errors.isEmpty()) emitResource(res, &errors);
    for (const QString &e : errors)
        std::fprintf(stderr, "hx_uigen: %s\n", qPrintable(e));
    return errors.isEmpty() ? 0 : 1;
}
