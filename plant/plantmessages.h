// What the station publishes, as topics and payloads: plain JSON under hxms/<station>/ and
// Sparkplug B under spBv1.0/<group>/.../<node>/<station>. Pure functions of their inputs.
#pragma once

#include "feed.h"

#include <cstdint>
#include <string>
#include <vector>

// The station as the state topic and the Sparkplug birth describe it.
struct StationState {
    std::string sensor;          // sensor type text, empty before a connect
    std::string firmware;        // firmware text
    bool sensorLinked = false;   // the RS-232 link answers
    bool touchScreen = false;    // the touch-screen front end is in use
};

// "2026-12-17T10:15:45.123Z"
std::string IsoUtcMs(std::int64_t utcMs);

std::string JsonTopic(const std::string &station, const char *leaf); // hxms/<station>/<leaf>
std::string JsonMeasurement(const MeasurementSample &sample);
std::string JsonState(const StationState &state, std::int64_t utcMs);
std::string JsonOffline(); // the last will of the state topic
// The payload of an event for the queue, with its queue sequence number; *leaf names the
// topic ("recording", "parameters", "calibration"). Empty for events not published this way.
std::string JsonEvent(const FeedEvent &event, std::uint64_t seq, const char **leaf);

// ---- Sparkplug B ----------------------------------------------------------------------------

enum class SparkplugKind { NBirth, NData, NDeath, DBirth, DData, DDeath, NCmd };
std::string SparkplugTopic(const std::string &group, SparkplugKind kind, const std::string &node,
                           const std::string &device = {});

// Node birth: bdSeq, the rebirth control, the node's properties; seq is always 0.
std::string SparkplugNodeBirth(std::uint64_t bdSeq, std::int64_t utcMs);
// Node death, the last will: bdSeq only, no seq.
std::string SparkplugNodeDeath(std::uint64_t bdSeq, std::int64_t utcMs);
// Device birth with every metric's name, alias and type and the station's current values.
std::string SparkplugDeviceBirth(std::uint64_t seq, const StationState &state,
                                 const MeasurementSample *last, std::int64_t utcMs);
// Device data: the sample's values by alias.
std::string SparkplugDeviceData(std::uint64_t seq, const MeasurementSample &sample);
// True when an NCMD payload asks for a rebirth ("Node Control/Rebirth" = true).
bool SparkplugIsRebirthRequest(const std::string &payload);

// Names and aliases of the device metrics, in birth order.
struct SparkplugMetricName {
    const char *name;
    std::uint64_t alias;
};
const std::vector<SparkplugMetricName> &SparkplugDeviceMetrics();
