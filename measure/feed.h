// The measurement feed: the one seam through which the cycles hand every decoded answer, and
// the events around them, to the consumers that live beside the panels (the plant link, the
// process statistics). Producers know no consumer; consumers know no panel.
//
// Everything runs on the cycle's thread, inside the cycle: a consumer must return at once. It
// copies what it needs and does any slow work on its own clock (the display timer) or behind
// its own queue (a network thread).
#pragma once

#include "record.h"

#include <cstdint>
#include <string>

// Who took the answer.
enum class SampleSource : std::uint8_t {
    MainRun,       // RUN on the main panel
    TouchRun,      // RUN on the touch screen
    Video,         // the video cycle's measurement answers
    MainRecorder,  // a sample of the main panel's recorder
    TouchRecorder, // a sample of the touch screen's recorder
};
const char *SampleSourceName(SampleSource source); // "run", "touch-run", "video", ...

// The judgement of the shown value against the tolerance window.
enum class Verdict : std::int8_t { None = 0, In, Above, Below };
const char *VerdictName(Verdict verdict); // "none", "in", "above", "below"

struct MeasurementSample {
    std::int64_t utcMs = 0; // wall clock when the answer was fed, ms since 1970-01-01 UTC
    std::uint64_t seq = 0;  // 1 for the first sample fed since start, then one more each
    SampleSource source = SampleSource::MainRun;
    std::uint16_t responseCode = 0; // 8, 18 or 19: which fields of the record are fresh
    std::uint16_t evalMode = 0;     // PARA0 evaluation mode the value was evaluated in
    MeasurementRecordData record;   // VAL holds the shown value (held MAX/MIN applied)
    std::int32_t setpoint = 0;      // µm
    std::int32_t upperLimit = 0;    // µm, setpoint + TOL+
    std::int32_t lowerLimit = 0;    // µm, setpoint - TOL-
    bool hasUpperLimit = false;     // false: no TOL+ set (or none known)
    bool hasLowerLimit = false;
    Verdict verdict = Verdict::None;
};

enum class FeedEventKind : std::uint8_t {
    LinkChanged,        // number 1 connected / 0 lost; text: sensor type; detail: firmware
    FrontEndChanged,    // number 1 touch screen / 0 main panel
    CycleStarted,       // number: 0 main-panel RUN, 1 touch-screen RUN, 2 VIDEO began
    CycleStopped,       // number as above: that cycle ended
    StatisticsReset,    // the operator pressed RESET (the electronics' MAX/MIN start anew)
    ParametersChanged,  // the parameter set now matches the sensor; text: "GET", "SEND", "CONNECT"
    RecordingStarted,   // number: 0 main / 1 touch; text: file path
    RecordingRow,       // number: row number from 1; text: the row as written, no line end
    RecordingEnded,     // number: rows written; text: file path; detail: end state text
    CalibrationWritten, // number: sensor (0 MASTER, 1 SLAVE); text: what was written;
                        // detail: result text; file: the sensor's calibration file, if any
};

struct FeedEvent {
    FeedEventKind kind = FeedEventKind::LinkChanged;
    std::int64_t utcMs = 0; // stamped by PostFeedEvent()
    std::int64_t number = 0;
    std::string text;
    std::string detail;
    std::string file;
};

class MeasurementConsumer {
  public:
    virtual ~MeasurementConsumer() = default;
    virtual void OnSample(const MeasurementSample &) {}
    virtual void OnEvent(const FeedEvent &) {}
};

// A consumer attached twice is called once; detach before it is destroyed, and never from
// inside one of its own calls.
void AttachMeasurementConsumer(MeasurementConsumer *consumer);
void DetachMeasurementConsumer(MeasurementConsumer *consumer);

// Stamp time and sequence number and hand the sample to every consumer, in attach order.
void FeedSample(MeasurementSample sample);
// Stamp time and hand the event to every consumer.
void PostFeedEvent(FeedEventKind kind, std::int64_t number = 0, std::string text = {},
                   std::string detail = {}, std::string file = {});

// Milliseconds since 1970-01-01 UTC, the feed's clock.
std::int64_t FeedClockUtcMs();
// The number the next fed sample will carry minus one (0 before the first).
std::uint64_t FedSampleCount();
