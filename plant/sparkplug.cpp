// Sparkplug B payloads. The device's metrics are announced once with name, alias and type in
// the birth; data messages then carry aliases only, which Sparkplug B hosts accept.
#include "plantmessages.h"

#include "sparkplug_b.pb.h"

namespace {

using hxms::sparkplug::Payload;
namespace dt = hxms::sparkplug;

// DDATA carries these aliases in place of names: 1 to 12 for sample metrics, 20 to 23 for station
// properties. They must match SparkplugDeviceMetrics, which hosts learn from the DBIRTH.
enum Alias : std::uint64_t {
    AValueMm = 1,
    AMasterMm,
    ASlaveMm,
    AValuePx,
    AMasterPx,
    ASlavePx,
    AVerdict,
    ASetpointMm,
    ATolPlusMm,
    ATolMinusMm,
    ASampleSeq,
    ASource,
    ASensor = 20,
    AFirmware,
    ALink,
    AFrontEnd,
};

// The node metrics go by name only, since they are added with alias 0.
const char kBdSeq[] = "bdSeq";
const char kRebirth[] = "Node Control/Rebirth";

// A null name, a zero alias or a zero timestamp is left out. So data metrics carry only aliases,
// and node metrics carry only names.
Payload::Metric *addMetric(Payload &p, const char *name, std::uint64_t alias, dt::DataType type,
                           std::int64_t utcMs) {
    Payload::Metric *m = p.add_metrics();
    if (name) m->set_name(name);
    if (alias) m->set_alias(alias);
    m->set_datatype(type);
    if (utcMs) m->set_timestamp(static_cast<std::uint64_t>(utcMs));
    return m;
}

// The value is divided by 1000, so 12345 becomes 12.345. An invalid value goes out as null with
// its type kept.
void addDouble(Payload &p, const char *name, std::uint64_t alias, std::int64_t t, bool valid,
               std::int32_t um) {
    Payload::Metric *m = addMetric(p, name, alias, dt::Double, t);
    if (valid)
        m->set_double_value(um / 1000.0);
    else
        m->set_is_null(true);
}

// As addDouble but unscaled, with UInt32 values.
void addUInt(Payload &p, const char *name, std::uint64_t alias, std::int64_t t, bool valid,
             std::uint32_t value) {
    Payload::Metric *m = addMetric(p, name, alias, dt::UInt32, t);
    if (valid)
        m->set_int_value(value);
    else
        m->set_is_null(true);
}

void addString(Payload &p, const char *name, std::uint64_t alias, std::int64_t t,
               const std::string &value) {
    addMetric(p, name, alias, dt::String, t)->set_string_value(value);
}

// The sample's metrics; names only in a birth.
void addSample(Payload &p, const MeasurementSample *s, bool birth) {
    // With no sample, a default-constructed one is read so the DBIRTH still declares every metric.
    // The metrics gated by known then go out null.
    static const MeasurementSample empty;
    const bool known = s != nullptr;
    if (!s) s = &empty;
    // Names are given only in a birth; data messages pass null, so addMetric leaves the name out.
    auto name = [&](const char *n) { return birth ? n : nullptr; };
    const std::int64_t t = s->utcMs;
    // A response code of 8 nulls the three mm metrics and 18 the three px metrics. value_mm
    // depends only on a sample being present.
    const bool hasMm = known && s->responseCode != 8;
    const bool hasPx = known && s->responseCode != 18;
    addDouble(p, name("value_mm"), AValueMm, t, known, s->record.VAL);
    addDouble(p, name("master_mm"), AMasterMm, t, hasMm, s->record.MA);
    addDouble(p, name("slave_mm"), ASlaveMm, t, hasMm, s->record.SL);
    addUInt(p, name("value_px"), AValuePx, t, hasPx, s->record.VALPIX);
    addUInt(p, name("master_px"), AMasterPx, t, hasPx, s->record.MAPIX);
    addUInt(p, name("slave_px"), ASlavePx, t, hasPx, s->record.SLPIX);
    addString(p, name("verdict"), AVerdict, t, VerdictName(s->verdict));
    addDouble(p, name("setpoint_mm"), ASetpointMm, t, known, s->setpoint);
    // Tolerances are sent as distances from the setpoint: setpoint 10000 and upper limit 10050
    // give 0.05.
    addDouble(p, name("tol_plus_mm"), ATolPlusMm, t, known && s->hasUpperLimit,
              s->upperLimit - s->setpoint);
    addDouble(p, name("tol_minus_mm"), ATolMinusMm, t, known && s->hasLowerLimit,
              s->setpoint - s->lowerLimit);
    // seq, verdict and source are always set, also from the default sample.
    Payload::Metric *seq = addMetric(p, name("seq"), ASampleSeq, dt::UInt64, t);
    seq->set_long_value(s->seq);
    addString(p, name("source"), ASource, t, SampleSourceName(s->source));
}

std::string serialized(const Payload &p) {
    std::string out;
    p.SerializeToString(&out);
    return out;
}

} // namespace

// Lists the same names and aliases as addSample and SparkplugDeviceBirth, in the same order.
const std::vector<SparkplugMetricName> &SparkplugDeviceMetrics() {
    static const std::vector<SparkplugMetricName> names = {
        {"value_mm", AValueMm},       {"master_mm", AMasterMm},     {"slave_mm", ASlaveMm},
        {"value_px", AValuePx},       {"master_px", AMasterPx},     {"slave_px", ASlavePx},
        {"verdict", AVerdict},        {"setpoint_mm", ASetpointMm}, {"tol_plus_mm", ATolPlusMm},
        {"tol_minus_mm", ATolMinusMm}, {"seq", ASampleSeq},         {"source", ASource},
        {"Properties/Sensor", ASensor}, {"Properties/Firmware", AFirmware},
        {"Properties/Link", ALink},    {"Properties/Front end", AFrontEnd},
    };
    return names;
}

std::string SparkplugTopic(const std::string &group, SparkplugKind kind, const std::string &node,
                           const std::string &device) {
    // Indexed by the enum value, so this order must follow SparkplugKind.
    static const char *const names[] = {"NBIRTH", "NDATA", "NDEATH", "DBIRTH",
                                        "DDATA",  "DDEATH", "NCMD"};
    // Example: group "HXMS", DData, node and device "station1" give
    // "spBv1.0/HXMS/DDATA/station1/station1".
    std::string topic = "spBv1.0/" + group + "/" + names[static_cast<int>(kind)] + "/" + node;
    if (!device.empty()) topic += "/" + device;
    return topic;
}

std::string SparkplugNodeBirth(std::uint64_t bdSeq, std::int64_t utcMs) {
    Payload p;
    p.set_timestamp(static_cast<std::uint64_t>(utcMs));
    p.set_seq(0);
    // bdSeq and the rebirth control go by name with no alias; the control is announced as false.
    addMetric(p, kBdSeq, 0, dt::Int64, utcMs)->set_long_value(bdSeq);
    addMetric(p, kRebirth, 0, dt::Boolean, utcMs)->set_boolean_value(false);
    return serialized(p);
}

std::string SparkplugNodeDeath(std::uint64_t bdSeq, std::int64_t utcMs) {
    Payload p;
    p.set_timestamp(static_cast<std::uint64_t>(utcMs));
    // Unlike the birth, no seq is set.
    addMetric(p, kBdSeq, 0, dt::Int64, utcMs)->set_long_value(bdSeq);
    return serialized(p);
}

std::string SparkplugDeviceBirth(std::uint64_t seq, const StationState &state,
                                 const MeasurementSample *last, std::int64_t utcMs) {
    Payload p;
    p.set_timestamp(static_cast<std::uint64_t>(utcMs));
    // The seq comes from the caller; birth passes 1, after the NBIRTH's 0.
    p.set_seq(seq);
    addSample(p, last, true);
    addString(p, "Properties/Sensor", ASensor, utcMs, state.sensor);
    addString(p, "Properties/Firmware", AFirmware, utcMs, state.firmware);
    addString(p, "Properties/Link", ALink, utcMs, state.sensorLinked ? "connected" : "not connected");
    addString(p, "Properties/Front end", AFrontEnd, utcMs, state.touchScreen ? "touch" : "main");
    return serialized(p);
}

std::string SparkplugDeviceData(std::uint64_t seq, const MeasurementSample &sample) {
    Payload p;
    // Stamped with the sample's time, not the send time.
    p.set_timestamp(static_cast<std::uint64_t>(sample.utcMs));
    p.set_seq(seq);
    addSample(p, &sample, false);
    return serialized(p);
}

bool SparkplugIsRebirthRequest(const std::string &payload) {
    Payload p;
    // Unparsable payloads are not requests.
    if (!p.ParseFromString(payload)) return false;
    for (const Payload::Metric &m : p.metrics()) {
        // Only a metric named for rebirth, holding a boolean that is true, counts; a false or
        // otherwise typed value does not.
        if (m.name() == kRebirth && m.value_case() == Payload::Metric::kBooleanValue &&
            m.boolean_value())
            return true;
    }
    return false;
}
