// Form scanning and the naming rules for controls.
//
// A widget becomes a control (gets an id) when its name starts with one of the kind prefixes
// below, or when it names a callback, or when it carries the dynamic property control=true.
// A prefix promises a kind, so a prefix on the wrong widget class is an error: a button named
// NUMfoo would otherwise fail only when the application first reads it as a number.
#include "formscan.h"

#include <QFile>
#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

struct PrefixRule {
    const char *prefix;
    QStringList classes;
};

// Longest prefixes first, so that PICBTN wins over a shorter match.
const std::vector<PrefixRule> &prefixRules() {
    static const std::vector<PrefixRule> rules = {
        {"TOGGBTN", {"QPushButton", "QToolButton", "QCheckBox"}},
        {"PICBTN", {"QPushButton", "QToolButton"}},
        {"TTOGG", {"QPushButton", "QToolButton", "QCheckBox"}},
        {"NDISP", {"QSpinBox", "QDoubleSpinBox"}},
        {"NEDIT", {"QSpinBox", "QDoubleSpinBox"}},
        {"BINSW", {"QCheckBox", "TkSwitch"}},
        {"SLIDE", {"QSlider"}},
        {"GRAPH", {"TkGraph"}},
        {"CHART", {"TkStripChart"}},
        {"TIMER", {"TkTimer"}},
        {"CBTN", {"QPushButton", "QToolButton"}},
        {"DROP", {"QComboBox"}},
        {"RING", {"QComboBox"}},
        {"TEXT", {"QLabel"}},
        {"TBOX", {"QPlainTextEdit"}},
        {"DECO", {"QFrame", "Line", "QWidget"}},
        {"PICT", {"QLabel"}},
        {"BTN", {"QPushButton", "QToolButton"}},
        {"RBT", {"QRadioButton"}},
        {"NUM", {"QSpinBox", "QDoubleSpinBox"}},
    };
    return rules;
}

const PrefixRule *matchPrefix(const QString &name) {
    for (const PrefixRule &rule : prefixRules())
        if (name.startsWith(QLatin1String(rule.prefix))) return &rule;
    return nullptr;
}

// What the reader collects for one <widget> element while inside it.
struct OpenWidget {
    FormControl control;
    int depth = 0; // element depth of the <widget> element
    bool markedControl = false;
};

QString where(const QString &path, qint64 line) {
    return QStringLiteral("%1:%2: ").arg(path).arg(line);
}

// Reads the value of a <property> element (the reader stands on its start): the text of its
// first child element (<string>, <bool>, <number>...).
QString readPropertyValue(QXmlStreamReader &xml) {
    QString value;
    int level = 1;
    while (level > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++level;
            if (level == 2)
                value = xml.readElementText(QXmlStreamReader::IncludeChildElements), --level;
        } else if (xml.isEndElement()) {
            --level;
        }
    }
    return value;
}

void checkControl(const QString &path, const FormControl &c, QStringList *errors) {
    if (!isIdentifier(c.name))
        errors->append(where(path, c.line) +
                       QStringLiteral("control name '%1' is no identifier").arg(c.name));
    if (!c.callback.isEmpty() && !isIdentifier(c.callback))
        errors->append(
            where(path, c.line) +
            QStringLiteral("callback '%1' of '%2' is no identifier").arg(c.callback, c.name));
    if (const PrefixRule *rule = matchPrefix(c.name); rule && !rule->classes.contains(c.className))
        errors->append(where(path, c.line) +
                       QStringLiteral("control '%1' has the prefix %2 but is a %3 (expected %4)")
                           .arg(c.name, QLatin1String(rule->prefix), c.className,
                                rule->classes.join(QStringLiteral(" or "))));
}

} // namespace

bool isIdentifier(const QString &s) {
    if (s.isEmpty() || s.front().isDigit()) return false;
    for (QChar ch : s)
        if (!(ch.isLetterOrNumber() && ch.unicode() < 128) && ch != QLatin1Char('_')) return false;
    return true;
}

bool scanForm(const QString &path, FormPanel *panel, QStringList *errors) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        errors->append(path + QStringLiteral(": cannot open the form"));
        return false;
    }
    const qsizetype errorsBefore = errors->size();
    panel->path = path;
    QXmlStreamReader xml(&file);
    std::vector<OpenWidget> open;
    QSet<QString> names;
    int depth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            if (xml.name() == QLatin1String("widget")) {
                OpenWidget w;
                w.depth = depth;
                w.control.name = xml.attributes().value(QLatin1String("name")).toString();
                w.control.className = xml.attributes().value(QLatin1String("class")).toString();
                w.control.line = xml.lineNumber();
                if (!w.control.name.isEmpty() && names.contains(w.control.name))
                    errors->append(
                        where(path, w.control.line) +
                        QStringLiteral("widget name '%1' used twice").arg(w.control.name));
                names.insert(w.control.name);
                open.push_back(w);
            } else if (xml.name() == QLatin1String("property") && !open.empty() &&
                       open.back().depth == depth - 1) {
                const QString prop = xml.attributes().value(QLatin1String("name")).toString();
                const QString value = readPropertyValue(xml);
                --depth; // readPropertyValue consumed the end element
                if (prop == QLatin1String("callback"))
                    open.back().control.callback = value.trimmed();
                else if (prop == QLatin1String("control"))
                    open.back().markedControl = value.trimmed() == QLatin1String("true");
            }
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("widget") && !open.empty() &&
                open.back().depth == depth) {
                OpenWidget w = open.back();
                open.pop_back();
                if (open.empty()) {
                    panel->name = w.control.name;
                    panel->className = w.control.className;
                    panel->callback = w.control.callback;
                } else if (matchPrefix(w.control.name) || !w.control.callback.isEmpty() ||
                           w.markedControl) {
                    checkControl(path, w.control, errors);
                    panel->controls.push_back(w.control);
                }
            }
            --depth;
        }
    }
    if (xml.hasError()) errors->append(where(path, xml.lineNumber()) + xml.errorString());
    if (panel->name.isEmpty() || !isIdentifier(panel->name))
        errors->append(path + QStringLiteral(": the form's top-level widget needs an identifier "
                                             "as its name"));
    if (!panel->callback.isEmpty() && !isIdentifier(panel->callback))
        errors->append(
            path + QStringLiteral(": panel callback '%1' is no identifier").arg(panel->callback));
    // Controls are closed (and so collected) children first; the tables list them in the
    // order they appear in the form.
    std::stable_sort(panel->controls.begin(), panel->controls.end(),
                     [](const FormControl &a, const FormControl &b) { return a.line < b.line; });
    return errors->size() == errorsBefore;
}
