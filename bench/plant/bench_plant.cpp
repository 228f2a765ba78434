// The plant link: what publishing every answer costs the measurement cycle, and whether the
// rows that must not be lost arrive, once each and in order, across a broker outage and a kill.
//
// The real program runs in this process (panels offscreen, port, identification) against a
// simulator forked before the toolkit starts. The broker (mosquitto, with persistence in a
// scratch folder) and the subscriber run in processes of their own, so the CPU figures are the
// program's own, its network threads included. The subscriber keeps a session on the broker
// (clean session off, QoS 1), so that what the broker takes while it is away still reaches it.
//
//   bench_plant [--seconds S] [--rounds N] [--outage S] [--rows N] [--only cycle|outage|kill]
//
// cycle:  RUN paced at 115200, alternately without and with the link (JSON and Sparkplug B,
//         every answer); rate ratio, extra CPU in % of a core, received / answers.
// outage: rows at 10 per second; the broker stopped for --outage s and started again; rows
//         received (after dropping repeats by seq) against rows written, order, drain time.
// kill:   --rows rows queued while the broker is down, the link's process killed with
//         SIGKILL, then broker and link back; delivered once each, in order, drain time.
#include "broker.h"
#include "childsim.h"
#include "com232.h"
#include "connect.h"
#include "feed.h"
#include "panels.h"
#include "plant.h"
#include "plantlink.h"
#include "program.h"
#include "serialport.h"
#include "toolkit.h"
#include "utility.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>

using namespace planttest;

namespace {

constexpr int kPort = 1;
constexpr int kBaudIndex115200 = 4;

struct Options {
    double seconds = 5.0;
    int rounds = 3;
    double outage = 30.0;
    int rows = 100000;
    std::string only;
    bool wants(const char *row) const { return only.empty() || only == row; }
};

// A subscriber in a child process: every message as "topic<TAB>payload" (JSON topics) or
// "topic" (Sparkplug) on one line of `path`.
class ChildSubscriber {
  public:
    ChildSubscriber(int port, const std::string &path, const std::string &pattern) {
        pid_ = fork();
        if (pid_ != 0) return;
        FILE *out = std::fopen(path.c_str(), "w");
        mosquitto_lib_init();
        mosquitto *m = mosquitto_new("bench-plant-sub", false, out);
        static std::string topic;
        topic = pattern;
        mosquitto_connect_callback_set(m, [](mosquitto *mq, void *, int rc) {
            if (rc == 0) mosquitto_subscribe(mq, nullptr, topic.c_str(), 1);
        });
        mosquitto_message_callback_set(m, [](mosquitto *, void *f, const mosquitto_message *msg) {
            FILE *o = static_cast<FILE *>(f);
            if (std::strncmp(msg->topic, "hxms/", 5) == 0)
                std::fprintf(o, "%s\t%.*s\n", msg->topic, msg->payloadlen,
                             static_cast<const char *>(msg->payload));
            else
                std::fprintf(o, "%s\n", msg->topic);
            std::fflush(o);
        });
        mosquitto_reconnect_delay_set(m, 1, 1, false);
        mosquitto_connect(m, "127.0.0.1", port, 30);
        mosquitto_loop_forever(m, 1000, 1);
        _exit(0);
    }
    ~ChildSubscriber() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

  private:
    pid_t pid_ = -1;
};

std::vector<std::string> Lines(const std::string &path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

std::size_t CountTopic(const std::string &path, const std::string &topic) {
    std::size_t n = 0;
    for (const std::string &l : Lines(path))
        if (l.compare(0, topic.size(), topic) == 0 &&
            (l.size() == topic.size() || l[topic.size()] == '\t'))
            ++n;
    return n;
}

// The rows of the recording topic after dropping repeats by seq: row numbers in arrival
// order, how many repeats were dropped, whether seq only went up.
struct RowCheck {
    std::vector<long long> rows;
    std::size_t repeats = 0;
    bool ordered = true;
};
RowCheck CheckRows(const std::string &path) {
    RowCheck c;
    long long lastSeq = 0;
    const std::string prefix = "hxms/bench/recording\t";
    for (const std::string &l : Lines(path)) {
        if (l.compare(0, prefix.size(), prefix) != 0) continue;
        const QJsonObject o =
            QJsonDocument::fromJson(QByteArray::fromStdString(l.substr(prefix.size()))).object();
        const long long seq = o["seq"].toInteger();
        if (seq <= lastSeq) {
            ++c.repeats;
            continue;
        }
        if (lastSeq != 0 && seq != lastSeq + 1) c.ordered = false;
        lastSeq = seq;
        if (o["event"].toString() == "row") c.rows.push_back(o["row"].toInteger());
    }
    for (std::size_t i = 1; i < c.rows.size(); ++i)
        if (c.rows[i] != c.rows[i - 1] + 1) c.ordered = false;
    return c;
}

PlantSettings LinkSettings(int port, PlantFormat format) {
    PlantSettings s;
    s.enabled = true;
    s.broker = "127.0.0.1";
    s.port = port;
    s.station = "bench";
    s.clientId = "bench-plant";
    s.format = format;
    s.sparkplugGroup = "Bench";
    s.sparkplugNode = "node";
    return s;
}

std::string BrokerExtra(const std::string &dir) {
    return "persistence true\npersistence_location " + dir + "/\nautosave_interval 1\n";
}

// ---- the cycle ------------------------------------------------------------------------------

struct Counter : MeasurementConsumer {
    std::size_t samples = 0;
    double first = 0, last = 0;
    double length = 0;
    void OnSample(const MeasurementSample &) override {
        const double now = Timer();
        if (samples == 0) first = now;
        last = now;
        ++samples;
        if (now - first >= length) StopFlag = 1;
    }
};

struct CycleRun {
    std::size_t answers = 0;
    double seconds = 0, cpu = 0;
    double rate() const { return seconds > 0 ? (answers - 1) / seconds : 0; }
};

CycleRun RunCycle(double seconds) {
    Counter counter;
    counter.length = seconds;
    AttachMeasurementConsumer(&counter);
    const double cpu0 = bench::CpuSeconds();
    CC_BTNRun(MainPanel, PANEL_BTNRun, EVENT_LEFT_CLICK, nullptr, 0, 0);
    CC_BTNRun(MainPanel, PANEL_BTNRun, EVENT_COMMIT, nullptr, 0, 0);
    const double cpu1 = bench::CpuSeconds();
    CC_BTNStop(MainPanel, PANEL_BTNStop, EVENT_COMMIT, nullptr, 0, 0);
    DetachMeasurementConsumer(&counter);
    CycleRun r;
    r.answers = counter.samples;
    r.seconds = counter.last - counter.first;
    r.cpu = cpu1 - cpu0;
    return r;
}

// The broker and the subscriber are started before the program: a process forked later would
// hold the program's serial port open.
void BenchCycle(const Options &o, const std::string &home, Broker &broker, const std::string &out) {
    CloseCom(ComPort);
    if (OpenSensorPort(kPort, kBaudIndex115200) != 0) {
        std::printf("cycle: cannot open the simulator\n");
        return;
    }
    PlantLink link;
    std::string error;
    CycleRun off, on;
    std::size_t published = 0;
    for (int round = 0; round < o.rounds; ++round) {
        const CycleRun a = RunCycle(o.seconds);
        off.answers += a.answers, off.seconds += a.seconds, off.cpu += a.cpu;
        if (!link.start(LinkSettings(broker.port(), PlantFormat::Both), home, &error)) {
            std::printf("cycle: %s\n", error.c_str());
            return;
        }
        WaitFor([&] { return std::string(link.status().link) == "connected"; }, 10);
        Delay(0.3); // births out of the way
        AttachMeasurementConsumer(&link);
        const double cpu0 = bench::CpuSeconds();
        const CycleRun b = RunCycle(o.seconds);
        link.waitIdle(10);
        const double cpu1 = bench::CpuSeconds();
        DetachMeasurementConsumer(&link);
        link.stop();
        on.answers += b.answers, on.seconds += b.seconds, on.cpu += cpu1 - cpu0;
        published += b.answers;
    }
    Delay(1.0);
    const std::size_t json = CountTopic(out, "hxms/bench/measurement");
    const std::size_t spb = CountTopic(out, "spBv1.0/Bench/DDATA/node/bench");
    const double extra = on.cpu / on.seconds - off.cpu / off.seconds;
    std::printf("cycle  RUN 115200, %d x %.0f s each way\n", o.rounds, o.seconds);
    std::printf("  without link: %8.1f answers/s  cpu %5.1f %% of a core\n", off.rate(),
                100 * off.cpu / off.seconds);
    std::printf("  with link:    %8.1f answers/s  cpu %5.1f %% of a core\n", on.rate(),
                100 * on.cpu / on.seconds);
    std::printf("  rate ratio %.4f (goal >= 0.99), extra cpu %.2f %% of a core (goal <= 1 %%)\n",
                on.rate() / off.rate(), 100 * extra);
    std::printf("  received/answers: JSON %zu/%zu = %.3f, Sparkplug DDATA %zu/%zu = %.3f\n", json,
                published, double(json) / published, spb, published, double(spb) / published);
}

// ---- the outage -----------------------------------------------------------------------------

void BenchOutage(const Options &o, const std::string &home) {
    const std::string dir = home + "/outage";
    mkdir(dir.c_str(), 0700);
    Broker broker(dir, BrokerExtra(dir));
    if (const std::string p = broker.start(); !p.empty()) {
        std::printf("outage: %s\n", p.c_str());
        return;
    }
    const std::string out = dir + "/sub.txt";
    auto sub = std::make_unique<ChildSubscriber>(broker.port(), out, "hxms/bench/recording");
    Delay(0.5);
    PlantLink link;
    std::string error;
    if (!link.start(LinkSettings(broker.port(), PlantFormat::Json), dir, &error)) {
        std::printf("outage: %s\n", error.c_str());
        return;
    }
    WaitFor([&] { return std::string(link.status().link) == "connected"; }, 10);
    AttachMeasurementConsumer(&link);
    const std::string file = dir + "/rows.txt";
    std::ofstream rows(file);
    const double before = 10.0, after = 20.0;
    const double start = Timer();
    double downAt = 0, upAt = 0;
    // From the broker's return: until the link is connected again, and until the backlog is
    // gone (the rows still coming in keep at most one in flight).
    double drained = -1, reconnected = -1;
    int written = 0;
    PostFeedEvent(FeedEventKind::RecordingStarted, 0, file);
    while (Timer() - start < before + o.outage + after) {
        const double t = Timer() - start;
        if (downAt == 0 && t >= before) {
            broker.stop();
            downAt = Timer();
        }
        if (upAt == 0 && t >= before + o.outage) {
            broker.start();
            upAt = Timer();
        }
        ++written;
        const std::string row = std::to_string(written) + "\t1.234\t0.500";
        rows << row << "\r\n" << std::flush;
        PostFeedEvent(FeedEventKind::RecordingRow, written, row);
        Delay(0.1);
        if (upAt > 0 && reconnected < 0 && std::string(link.status().link) == "connected")
            reconnected = Timer() - upAt;
        if (reconnected >= 0 && drained < 0 && link.status().queued <= 1)
            drained = Timer() - upAt;
    }
    PostFeedEvent(FeedEventKind::RecordingEnded, written, file, "stopped");
    const double queuedMax = o.outage * 10;
    WaitFor([&] { return CheckRows(out).rows.size() >= static_cast<std::size_t>(written); }, 30);
    DetachMeasurementConsumer(&link);
    link.stop();
    const RowCheck c = CheckRows(out);
    std::printf("outage  rows at 10/s, broker down %.0f s (about %.0f rows queued)\n", o.outage,
                queuedMax);
    std::printf("  rows in file %d, received %zu after the seq filter (%zu repeats dropped), "
                "in order: %s\n",
                written, c.rows.size(), c.repeats, c.ordered ? "yes" : "NO");
    std::printf("  queue empty %.2f s after the broker came back (reconnected after %.2f s, "
                "the capped back-off)\n",
                drained, reconnected);
}

// ---- the kill -------------------------------------------------------------------------------

void BenchKill(const Options &o, const std::string &home) {
    const std::string dir = home + "/kill";
    mkdir(dir.c_str(), 0700);
    Broker broker(dir, BrokerExtra(dir));
    if (const std::string p = broker.start(); !p.empty()) {
        std::printf("kill: %s\n", p.c_str());
        return;
    }
    const std::string out = dir + "/sub.txt";
    auto sub = std::make_unique<ChildSubscriber>(broker.port(), out, "hxms/bench/recording");
    Delay(1.0); // subscribed: the broker keeps the session across its restart
    broker.stop();

    // The link's process: queues the rows with the broker away, says so, and is killed.
    int ready[2];
    if (pipe(ready) != 0) return;
    const double t0 = Timer();
    const pid_t child = fork();
    if (child == 0) {
        PlantLink link;
        std::string error;
        if (!link.start(LinkSettings(broker.port(), PlantFormat::Json), dir, &error)) _exit(1);
        AttachMeasurementConsumer(&link);
        for (int i = 1; i <= o.rows; ++i)
            PostFeedEvent(FeedEventKind::RecordingRow, i, std::to_string(i) + "\t1.234\t0.500");
        link.waitIdle(600);
        while (link.status().queued < static_cast<std::uint64_t>(o.rows))
            Delay(0.01);
        const char c = 1;
        if (write(ready[1], &c, 1) < 0) _exit(1);
        for (;;)
            pause();
    }
    char c = 0;
    if (read(ready[0], &c, 1) != 1) {
        std::printf("kill: the link's process failed\n");
        return;
    }
    const double queuedIn = Timer() - t0;
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    long size = 0;
    GetFileInfo(dir + "/plant-queue.dat", &size);

    broker.start();
    PlantLink link;
    std::string error;
    const double t1 = Timer();
    if (!link.start(LinkSettings(broker.port(), PlantFormat::Json), dir, &error)) {
        std::printf("kill: %s\n", error.c_str());
        return;
    }
    const std::uint64_t found = link.status().queued;
    WaitFor([&] { return link.status().queued == 0; }, 300);
    const double drain = Timer() - t1;
    WaitFor([&] { return CheckRows(out).rows.size() >= static_cast<std::size_t>(o.rows); }, 60);
    link.stop();
    const RowCheck r = CheckRows(out);
    std::set<long long> unique(r.rows.begin(), r.rows.end());
    std::printf("kill  %d rows queued with the broker down (%.1f s, queue file %.1f MB), "
                "SIGKILL, then broker and link back\n",
                o.rows, queuedIn, size / 1048576.0);
    std::printf("  found in the queue after the kill %llu; delivered %zu once each "
                "(%zu repeats dropped), in order: %s; drained in %.2f s\n",
                static_cast<unsigned long long>(found), unique.size(), r.repeats,
                r.ordered ? "yes" : "NO", drain);
}

} // namespace

int main(int argc, char **argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--seconds" && more) o.seconds = std::atof(argv[++i]);
        else if (a == "--rounds" && more) o.rounds = std::atoi(argv[++i]);
        else if (a == "--outage" && more) o.outage = std::atof(argv[++i]);
        else if (a == "--rows" && more) o.rows = std::atoi(argv[++i]);
        else if (a == "--only" && more) o.only = argv[++i];
        else {
            std::fprintf(stderr, "usage: bench_plant [--seconds S] [--rounds N] [--outage S] "
                                 "[--rows N] [--only cycle|outage|kill]\n");
            return 2;
        }
    }
    const std::string home = bench::PrepareProcess("plant");
    if (MosquittoBinary().empty()) {
        std::fprintf(stderr, "bench_plant: mosquitto is not installed (scripts/install-deps.sh)\n");
        return 1;
    }
    // Forked before the toolkit starts: the child processes carry no Qt state.
    if (o.wants("kill")) BenchKill(o, home);
    if (o.wants("outage")) BenchOutage(o, home);
    if (o.wants("cycle")) {
        Broker broker(home);
        if (const std::string p = broker.start(); !p.empty()) {
            std::printf("cycle: %s\n", p.c_str());
            return 1;
        }
        const std::string out = home + "/cycle-sub.txt";
        ChildSubscriber sub(broker.port(), out, "#");
        hxsim::Options sim = hxsim::optionsForFamily(1);
        sim.baudIndex = kBaudIndex115200;
        sim.paced = true;
        sim.turnaroundMs = 0.0;
        bench::ChildSim child;
        if (!child.start(sim)) return 1;
        SetComPortDevice(kPort, child.path());
        if (bench::StartProgram("bench_plant") != 0) return 1;
        BenchCycle(o, home, broker, out);
        ShutdownScope();
    }
    std::system(("rm -rf " + home).c_str());
    return 0;
}
