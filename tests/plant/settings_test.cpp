// The [PLANT] settings: every key read back as written, names that would change a topic
// refused, and a password file others may read refused.
#include "inifile.h"
#include "plantsettings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

namespace {

// Every field is set away from its default, so a key that was not written or not read back shows
// up as a mismatch.
TEST(PlantSettings, EveryKeyRoundTripsThroughTheFileAndNoPasswordIsWritten) {
    PlantSettings s;
    s.enabled = true;
    s.broker = "broker.plant";
    s.port = 8883;
    s.tls = true;
    s.caFile = "/etc/ca.pem";
    s.clientCertificate = "/etc/c.pem";
    s.clientKey = "/etc/k.pem";
    s.user = "line7";
    s.passwordFile = "/etc/hxms/secret";
    s.clientId = "hx-7";
    s.station = "line7";
    s.format = PlantFormat::Both;
    s.sparkplugGroup = "Plant";
    s.sparkplugNode = "L7";
    s.maxRate = 25;
    s.queueMb = 16;
    IniText ini;
    PutPlantSettings(ini, s);
    const std::string text = ini.serialize();
    for (const char *key : {"Enabled", "Broker", "Port", "TLS", "CA file", "Client certificate",
                            "Client key", "User", "Password file", "Client id", "Station",
                            "Format", "Sparkplug group", "Sparkplug node", "Max rate", "Queue MB"})
        EXPECT_NE(text.find(std::string(key) + " = "), std::string::npos) << key;
    // Only the path of the password file is stored, never a password.
    EXPECT_EQ(text.find("Password ="), std::string::npos);

    IniText back;
    back.parse(text);
    PlantSettings r;
    ReadPlantSettings(back, &r);
    EXPECT_TRUE(r.enabled);
    EXPECT_EQ(r.broker, s.broker);
    EXPECT_EQ(r.port, 8883);
    EXPECT_TRUE(r.tls);
    EXPECT_EQ(r.caFile, s.caFile);
    EXPECT_EQ(r.clientCertificate, s.clientCertificate);
    EXPECT_EQ(r.clientKey, s.clientKey);
    EXPECT_EQ(r.user, s.user);
    EXPECT_EQ(r.passwordFile, s.passwordFile);
    EXPECT_EQ(r.clientId, s.clientId);
    EXPECT_EQ(r.station, s.station);
    EXPECT_EQ(r.format, PlantFormat::Both);
    EXPECT_EQ(r.sparkplugGroup, "Plant");
    EXPECT_EQ(r.sparkplugNode, "L7");
    EXPECT_EQ(r.maxRate, 25);
    EXPECT_EQ(r.queueMb, 16);
}

// Each value is out of range: port 70000 is above 65535, Enabled 2 is neither 0 nor 1, XML is not
// a format, Queue MB is 0 and Max rate is negative. Each falls back to its default, which for
// Queue MB is 64 and for Max rate is 0.
TEST(PlantSettings, OutOfRangeValuesKeepTheDefaults) {
    IniText ini;
    ini.parse("[PLANT]\r\nPort = 70000\r\nEnabled = 2\r\nFormat = XML\r\nQueue MB = 0\r\n"
              "Max rate = -1\r\n\r\n");
    PlantSettings r;
    ReadPlantSettings(ini, &r);
    const PlantSettings d;
    EXPECT_EQ(r.port, d.port);
    EXPECT_EQ(r.enabled, d.enabled);
    EXPECT_EQ(r.format, d.format);
    EXPECT_EQ(r.queueMb, 64);
    EXPECT_EQ(r.maxRate, 0);
}

// Spaces and hyphens are allowed. An empty name, the MQTT separator and wildcards "/", "+" and
// "#", a tab and a newline are refused. Each name is checked directly, as a station, and as the
// Sparkplug group with the Sparkplug format.
TEST(PlantSettings, NamesThatWouldChangeATopicAreRefused) {
    struct Case {
        const char *name;
        bool ok;
    } cases[] = {{"line1", true}, {"Halle 3 Linie-2", true}, {"", false}, {"a/b", false},
                 {"a+b", false},  {"#", false},              {"a\tb", false}, {"a\nb", false}};
    for (const Case &c : cases) {
        EXPECT_EQ(IsTopicName(c.name), c.ok) << c.name;
        PlantSettings s;
        s.station = c.name;
        EXPECT_EQ(CheckPlantSettings(s).empty(), c.ok) << c.name;
        PlantSettings g;
        g.format = PlantFormat::Sparkplug;
        g.sparkplugGroup = c.name;
        EXPECT_EQ(CheckPlantSettings(g).empty(), c.ok) << c.name;
    }
}

TEST(PlantSettings, PasswordFileReadableByOthersIsRefused) {
    char tmpl[] = "/tmp/hx-plant-pw-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::string path = dir + "/secret";
    std::ofstream(path) << "s3cret\nsecond line\n";
    std::string password, error;
    // Each mode lets the group, others, or both read the file, and each is refused. The error must
    // never quote the file's content.
    for (mode_t mode : {0644, 0640, 0604}) {
        chmod(path.c_str(), mode);
        EXPECT_FALSE(ReadPasswordFile(path, &password, &error)) << std::oct << mode;
        EXPECT_NE(error.find("group or others"), std::string::npos);
        EXPECT_EQ(error.find("s3cret"), std::string::npos);
    }
    // With mode 0600 the file is accepted and only its first line is returned. A folder or a
    // missing path is refused.
    chmod(path.c_str(), 0600);
    EXPECT_TRUE(ReadPasswordFile(path, &password, &error));
    EXPECT_EQ(password, "s3cret");
    EXPECT_FALSE(ReadPasswordFile(dir, &password, &error)); // a folder
    EXPECT_FALSE(ReadPasswordFile(dir + "/missing", &password, &error));
    std::system(("rm -rf " + dir).c_str());
}

} // namespace
