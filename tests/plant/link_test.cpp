// The plant link against a real broker: JSON values and events, Sparkplug B births, data and
// death, the queue across a broker outage and a restart of the program, and what the operator
// is told when the broker cannot be reached.
#include "broker.h"

#include "feed.h"
#include "plantlink.h"
#include "plantmessages.h"
#include "sparkplug_b.pb.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

using namespace planttest;
using hxms::sparkplug::Payload;

namespace {

// Parses a payload as one JSON object. A payload that is not a JSON object gives an empty object,
// so a field check then fails on a missing value instead of crashing the test.
QJsonObject Json(const std::string &payload) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(payload)).object();
}

// Builds a sample with fixed fields that the JSON checks are traced against. Lengths are divided
// by 1000 on the way out: VAL 1234 becomes value_mm 1.234, MA 1500 becomes master_mm 1.5 and SL
// -250 becomes slave_mm -0.25. The response code decides which of the mm and pixel fields appear.
MeasurementSample Sample(std::uint16_t code, std::int32_t value) {
    MeasurementSample s;
    s.responseCode = code;
    s.record.VAL = value;
    s.record.MA = 1500;
    s.record.SL = -250;
    s.record.MAPIX = 1024;
    s.record.SLPIX = 2000;
    s.record.VALPIX = 976;
    s.setpoint = 1000;
    s.upperLimit = 1100;
    s.lowerLimit = 950;
    s.hasUpperLimit = s.hasLowerLimit = true;
    s.verdict = Verdict::Above;
    return s;
}

// Each test gets its own temporary folder. It serves both as the broker's home and as the folder
// the link keeps its queue in. The settings point at a local broker with station line1, group
// Plant and node node1. The process id in the client id keeps runs in different processes apart on
// the broker.
class PlantLinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/hx-plant-XXXXXX";
        dir = mkdtemp(tmpl);
        settings.enabled = true;
        settings.broker = "127.0.0.1";
        settings.station = "line1";
        settings.sparkplugGroup = "Plant";
        settings.sparkplugNode = "node1";
        settings.clientId = "hx-test-" + std::to_string(getpid());
    }
    // The link is detached from the feed before it stops, so the feed hands it nothing while it
    // shuts down. It is stopped while the broker still exists, so that a clean stop can still
    // publish, and only then is the folder removed.
    void TearDown() override {
        DetachMeasurementConsumer(&link);
        link.stop();
        broker.reset();
        std::system(("rm -rf " + dir).c_str());
    }
    // The broker object is made once and later restarted in place. This keeps the port the same
    // across a stop and a start, which QueuedRowsSurviveAStopAndGoOutOnTheNextStart asserts. The
    // extra argument only takes effect on the first call, and settings.port is refreshed on every
    // call.
    void startBroker(const std::string &extra = {}) {
        if (!broker) broker = std::make_unique<Broker>(dir, extra);
        const std::string problem = broker->start();
        ASSERT_TRUE(problem.empty()) << problem;
        settings.port = broker->port();
    }
    // The link is attached to the feed only after start succeeds, so samples never reach a link
    // that failed to start.
    void startLink() {
        std::string error;
        ASSERT_TRUE(link.start(settings, dir, &error)) << error;
        AttachMeasurementConsumer(&link);
    }
    bool linkConnected(double seconds = 10) {
        return WaitFor([this] { return std::string(link.status().link) == "connected"; }, seconds);
    }
    // Decodes every message received on the recording topic, in the order it arrived.
    static std::vector<QJsonObject> Rows(Subscriber &sub) {
        std::vector<QJsonObject> rows;
        for (const Received &r : sub.on("hxms/line1/recording"))
            rows.push_back(Json(r.payload));
        return rows;
    }

    std::string dir;
    PlantSettings settings;
    PlantLink link;
    std::unique_ptr<Broker> broker;
};

TEST_F(PlantLinkTest, JsonMeasurementStateAndRecordingCarryTheirFields) {
    startBroker();
    Subscriber sub(settings.port, "hxms/#");
    ASSERT_TRUE(sub.ready());
    startLink();
    ASSERT_TRUE(linkConnected());
    PostFeedEvent(FeedEventKind::LinkChanged, 1, "HX-MS 2048", "FW 3.18");
    // Answer 18 yields mm values without pixels, and answer 8 yields pixels without mm values. The
    // checks on values[0] and values[1] rely on this order.
    FeedSample(Sample(18, 1234));
    FeedSample(Sample(8, 1234));
    PostFeedEvent(FeedEventKind::RecordingStarted, 0, "/home/op/HX-MS-Scope/rec.txt");
    PostFeedEvent(FeedEventKind::RecordingRow, 1, "1\t1.234\t1.500");
    PostFeedEvent(FeedEventKind::RecordingEnded, 1, "/home/op/HX-MS-Scope/rec.txt", "stopped");
    PostFeedEvent(FeedEventKind::ParametersChanged, 0, "GET", "[PARA0]\r\nEval-Mode = 1\r\n\r\n");
    PostFeedEvent(FeedEventKind::CalibrationWritten, 1, "linearisation table", "written",
                  "/home/op/slave.cal");
    // Parameters are waited for separately further down, so this only waits for two values, three
    // recording messages and one calibration.
    ASSERT_TRUE(WaitFor([&] { return sub.count("hxms/line1/measurement") == 2 &&
                                     Rows(sub).size() == 3 && sub.count("hxms/line1/calibration") == 1; },
                        10));

    const auto values = sub.on("hxms/line1/measurement");
    const QJsonObject m = Json(values[0].payload);
    EXPECT_EQ(m["value_mm"].toDouble(), 1.234);
    EXPECT_EQ(m["master_mm"].toDouble(), 1.5);
    EXPECT_EQ(m["slave_mm"].toDouble(), -0.25);
    EXPECT_TRUE(m["value_px"].isNull()); // answer 18 carries no pixels
    EXPECT_EQ(m["verdict"].toString(), "above");
    EXPECT_EQ(m["setpoint_mm"].toDouble(), 1.0);
    // With setpoint 1000 and limits 1100 and 950 from Sample, each tolerance is the distance to
    // the setpoint: 100 and 50, reported as 0.1 and 0.05 mm.
    EXPECT_EQ(m["tol_plus_mm"].toDouble(), 0.1);
    EXPECT_EQ(m["tol_minus_mm"].toDouble(), 0.05);
    EXPECT_TRUE(m["time"].toString().endsWith("Z"));
    EXPECT_EQ(m["time"].toString().size(), 24); // 2026-12-17T10:15:45.123Z
    const QJsonObject px = Json(values[1].payload);
    EXPECT_EQ(px["seq"].toInteger(), m["seq"].toInteger() + 1);
    EXPECT_EQ(px["value_px"].toInt(), 976);
    EXPECT_EQ(px["master_px"].toInt(), 1024);
    EXPECT_EQ(px["slave_px"].toInt(), 2000);
    EXPECT_TRUE(px["master_mm"].isNull());

    const auto rows = Rows(sub);
    EXPECT_EQ(rows[0]["event"].toString(), "start");
    EXPECT_EQ(rows[1]["event"].toString(), "row");
    EXPECT_EQ(rows[1]["text"].toString(), "1\t1.234\t1.500");
    // The row text is split at its tabs, giving three fields for "1\t1.234\t1.500".
    EXPECT_EQ(rows[1]["fields"].toArray().size(), 3);
    EXPECT_EQ(rows[2]["end_state"].toString(), "stopped");
    EXPECT_EQ(rows[1]["seq"].toInteger(), rows[0]["seq"].toInteger() + 1);
    EXPECT_EQ(rows[2]["seq"].toInteger(), rows[1]["seq"].toInteger() + 1);
    const QJsonObject cal = Json(sub.on("hxms/line1/calibration")[0].payload);
    // The 1 posted with the calibration event is reported as the SLAVE sensor.
    EXPECT_EQ(cal["sensor"].toString(), "SLAVE");
    EXPECT_EQ(cal["result"].toString(), "written");
    EXPECT_EQ(cal["what"].toString(), "linearisation table");
    EXPECT_EQ(cal["file"].toString(), "/home/op/slave.cal");
    ASSERT_TRUE(WaitFor([&] { return sub.count("hxms/line1/parameters") == 1; }, 5));
    const QJsonObject par = Json(sub.on("hxms/line1/parameters")[0].payload);
    // The INI-form parameter text arrives nested as section, then key, then string value.
    EXPECT_EQ(par["parameters"].toObject()["PARA0"].toObject()["Eval-Mode"].toString(), "1");

    // The LinkChanged event must reach the retained state message with the sensor name and
    // firmware it carried.
    ASSERT_TRUE(WaitFor([&] {
        const auto s = sub.on("hxms/line1/state");
        return !s.empty() && Json(s.back().payload)["sensor"].toString() == "HX-MS 2048";
    }, 5));
    EXPECT_EQ(Json(sub.on("hxms/line1/state").back().payload)["firmware"].toString(), "FW 3.18");
    EXPECT_EQ(Json(sub.on("hxms/line1/state").back().payload)["state"].toString(), "online");

    // Retained: a late subscriber gets state and parameters at once.
    {
        // This subscriber connects after everything was published, so receiving state and
        // parameters at once proves they were retained.
        Subscriber late(settings.port, "hxms/#");
        ASSERT_TRUE(late.ready());
        ASSERT_TRUE(WaitFor([&] { return late.count("hxms/line1/state") == 1 &&
                                         late.count("hxms/line1/parameters") == 1; }, 5));
        EXPECT_TRUE(late.on("hxms/line1/state")[0].retain);
    }
    // Everything taken by the broker: nothing left in the queue, all of it counted as sent.
    EXPECT_TRUE(WaitFor([&] { return link.status().queued == 0; }, 5));
    // At least 8 messages went out: 2 values, 3 recording messages, 1 calibration, 1 parameter set
    // and at least 1 state.
    EXPECT_GE(link.status().sent, 8u);
    // A stop publishes state "offline", so the latest state message is the one waited for.
    link.stop();
    ASSERT_TRUE(WaitFor([&] {
        const auto s = sub.on("hxms/line1/state");
        return Json(s.back().payload)["state"].toString() == "offline";
    }, 5));
}

// EXPECT records a parse failure but still returns the empty payload, so the test goes on and
// reports the later mismatches too.
Payload Decode(const std::string &bytes) {
    Payload p;
    EXPECT_TRUE(p.ParseFromString(bytes));
    return p;
}

// Gives -1 when no bdSeq metric exists, so a missing metric never matches the expected 0.
std::int64_t BdSeq(const Payload &p) {
    for (const auto &m : p.metrics())
        if (m.name() == "bdSeq") return static_cast<std::int64_t>(m.long_value());
    return -1;
}

TEST_F(PlantLinkTest, SparkplugBirthDataRebirthAndDeathFollowTheSequenceRules) {
    startBroker();
    settings.format = PlantFormat::Sparkplug;
    Subscriber sub(settings.port, "spBv1.0/#");
    ASSERT_TRUE(sub.ready());
    startLink();
    ASSERT_TRUE(linkConnected());
    const std::string nbirth = "spBv1.0/Plant/NBIRTH/node1";
    const std::string dbirth = "spBv1.0/Plant/DBIRTH/node1/line1";
    const std::string ddata = "spBv1.0/Plant/DDATA/node1/line1";
    // The device birth must be out before any data is fed.
    ASSERT_TRUE(WaitFor([&] { return sub.count(dbirth) == 1; }, 5));
    // With 300 data messages the seq wraps. NBIRTH has 0 and DBIRTH has 1, so data runs from 2 up
    // to 255, then from 0 on, and the last one has (2 + 299) % 256 = 45.
    for (int i = 0; i < 300; ++i)
        FeedSample(Sample(19, 1000 + i));
    ASSERT_TRUE(WaitFor([&] { return sub.count(ddata) == 300; }, 10));

    const Payload nb = Decode(sub.on(nbirth)[0].payload);
    EXPECT_EQ(nb.seq(), 0u);
    EXPECT_EQ(BdSeq(nb), 0);
    bool rebirthMetric = false;
    for (const auto &m : nb.metrics())
        rebirthMetric |= m.name() == "Node Control/Rebirth";
    EXPECT_TRUE(rebirthMetric);
    const Payload db = Decode(sub.on(dbirth)[0].payload);
    EXPECT_EQ(db.seq(), 1u);
    // Each listed device metric must appear in the birth with its alias and a datatype other than
    // 0.
    for (const SparkplugMetricName &n : SparkplugDeviceMetrics()) {
        bool found = false;
        for (const auto &m : db.metrics())
            found |= m.name() == n.name && m.alias() == n.alias && m.datatype() != 0;
        EXPECT_TRUE(found) << n.name;
    }
    // Data by alias, seq counting on from the birth and wrapping after 255.
    std::uint64_t expected = 2;
    int valueSeen = 1000;
    for (const Received &r : sub.on(ddata)) {
        const Payload d = Decode(r.payload);
        EXPECT_EQ(d.seq(), expected);
        expected = (expected + 1) % 256;
        for (const auto &m : d.metrics()) {
            // Data carries metrics by alias only. Alias 1 holds the fed value divided by 1000,
            // counting up from 1000.
            EXPECT_FALSE(m.has_name());
            if (m.alias() == 1) {
                EXPECT_DOUBLE_EQ(m.double_value(), valueSeen / 1000.0);
            }
        }
        ++valueSeen;
    }

    // A rebirth request: a new NBIRTH with the same bdSeq, seq from 0. Other commands and
    // other metrics are ignored.
    sub.publish("spBv1.0/Plant/NCMD/node1", "not a payload");
    // A command with a control metric other than Rebirth. Neither it nor the unparseable payload
    // before it may lead to a birth, so exactly two births are waited for.
    Payload other;
    auto *m = other.add_metrics();
    m->set_name("Node Control/Reboot");
    m->set_boolean_value(true);
    sub.publish("spBv1.0/Plant/NCMD/node1", other.SerializeAsString());
    Payload cmd;
    m = cmd.add_metrics();
    m->set_name("Node Control/Rebirth");
    m->set_datatype(11);
    m->set_boolean_value(true);
    sub.publish("spBv1.0/Plant/NCMD/node1", cmd.SerializeAsString());
    ASSERT_TRUE(WaitFor([&] { return sub.count(nbirth) == 2 && sub.count(dbirth) == 2; }, 5));
    // A rebirth belongs to the same session: seq starts again at 0 while bdSeq stays 0.
    EXPECT_EQ(Decode(sub.on(nbirth)[1].payload).seq(), 0u);
    EXPECT_EQ(BdSeq(Decode(sub.on(nbirth)[1].payload)), 0);

    // The broker goes away and comes back: the new session is born with the next bdSeq.
    broker->stop();
    // The test waits until the link has seen the outage, so the restart gives it a new session and
    // not the old one.
    ASSERT_TRUE(WaitFor([&] { return std::string(link.status().link) != "connected"; }, 10));
    startBroker();
    Subscriber sub2(settings.port, "spBv1.0/#");
    ASSERT_TRUE(sub2.ready());
    // The wait is long because the link reconnects on its own, with no call from the test.
    ASSERT_TRUE(WaitFor([&] { return sub2.count(nbirth) >= 1; }, 40));
    const std::int64_t bd = BdSeq(Decode(sub2.on(nbirth)[0].payload));
    EXPECT_GE(bd, 1);
    // A clean stop sends the death certificate with the bdSeq of the birth.
    link.stop();
    ASSERT_TRUE(WaitFor([&] { return sub2.count("spBv1.0/Plant/NDEATH/node1") >= 1; }, 5));
    const Payload death = Decode(sub2.on("spBv1.0/Plant/NDEATH/node1").back().payload);
    EXPECT_EQ(BdSeq(death), bd);
    EXPECT_FALSE(death.has_seq());
}

// The broker is stopped before any event, so everything posted meets a link that is not connected.
TEST_F(PlantLinkTest, RowsWrittenWhileTheBrokerIsDownArriveInOrderOnceItReturns) {
    startBroker();
    startLink();
    ASSERT_TRUE(linkConnected());
    broker->stop();
    ASSERT_TRUE(WaitFor([&] { return std::string(link.status().link) != "connected"; }, 10));
    PostFeedEvent(FeedEventKind::RecordingStarted, 0, "rec.txt");
    for (int i = 1; i <= 500; ++i) {
        PostFeedEvent(FeedEventKind::RecordingRow, i, "row " + std::to_string(i));
        FeedSample(Sample(19, i)); // live values: dropped and counted
    }
    // Waits until the link has handled every posted event, so the counters read below are final.
    ASSERT_TRUE(link.waitIdle(10));
    // 501 messages are queued: the recording start plus 500 rows. The 500 samples are not queued,
    // only dropped.
    EXPECT_EQ(link.status().queued, 501u);
    EXPECT_GE(link.status().dropped, 500u);
    EXPECT_FALSE(link.status().lastError.empty());

    startBroker();
    Subscriber sub(settings.port, "hxms/line1/recording");
    ASSERT_TRUE(sub.ready());
    ASSERT_TRUE(WaitFor([&] { return link.status().queued == 0; }, 40));
    ASSERT_TRUE(WaitFor([&] { return Rows(sub).size() >= 501; }, 10));
    // In order, once each after dropping repeats by seq.
    std::int64_t lastSeq = 0, row = 0;
    for (const QJsonObject &r : Rows(sub)) {
        const std::int64_t seq = r["seq"].toInteger();
        if (seq <= lastSeq) continue;
        EXPECT_EQ(lastSeq == 0 ? seq : lastSeq + 1, seq);
        lastSeq = seq;
        if (r["event"].toString() == "row") {
            EXPECT_EQ(r["row"].toInteger(), ++row);
        }
    }
    EXPECT_EQ(row, 500);
    // Once the queue is delivered, the error reported during the outage is cleared.
    EXPECT_TRUE(link.status().lastError.empty());
}

TEST_F(PlantLinkTest, QueuedRowsSurviveAStopAndGoOutOnTheNextStart) {
    // The broker is stopped before the link starts, so the link never connects and all 200 rows go
    // into the queue in dir.
    startBroker();
    const int port = settings.port;
    broker->stop();
    startLink();
    for (int i = 1; i <= 200; ++i)
        PostFeedEvent(FeedEventKind::RecordingRow, i, "row " + std::to_string(i));
    ASSERT_TRUE(link.waitIdle(10));
    EXPECT_EQ(link.status().queued, 200u);
    DetachMeasurementConsumer(&link);
    link.stop();

    startBroker();
    ASSERT_EQ(settings.port, port);
    Subscriber sub(port, "hxms/line1/recording");
    ASSERT_TRUE(sub.ready());
    // A fresh link on the same folder reports the 200 queued rows right after start, before
    // anything is delivered, and then sends them in their original order.
    PlantLink again;
    std::string error;
    ASSERT_TRUE(again.start(settings, dir, &error)) << error;
    EXPECT_EQ(again.status().queued, 200u);
    ASSERT_TRUE(WaitFor([&] { return Rows(sub).size() >= 200; }, 20));
    const auto rows = Rows(sub);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(rows[i]["row"].toInteger(), i + 1);
    ASSERT_TRUE(WaitFor([&] { return again.status().queued == 0; }, 5));
    again.stop();
}

} // namespace

namespace {

// Each burst of 50 samples arrives at once, and the bursts are 250 ms apart, more than the 200 ms
// window. So one value per burst gets through, 3 in all, while all 150 rows go out.
TEST_F(PlantLinkTest, MaxRateThinsTheLiveValuesButNotTheRows) {
    startBroker();
    settings.maxRate = 5; // one value per 200 ms
    Subscriber sub(settings.port, "hxms/#");
    ASSERT_TRUE(sub.ready());
    startLink();
    ASSERT_TRUE(linkConnected());
    for (int burst = 0; burst < 3; ++burst) {
        for (int i = 0; i < 50; ++i) {
            FeedSample(Sample(19, i));
            PostFeedEvent(FeedEventKind::RecordingRow, burst * 50 + i + 1, "row");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    ASSERT_TRUE(WaitFor([&] { return Rows(sub).size() == 150; }, 10));

    // The extra wait lets any late value arrive, so that the count of 3 is final.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(sub.count("hxms/line1/measurement"), 3u);
}

} // namespace
