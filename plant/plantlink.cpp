// The plant link: the feed's consumer on the cycle's side, a worker thread on the other.
#include "plantlink.h"

#include "diskqueue.h"
#include "mqttsession.h"
#include "plantmessages.h"
#include "utility.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// Bound on live values waiting in memory between worker passes. A sample that arrives at the bound
// is counted as dropped; it is never queued on disk.
constexpr std::size_t MaxPendingSamples = 4096;  // live values waiting for the worker
// Added to MaxPendingSamples to bound the whole in-memory list, so OnEvent refuses events once
// 104096 items are waiting.
constexpr std::size_t MaxPendingEvents = 100000; // events waiting for the worker
// At most this many QoS 1 messages from the disk queue are handed to the JSON session before their
// acknowledgements come back; pump stops refilling at the limit.
constexpr std::size_t Window = 64;               // queued messages in flight at once
// watchSilence sets an error once a session has stayed disconnected longer than this since its
// last change.
constexpr double SilentBroker = 5.0;             // s without an answer before saying so
// Live values are taken in batches on this clock instead of waking the worker (and through it
// the network threads) for every answer: a few wake-ups per second instead of one per answer.
constexpr auto LiveBatch = std::chrono::milliseconds(40);

// One entry of the in-memory list. isSample picks which member is meant; the other stays
// default-constructed.
struct Item {
    bool isSample = false;
    MeasurementSample sample;
    FeedEvent event;
};

// A queued message handed to the broker. mid is the id its publish returned, matched against
// acknowledgements. end is the queue position given to acknowledge once this entry and all before
// it are done.
struct InFlight {
    int mid = 0;
    std::uint64_t end = 0;
    bool done = false;
};

} // namespace

struct PlantLink::Impl {
    PlantSettings settings;
    std::string configError;

    // Shared with the cycle's thread.
    std::mutex mutex;
    // Signalled by poke, OnEvent and stop; the worker also wakes every LiveBatch without it.
    std::condition_variable wake;
    std::deque<Item> items;
    // Counts only the samples in items, so the sample bound ignores events; reset when the worker
    // takes the list.
    std::size_t pendingSamples = 0;
    bool stopping = false;
    // Makes wait_for return before the batch period ends; cleared after every wake.
    bool poked = false;
    // utcMs of the last sample taken, used for maxRate thinning; 0 means none taken yet.
    std::int64_t lastFedMs = 0;
    // handed counts items put in the list and processed counts items the worker has finished;
    // waitIdle compares the two.
    std::atomic<std::uint64_t> handed{0}, processed{0};

    // Counters for the status.
    std::atomic<std::uint64_t> sent{0}, dropped{0}, queued{0};
    std::atomic<bool> running{false};

    // Shared with the network threads.
    std::mutex ackMutex;
    // Message ids the JSON session reports as published, collected on its network thread and
    // drained by takeAcks.
    std::vector<int> acked;
    // Set by an NCMD rebirth request and consumed with exchange in followLinks.
    std::atomic<bool> rebirth{false};
    // Birth/death number shared by NBIRTH and the NDEATH will, kept in 0 to 255 by onLost.
    std::atomic<std::uint64_t> bdSeq{0};

    // The worker's own.
    std::thread worker;
    DiskQueue queue;
    std::unique_ptr<MqttSession> json, spb;
    // Oldest first, in the order pump published them; takeAcks only releases a leading run of done
    // entries.
    std::deque<InFlight> inFlight;
    // Previous connection state of each session, for edge detection in followLinks. born means
    // NBIRTH and DBIRTH both went out on the current Sparkplug connection.
    bool jsonWasConnected = false, spbWasConnected = false, born = false;
    // Sparkplug sequence number, wrapping at 256; birth leaves it at 2, and each DDATA steps it.
    std::uint64_t spbSeq = 0;
    StationState state;
    // Kept so a DBIRTH can carry current values; haveSample says whether any sample has arrived
    // yet.
    MeasurementSample lastSample;
    bool haveSample = false;
    // Set when events were appended to the disk queue in this pass, so run syncs the queue once
    // per pass instead of once per message.
    bool appended = false;

    // Called from network threads. The flag is set under the mutex, so a notify between the
    // worker's predicate check and its wait cannot be missed.
    void poke() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            poked = true;
        }
        wake.notify_one();
    }

    // The Sparkplug device id is the station name.
    std::string device() const { return settings.station; }

    void run();
    void handle(const Item &item);
    void handleSample(const MeasurementSample &s);
    void handleEvent(const FeedEvent &e);
    void publishState();
    void enqueue(const std::string &topic, const std::string &payload, bool retain);
    void followLinks();
    void birth();
    void pump();
    void takeAcks();
    void watchSilence(MqttSession *session);
};

PlantLink::PlantLink() : impl_(std::make_unique<Impl>()) {}

// The worker and the session callbacks hold references into Impl, so they are stopped before impl_
// is destroyed.
PlantLink::~PlantLink() {
    stop();
}

bool PlantLink::running() const {
    return impl_->running;
}

bool PlantLink::start(const PlantSettings &settings, const std::string &queueDir,
                      std::string *error) {
    // Any running link is stopped first, so start also serves as a restart with new settings.
    stop();
    Impl &d = *impl_;
    d.settings = settings;
    d.configError.clear();
    // Each step below runs only while problem is still empty, so the first failure is the one
    // reported.
    std::string problem = CheckPlantSettings(settings);
    std::string password;
    if (problem.empty() && !settings.passwordFile.empty())
        ReadPasswordFile(settings.passwordFile, &password, &problem);
    if (problem.empty() && settings.publishesJson() &&
        !d.queue.open(queueDir, static_cast<std::uint64_t>(settings.queueMb) << 20, &problem)) {
    }
    if (problem.empty()) {
        // Rows left on disk from an earlier run show up in the status at once.
        d.queued = d.queue.pendingCount();
        SessionConfig base;
        base.host = settings.broker;
        base.port = settings.port;
        base.user = settings.user;
        base.tls = settings.tls;
        base.caFile = settings.caFile;
        base.certFile = settings.clientCertificate;
        base.keyFile = settings.clientKey;
        if (settings.publishesJson()) {
            SessionConfig c = base;
            c.password = password;
            c.clientId = settings.clientId;
            c.willTopic = JsonTopic(settings.station, "state");
            c.willPayload = JsonOffline();
            c.willRetain = true;
            d.json = std::make_unique<MqttSession>();
            // Callbacks run on the session's threads; they only record what happened and poke the
            // worker, which does the work.
            d.json->onChange = [&d] { d.poke(); };
            d.json->onPublished = [&d](int mid) {
                {
                    std::lock_guard<std::mutex> lock(d.ackMutex);
                    d.acked.push_back(mid);
                }
                d.poke();
            };
            if (!d.json->start(c, &problem)) d.json.reset();
        }
    }
    // The Sparkplug session is built on its own config because it has a different will, QoS and
    // subscription.
    if (problem.empty() && settings.publishesSparkplug()) {
        SessionConfig c;
        c.host = settings.broker;
        c.port = settings.port;
        c.user = settings.user;
        c.password = password;
        c.tls = settings.tls;
        c.caFile = settings.caFile;
        c.certFile = settings.clientCertificate;
        c.keyFile = settings.clientKey;
        // Each session has its own last will: two sessions when both forms are published.
        c.clientId = settings.publishesJson() ? settings.clientId + "-spb" : settings.clientId;
        c.willTopic = SparkplugTopic(settings.sparkplugGroup, SparkplugKind::NDeath,
                                     settings.sparkplugNode);
        // The will carries the current bdSeq, so the death the broker announces matches the birth
        // sent on this connection.
        c.willPayload = SparkplugNodeDeath(d.bdSeq, FeedClockUtcMs());
        c.willQos = 1;
        c.subscription = SparkplugTopic(settings.sparkplugGroup, SparkplugKind::NCmd,
                                        settings.sparkplugNode);
        d.spb = std::make_unique<MqttSession>();
        d.spb->onChange = [&d] { d.poke(); };
        d.spb->onLost = [&d] {
            // The next connection announces itself with the next birth/death number.
            d.bdSeq = (d.bdSeq + 1) % 256;
            d.spb->setWill(SparkplugTopic(d.settings.sparkplugGroup, SparkplugKind::NDeath,
                                          d.settings.sparkplugNode),
                           SparkplugNodeDeath(d.bdSeq, FeedClockUtcMs()), 1, false);
        };
        // Copied into the lambda by value, since c is gone once start returns.
        const std::string ncmd = c.subscription;
        d.spb->onMessage = [&d, ncmd](const std::string &topic, const std::string &payload) {
            // The one command taken: a rebirth request. Anything else is ignored.
            if (topic == ncmd && SparkplugIsRebirthRequest(payload)) {
                d.rebirth = true;
                d.poke();
            }
        };
        // A failed start leaves problem set; the cleanup below then closes whatever was opened.
        if (!d.spb->start(c, &problem)) d.spb.reset();
    }
    // The password text is overwritten once the session configs have been built from it.
    std::fill(password.begin(), password.end(), '\0');
    // On any failure the sessions and the queue are closed again, and configError stays for status
    // while the link is off.
    if (!problem.empty()) {
        d.configError = problem;
        if (error) *error = problem;
        d.json.reset();
        d.spb.reset();
        d.queue.close();
        return false;
    }
    // stop left stopping set; it must be cleared before the new worker reads it.
    d.stopping = false;
    d.running = true;
    // The worker starts last, after the sessions and the queue are ready.
    d.worker = std::thread([&d] { d.run(); });
    return true;
}

void PlantLink::stop() {
    Impl &d = *impl_;
    // Nothing to do if the link was never started or start failed.
    if (!d.running) return;
    {
        std::lock_guard<std::mutex> lock(d.mutex);
        d.stopping = true;
    }
    d.wake.notify_one();
    // The worker finishes the items still in the list before it exits. Joining here means the
    // sessions are stopped only after the worker's last use of them.
    d.worker.join();
    d.running = false;
    // A goodbye where the will would have said the same, so that a dashboard sees it at once.
    if (d.json) d.json->stop(JsonTopic(d.settings.station, "state"), JsonOffline(), true);
    if (d.spb)
        d.spb->stop(SparkplugTopic(d.settings.sparkplugGroup, SparkplugKind::NDeath,
                                   d.settings.sparkplugNode),
                    SparkplugNodeDeath(d.bdSeq, FeedClockUtcMs()));
    d.json.reset();
    d.spb.reset();
    // Only memory state is reset; unacknowledged rows stay in the disk queue for the next start.
    d.inFlight.clear();
    d.queue.close();
    d.items.clear();
    d.pendingSamples = 0;
    d.born = d.jsonWasConnected = d.spbWasConnected = false;
}

// Runs on the cycle's thread. It does not notify, so a sample is picked up at the next LiveBatch
// tick.
void PlantLink::OnSample(const MeasurementSample &sample) {
    Impl &d = *impl_;
    if (!d.running) return;
    {
        std::lock_guard<std::mutex> lock(d.mutex);
        const int rate = d.settings.maxRate;
        // 1000 / rate is whole milliseconds. With rate 4, samples within 250 ms of the last one
        // taken are skipped without counting as dropped; above 1000 the interval is 0 and nothing
        // is thinned.
        if (rate > 0 && d.lastFedMs != 0 && sample.utcMs - d.lastFedMs < 1000 / rate) return;
        if (d.pendingSamples >= MaxPendingSamples) {
            ++d.dropped;
            return;
        }
        d.lastFedMs = sample.utcMs;
        Item item;
        item.isSample = true;
        item.sample = sample;
        d.items.push_back(std::move(item));
        ++d.pendingSamples;
        ++d.handed;
    }
}

// Unlike a sample, an event wakes the worker at once.
void PlantLink::OnEvent(const FeedEvent &event) {
    Impl &d = *impl_;
    if (!d.running) return;
    {
        std::lock_guard<std::mutex> lock(d.mutex);
        if (d.items.size() >= MaxPendingEvents + MaxPendingSamples) {
            ++d.dropped;
            return;
        }
        Item item;
        item.event = event;
        d.items.push_back(std::move(item));
        ++d.handed;
        d.poked = true;
    }
    d.wake.notify_one();
}

// Polls every 2 ms. Returns true at once when the link is not running.
bool PlantLink::waitIdle(double seconds) const {
    const Impl &d = *impl_;
    const double end = Timer() + seconds;
    while (d.running && d.processed.load() < d.handed.load()) {
        if (Timer() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// link stays "connected" unless a session is disconnected, in which case it takes that session's
// link name (the Sparkplug one wins if both are down). lastError is the first non-empty session
// error.
PlantStatus PlantLink::status() const {
    const Impl &d = *impl_;
    PlantStatus s;
    s.sent = d.sent;
    s.dropped = d.dropped;
    s.queued = d.queued;
    // A stopped link reports the error from the last failed start, empty after a clean stop.
    if (!d.running) {
        s.link = "off";
        s.lastError = d.configError;
        return s;
    }
    s.link = "connected";
    for (const MqttSession *session : {d.json.get(), d.spb.get()}) {
        if (!session) continue;
        if (!session->connected()) s.link = LinkName(session->link());
        if (s.lastError.empty()) s.lastError = session->lastError();
    }
    return s;
}

// For example, dropped 3 and error "x" append ", 3 dropped - x" after the queued count.
std::string PlantStatusLine(const PlantStatus &s) {
    std::string line = std::string("plant: ") + s.link + ", " + std::to_string(s.sent) +
                       " sent, " + std::to_string(s.queued) + " queued";
    if (s.dropped) line += ", " + std::to_string(s.dropped) + " dropped";
    if (!s.lastError.empty()) line += " - " + s.lastError;
    return line;
}

// ---- the worker ------------------------------------------------------------------------------

void PlantLink::Impl::run() {
    // The lock is held only while touching the shared list; it is released during disk and network
    // work.
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        // Returns on a poke or on stop, or after 40 ms otherwise.
        wake.wait_for(lock, LiveBatch, [this] { return stopping || poked; });
        poked = false;
        std::deque<Item> batch;
        // The whole list is taken in one swap, so the cycle's thread waits for the lock only
        // briefly.
        batch.swap(items);
        pendingSamples = 0;
        // stopping is read under the lock. The loop ends only after a pass made while stopping
        // finds the list empty, so items handed in before stop are still handled.
        const bool stop = stopping;
        lock.unlock();

        // Connection edges are handled first, so a rewind or a birth happens before this batch
        // publishes.
        followLinks();
        for (const Item &item : batch)
            handle(item);
        if (appended) queue.sync();
        appended = false;
        // Acknowledgements are taken before pump, so slots freed in the window are refilled in the
        // same pass.
        takeAcks();
        pump();
        queued = queue.pendingCount();
        // Counted last, so waitIdle sees the batch as done only after it was published or queued.
        processed += batch.size();

        lock.lock();
        if (stop && items.empty()) break;
    }
}

void PlantLink::Impl::handle(const Item &item) {
    if (item.isSample)
        handleSample(item.sample);
    else
        handleEvent(item.event);
}

// Live values go out at QoS 0 and are never queued: a disconnected session counts the sample as
// dropped. Each session counts separately, so with both formats one sample counts twice.
void PlantLink::Impl::handleSample(const MeasurementSample &s) {
    lastSample = s;
    haveSample = true;
    if (json) {
        if (json->connected() &&
            json->publish(JsonTopic(settings.station, "measurement"), JsonMeasurement(s), 0,
                          false) == 0)
            ++sent;
        else
            ++dropped;
    }
    if (spb) {
        // DDATA is sent only after a birth, because data messages carry aliases without names.
        if (spb->connected() && born &&
            spb->publish(SparkplugTopic(settings.sparkplugGroup, SparkplugKind::DData,
                                        settings.sparkplugNode, device()),
                         SparkplugDeviceData(spbSeq, s), 0, false) == 0) {
            spbSeq = (spbSeq + 1) % 256;
            ++sent;
        } else {
            ++dropped;
        }
    }
}

void PlantLink::Impl::handleEvent(const FeedEvent &e) {
    bool stateChanged = false;
    switch (e.kind) {
    case FeedEventKind::LinkChanged:
        state.sensorLinked = e.number != 0;
        if (state.sensorLinked) {
            state.sensor = e.text;
            state.firmware = e.detail;
        }
        stateChanged = true;
        break;
    case FeedEventKind::FrontEndChanged:
        state.touchScreen = e.number != 0;
        stateChanged = true;
        break;
    default:
        break;
    }
    if (stateChanged) {
        publishState();
        // Clearing born makes followLinks send a new NBIRTH and DBIRTH on the next pass.
        born = false; // the device is born again with its new properties
        return;
    }
    // All other events are published only as JSON through the disk queue; without a JSON session
    // they are not kept.
    if (!json) return;
    const char *leaf = nullptr;
    const std::uint64_t seq = queue.takeSeq();
    const std::string payload = JsonEvent(e, seq, &leaf);
    // Only parameter changes are retained, so a new subscriber gets the latest parameters.
    if (leaf) enqueue(JsonTopic(settings.station, leaf), payload,
                      e.kind == FeedEventKind::ParametersChanged);
}

// Reached only when the json session exists. Messages are stored at QoS 1 so the broker
// acknowledges them and takeAcks can release them.
void PlantLink::Impl::enqueue(const std::string &topic, const std::string &payload, bool retain) {
    QueuedMessage m;
    m.topic = topic;
    m.payload = payload;
    m.qos = 1;
    m.retain = retain;
    if (queue.append(m)) {
        appended = true;
    } else {
        ++dropped;
        json->setError("plant queue full or not writable: a message was lost");
    }
}

// Published directly, not queued. A state missed while disconnected is sent again by followLinks
// on the next connect.
void PlantLink::Impl::publishState() {
    if (json && json->connected() &&
        json->publish(JsonTopic(settings.station, "state"), JsonState(state, FeedClockUtcMs()), 1,
                      true) == 0)
        ++sent;
}

void PlantLink::Impl::followLinks() {
    if (json) {
        const bool now = json->connected();
        // A new connection first gets the current state.
        if (now && !jsonWasConnected) publishState();
        if (!now && jsonWasConnected) {
            // What was in flight goes out again from the first unacknowledged record.
            inFlight.clear();
            // Everything after the first unacknowledged record is resent by pump once connected
            // again.
            queue.rewind();
        }
        jsonWasConnected = now;
        watchSilence(json.get());
    }
    if (spb) {
        const bool now = spb->connected();
        // Any change either way needs a new birth.
        if (now != spbWasConnected) born = false;
        spbWasConnected = now;
        if (rebirth.exchange(false)) born = false;
        if (now && !born) birth();
        watchSilence(spb.get());
    }
}

void PlantLink::Impl::watchSilence(MqttSession *session) {
    // The error is set only when no other error is already shown.
    if (!session->connected() && session->sinceChange() > SilentBroker && session->lastError().empty())
        session->setError("no answer from the broker " + settings.broker + ":" +
                          std::to_string(settings.port));
}

// Also reached from followLinks after a rebirth request or a state change, not only after a
// connect.
void PlantLink::Impl::birth() {
    const std::int64_t now = FeedClockUtcMs();
    if (!spbWasConnected) return;
    spbSeq = 0;
    // The NBIRTH payload carries seq 0 itself; spbSeq is reset so the numbering after it starts
    // from there.
    if (spb->publish(SparkplugTopic(settings.sparkplugGroup, SparkplugKind::NBirth,
                                    settings.sparkplugNode),
                     SparkplugNodeBirth(bdSeq, now), 0, false) != 0)
        return;
    spbSeq = 1;
    if (spb->publish(SparkplugTopic(settings.sparkplugGroup, SparkplugKind::DBirth,
                                    settings.sparkplugNode, device()),
                     SparkplugDeviceBirth(spbSeq, state, haveSample ? &lastSample : nullptr, now),
                     0, false) != 0)
        return;
    spbSeq = 2;
    // Both births count as sent only when both were accepted.
    sent += 2;
    born = true;
}

void PlantLink::Impl::takeAcks() {
    std::vector<int> mids;
    {
        std::lock_guard<std::mutex> lock(ackMutex);
        mids.swap(acked);
    }
    // An id that matches no open entry is ignored.
    for (int mid : mids) {
        for (InFlight &f : inFlight) {
            if (f.mid == mid && !f.done) {
                f.done = true;
                ++sent;
                break;
            }
        }
    }
    std::uint64_t end = 0;
    // Example: entries with mids 5, 6, 7 and only 6 acked release nothing. When 5 is acked later,
    // 5 and 6 are popped, and end becomes 6's end.
    while (!inFlight.empty() && inFlight.front().done) {
        end = inFlight.front().end;
        inFlight.pop_front();
    }
    // The second argument is true only when nothing is in flight and nothing is unread.
    if (end) queue.acknowledge(end, inFlight.empty() && queue.unreadCount() == 0);
}

void PlantLink::Impl::pump() {
    if (!json || !json->connected()) return;
    QueuedMessage m;
    std::uint64_t end = 0;
    while (inFlight.size() < Window && queue.next(&m, &end)) {
        int mid = 0;
        // On a failed publish, the queue is rewound and the window cleared, so the next pass
        // resends from the first unacknowledged record.
        if (json->publish(m.topic, m.payload, 1, m.retain, &mid) != 0) {
            queue.rewind();
            inFlight.clear();
            return;
        }
        inFlight.push_back({mid, end, false});
    }
}
