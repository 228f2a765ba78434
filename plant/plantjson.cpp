// The JSON payloads: one object per message, numbers in mm with the µm resolution the sensor
// gives, null for a value the answer did not carry.
#include "plantmessages.h"

#include "inifile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <ctime>

namespace {

// The sensor's µm integer becomes mm as a double, e.g. 12345 gives 12.345.
QJsonValue mm(std::int32_t um) {
    return QJsonValue(static_cast<double>(um) / 1000.0);
}

QString qs(const std::string &text) {
    // The length is passed explicitly, so zero bytes inside the text are kept.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string compact(const QJsonObject &object) {
    // One line, with no indentation or newlines.
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// The recorder file's row, split into its tab-separated fields.
QJsonArray fieldsOf(const std::string &row) {
    QJsonArray fields;
    // Empty fields are kept: "a\t\tb" gives ["a","","b"], and an empty row gives [""].
    for (const QString &f : qs(row).split(QLatin1Char('\t')))
        fields.append(f);
    return fields;
}

// The parameter set as the parameter file writes it: sections of key = value.
QJsonObject parametersOf(const std::string &iniText) {
    // Every value stays a string; a section or key that appears twice ends with its last value,
    // because QJsonObject::insert replaces.
    IniText ini;
    ini.parse(iniText);
    QJsonObject sections;
    for (const IniText::Section &section : ini.sections()) {
        QJsonObject entries;
        for (const IniText::Entry &entry : section.entries)
            entries.insert(qs(entry.key), qs(entry.value));
        sections.insert(qs(section.name), entries);
    }
    return sections;
}

} // namespace

std::string IsoUtcMs(std::int64_t utcMs) {
    // Whole seconds come from integer division and the milliseconds from the remainder: 1234567 ms
    // gives second 1234 and ".567".
    const std::time_t seconds = static_cast<std::time_t>(utcMs / 1000);
    std::tm tm {};
    gmtime_r(&seconds, &tm);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<int>(utcMs % 1000));
    return text;
}

std::string JsonTopic(const std::string &station, const char *leaf) {
    // E.g. station "A1" and leaf "state" give "hxms/A1/state".
    return "hxms/" + station + "/" + leaf;
}

std::string JsonMeasurement(const MeasurementSample &s) {
    // Which values are fresh depends on the answer: 8 carries pixels and the value, 18 the
    // values in µm, 19 both.
    const bool hasMm = s.responseCode != 8;
    const bool hasPx = s.responseCode != 18;
    QJsonObject o;
    o.insert("time", qs(IsoUtcMs(s.utcMs)));
    o.insert("seq", static_cast<qint64>(s.seq));
    o.insert("source", SampleSourceName(s.source));
    o.insert("response", s.responseCode);
    o.insert("value_mm", mm(s.record.VAL));
    o.insert("master_mm", hasMm ? mm(s.record.MA) : QJsonValue());
    o.insert("slave_mm", hasMm ? mm(s.record.SL) : QJsonValue());
    o.insert("value_px", hasPx ? QJsonValue(s.record.VALPIX) : QJsonValue());
    o.insert("master_px", hasPx ? QJsonValue(s.record.MAPIX) : QJsonValue());
    o.insert("slave_px", hasPx ? QJsonValue(s.record.SLPIX) : QJsonValue());
    o.insert("verdict", VerdictName(s.verdict));
    o.insert("setpoint_mm", mm(s.setpoint));
    // The tolerances are distances from the setpoint: setpoint 10000 µm and upper limit 10050 µm
    // give tol_plus_mm 0.05.
    o.insert("tol_plus_mm", s.hasUpperLimit ? mm(s.upperLimit - s.setpoint) : QJsonValue());
    o.insert("tol_minus_mm", s.hasLowerLimit ? mm(s.setpoint - s.lowerLimit) : QJsonValue());
    return compact(o);
}

std::string JsonState(const StationState &state, std::int64_t utcMs) {
    QJsonObject o;
    o.insert("time", qs(IsoUtcMs(utcMs)));
    // Always "online"; JsonOffline gives the opposite text.
    o.insert("state", "online");
    o.insert("sensor", qs(state.sensor));
    o.insert("firmware", qs(state.firmware));
    o.insert("link", state.sensorLinked ? "connected" : "not connected");
    o.insert("front_end", state.touchScreen ? "touch" : "main");
    return compact(o);
}

std::string JsonOffline() {
    // A fixed text with no time or sequence number.
    return R"({"state":"offline"})";
}

std::string JsonEvent(const FeedEvent &e, std::uint64_t seq, const char **leaf) {
    // *leaf is set to the topic leaf for each known kind; an unknown kind gives a null leaf and an
    // empty string, which the caller has to check before publishing.
    QJsonObject o;
    o.insert("time", qs(IsoUtcMs(e.utcMs)));
    o.insert("seq", static_cast<qint64>(seq));
    switch (e.kind) {
    case FeedEventKind::RecordingStarted:
        *leaf = "recording";
        o.insert("event", "start");
        // In e.number, 1 means the touch recorder here and SLAVE for calibrations; any other value
        // means main or MASTER.
        o.insert("recorder", e.number == 1 ? "touch" : "main");
        o.insert("file", qs(e.text));
        break;
    case FeedEventKind::RecordingRow:
        *leaf = "recording";
        o.insert("event", "row");
        o.insert("row", static_cast<qint64>(e.number));
        o.insert("text", qs(e.text));
        o.insert("fields", fieldsOf(e.text));
        break;
    case FeedEventKind::RecordingEnded:
        *leaf = "recording";
        o.insert("event", "end");
        o.insert("rows", static_cast<qint64>(e.number));
        o.insert("file", qs(e.text));
        o.insert("end_state", qs(e.detail));
        break;
    case FeedEventKind::ParametersChanged:
        *leaf = "parameters";
        o.insert("after", qs(e.text));
        o.insert("parameters", parametersOf(e.detail));
        break;
    case FeedEventKind::CalibrationWritten:
        *leaf = "calibration";
        o.insert("sensor", e.number == 1 ? "SLAVE" : "MASTER");
        o.insert("what", qs(e.text));
        // An empty file name is written as null.
        o.insert("file", e.file.empty() ? QJsonValue() : QJsonValue(qs(e.file)));
        o.insert("result", qs(e.detail));
        break;
    default:
        *leaf = nullptr;
        return {};
    }
    return compact(o);
}
