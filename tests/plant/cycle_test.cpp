// The program against the simulated sensor, publishing to a real broker: every answer of RUN
// arrives once as JSON and as Sparkplug B data, the connect publishes the sensor and its
// parameter set, and the PLANT popup shows and stores the settings.
#include "broker.h"
#include "cyclefixture.h"

#include "feed.h"
#include "inifile.h"
#include "measurement.h"
#include "plant.h"
#include "sparkplug_b.pb.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace acqtest;
using namespace planttest;

namespace {

struct Counter : MeasurementConsumer {
    std::size_t samples = 0;
    void OnSample(const MeasurementSample &) override { ++samples; }
};

QJsonObject Json(const std::string &payload) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(payload)).object();
}

class PlantCycleTest : public CycleTest {
  protected:
    void SetUp() override {
        CycleTest::SetUp();
        broker = std::make_unique<Broker>(home);
        const std::string problem = broker->start();
        ASSERT_TRUE(problem.empty()) << problem;
        sub = std::make_unique<Subscriber>(broker->port());
        ASSERT_TRUE(sub->ready());
    }
    void TearDown() override {
        DetachMeasurementConsumer(&counter);
        CycleTest::TearDown(); // the shutdown stops the link
        sub.reset();
        broker.reset();
    }
    std::string plantSection(const char *format) const {
        return "[PLANT]\r\nEnabled = 1\r\nBroker = 127.0.0.1\r\nPort = " +
               std::to_string(broker->port()) + "\r\nStation = line1\r\nFormat = " + format +
               "\r\nSparkplug group = Plant\r\nSparkplug node = node1\r\nClient id = hx-cycle-" +
               std::to_string(getpid()) + "\r\n\r\n";
    }
    Counter counter;
    std::unique_ptr<Broker> broker;
    std::unique_ptr<Subscriber> sub;
};

TEST_F(PlantCycleTest, EveryAnswerOfRunArrivesOnceAsJsonAndAsSparkplugData) {
    writeSettings(plantSection("BOTH"));
    startWithSensor();
    ASSERT_TRUE(WaitFor([] { return std::string(PlantLinkStatus().link) == "connected"; }, 10))
        << PlantLinkStatus().lastError;
    AttachMeasurementConsumer(&counter);
    whenRequests(1 + 40, [&] { click(MainPanel, PANEL_BTNStop); });
    runCycle(MainPanel, PANEL_BTNRun);
    ASSERT_GE(counter.samples, 30u);

    const std::string ddata = "spBv1.0/Plant/DDATA/node1/line1";
    ASSERT_TRUE(WaitFor([&] { return sub->count("hxms/line1/measurement") >= counter.samples &&
                                     sub->count(ddata) >= counter.samples; }, 10));
    Pump(0.2);
    EXPECT_EQ(sub->count("hxms/line1/measurement"), counter.samples);
    EXPECT_EQ(sub->count(ddata), counter.samples);
    // Consecutive feed numbers, values as the panel showed them last.
    const auto values = sub->on("hxms/line1/measurement");
    for (std::size_t i = 1; i < values.size(); ++i)
        EXPECT_EQ(Json(values[i].payload)["seq"].toInteger(),
                  Json(values[i - 1].payload)["seq"].toInteger() + 1);
    const QJsonObject last = Json(values.back().payload);
    EXPECT_DOUBLE_EQ(last["value_mm"].toDouble(), MeasurementRecord.VAL / 1000.0);
    EXPECT_EQ(last["source"].toString(), "run");

    // The connect told the plant who is on the line and with which parameters.
    const auto state = sub->on("hxms/line1/state");
    ASSERT_FALSE(state.empty());
    const QJsonObject s = Json(state.back().payload);
    EXPECT_EQ(s["link"].toString(), "connected");
    EXPECT_FALSE(s["sensor"].toString().isEmpty());
    EXPECT_EQ(s["front_end"].toString(), "main");
    ASSERT_TRUE(WaitFor([&] { return sub->count("hxms/line1/parameters") >= 1; }, 5));
    const QJsonObject p = Json(sub->on("hxms/line1/parameters").back().payload);
    EXPECT_EQ(p["after"].toString(), "CONNECT");
    EXPECT_FALSE(p["parameters"].toObject().isEmpty());
    ASSERT_GE(sub->count("spBv1.0/Plant/DBIRTH/node1/line1"), 1u);
}

TEST_F(PlantCycleTest, PopupShowsTheLinkAndStoresTheSettingsWithoutAPassword) {
    writeSettings(plantSection("JSON"));
    startWithSensor();
    click(MainPanel, PANEL_BTNPlant);
    ASSERT_TRUE(WaitFor([] { return std::string(PlantLinkStatus().link) == "connected"; }, 10));
    Pump(0.7); // one tick of the popup's clock
    EXPECT_EQ(PanelInt(PlantPanel, ATTR_PANEL_VISIBLE), 1);
    EXPECT_EQ(CtrlText(PlantPanel, PLANTPANEL_TEXTPlantLink), "connected");
    EXPECT_EQ(CtrlText(PlantPanel, PLANTPANEL_TBOXPlantStation), "line1");

    // A station name that would change the topic is refused and nothing changes.
    SetCtrlVal(PlantPanel, PLANTPANEL_TBOXPlantStation, "line/2");
    click(PlantPanel, PLANTPANEL_BTNPlantApply);
    Pump(0.1);
    EXPECT_NE(CtrlText(PlantPanel, PLANTPANEL_TEXTPlantError).find("station"), std::string::npos);
    EXPECT_EQ(PlantLinkSettings().station, "line1");

    // A password file others may read: the link stays off and says why, in the popup and on
    // the status line.
    const std::string pw = home + "/pw";
    WriteText(pw, "topsecret\n", 0644);
    SetCtrlVal(PlantPanel, PLANTPANEL_TBOXPlantStation, "line2");
    SetCtrlVal(PlantPanel, PLANTPANEL_TBOXPlantUser, "op");
    SetCtrlVal(PlantPanel, PLANTPANEL_TBOXPlantPasswordFile, pw.c_str());
    click(PlantPanel, PLANTPANEL_BTNPlantApply);
    Pump(0.7);
    EXPECT_EQ(CtrlText(PlantPanel, PLANTPANEL_TEXTPlantLink), "off");
    EXPECT_NE(CtrlText(PlantPanel, PLANTPANEL_TEXTPlantError).find("group or others"),
              std::string::npos);
    EXPECT_NE(CtrlText(MainPanel, PANEL_TEXTStatus).find("Plant link"), std::string::npos);

    std::string text;
    ASSERT_EQ(ReadWholeFile(settingsPath, &text), 0);
    IniText ini;
    ini.parse(text);
    std::string value;
    EXPECT_TRUE(ini.getString("PLANT", "Station", &value));
    EXPECT_EQ(value, "line2");
    EXPECT_TRUE(ini.getString("PLANT", "Password file", &value));
    EXPECT_EQ(value, pw);
    EXPECT_EQ(text.find("topsecret"), std::string::npos);
    EXPECT_TRUE(ini.getString("CONNECTION", "COM Port", &value)); // the rest of the file kept
}

} // namespace
