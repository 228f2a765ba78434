// The measurement feed: a short list of consumers called in turn.
#include "feed.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

std::vector<MeasurementConsumer *> &consumers() {
    // A function-local static is built on its first use, so an attach made while another file's
    // statics are being initialised still finds the list.
    static std::vector<MeasurementConsumer *> list;
    return list;
}

// Counts every FeedSample call since start, whether or not anyone listens; FedSampleCount returns
// it.
std::uint64_t g_seq = 0;

} // namespace

const char *SampleSourceName(SampleSource source) {
    switch (source) {
    case SampleSource::MainRun:
        return "run";
    case SampleSource::TouchRun:
        return "touch-run";
    case SampleSource::Video:
        return "video";
    case SampleSource::MainRecorder:
        return "recorder";
    case SampleSource::TouchRecorder:
        return "touch-recorder";
    }
    // A value outside the enumerators falls back to the MainRun name.
    return "run";
}

const char *VerdictName(Verdict verdict) {
    switch (verdict) {
    case Verdict::In:
        return "in";
    case Verdict::Above:
        return "above";
    case Verdict::Below:
        return "below";
    case Verdict::None:
        break;
    }
    return "none";
}

void AttachMeasurementConsumer(MeasurementConsumer *consumer) {
    auto &list = consumers();
    // A null pointer and one already in the list are both ignored, so a consumer is never called
    // twice for one sample.
    if (consumer && std::find(list.begin(), list.end(), consumer) == list.end())
        list.push_back(consumer);
}

void DetachMeasurementConsumer(MeasurementConsumer *consumer) {
    auto &list = consumers();
    // Removes every copy of the pointer; one not in the list leaves the list unchanged.
    list.erase(std::remove(list.begin(), list.end(), consumer), list.end());
}

std::int64_t FeedClockUtcMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::uint64_t FedSampleCount() {
    return g_seq;
}

void FeedSample(MeasurementSample sample) {
    // Numbered before the empty check, so a sample fed with no consumer still uses up its number:
    // three fed while none listens, then one with a consumer attached, gives that one seq 4.
    sample.seq = ++g_seq;
    auto &list = consumers();
    if (list.empty()) return;
    // The clock is read only when some consumer will see the stamp.
    sample.utcMs = FeedClockUtcMs();
    // By index and without a copy: this runs for every answer. Consumers do not attach or
    // detach from inside a call.
    for (std::size_t i = 0; i < list.size(); ++i)
        list[i]->OnSample(sample);
}

void PostFeedEvent(FeedEventKind kind, std::int64_t number, std::string text, std::string detail,
                   std::string file) {
    auto &list = consumers();
    // Events carry no sequence number, so with no consumer nothing is kept or counted.
    if (list.empty()) return;
    FeedEvent event;
    event.kind = kind;
    event.utcMs = FeedClockUtcMs();
    event.number = number;
    event.text = std::move(text);
    event.detail = std::move(detail);
    event.file = std::move(file);
    for (std::size_t i = 0; i < list.size(); ++i)
        list[i]->OnEvent(event);
}
