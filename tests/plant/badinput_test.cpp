// A broker that cannot be used: refused login, wrong CA, a host that does not resolve, a port
// that drops the connection, a peer that accepts and never answers. Each one is named in the
// status, the feed is taken at once, and what must not be lost waits in the queue.
#include "broker.h"

#include "feed.h"
#include "plantlink.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace planttest;

namespace {

// A TCP peer on the loopback that either closes each connection at once or holds it without
// ever answering.
class BadPeer {
  public:
    explicit BadPeer(bool drop) : drop_(drop) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr *>(&a), &len);
        port_ = ntohs(a.sin_port);
        listen(fd_, 16);
        thread_ = std::thread([this] {
            for (;;) {
                const int c = accept(fd_, nullptr, nullptr);
                if (c < 0) return;
                if (drop_)
                    close(c);
                else
                    held_.push_back(c);
            }
        });
    }
    ~BadPeer() {
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        thread_.join();
        for (int c : held_)
            close(c);
    }
    int port() const { return port_; }

  private:
    bool drop_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::vector<int> held_;
};

std::string Shell(const std::string &cmd) {
    return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0 ? "" : "failed: " + cmd;
}

class BadInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/hx-plant-bad-XXXXXX";
        dir = mkdtemp(tmpl);
        settings.enabled = true;
        settings.broker = "127.0.0.1";
        settings.station = "line1";
        settings.clientId = "hx-bad-" + std::to_string(getpid());
    }
    void TearDown() override {
        DetachMeasurementConsumer(&link);
        link.stop();
        broker.reset();
        std::system(("rm -rf " + dir).c_str());
    }

    // Starts the link, feeds values and rows, and returns the error text it shows once it
    // has one. The rows must all be waiting in the queue.
    std::string errorAfterFeeding(double seconds = 20) {
        std::string error;
        EXPECT_TRUE(link.start(settings, dir, &error)) << error;
        AttachMeasurementConsumer(&link);
        for (int i = 1; i <= 100; ++i) {
            MeasurementSample s;
            s.responseCode = 19;
            FeedSample(s);
            PostFeedEvent(FeedEventKind::RecordingRow, i, "row");
        }
        EXPECT_TRUE(link.waitIdle(5));
        WaitFor([&] { return !link.status().lastError.empty(); }, seconds);
        const PlantStatus st = link.status();
        EXPECT_STRNE(st.link, "connected");
        EXPECT_EQ(st.queued, 100u);
        EXPECT_GE(st.dropped, 100u);
        return st.lastError;
    }

    // A test CA, a broker certificate for 127.0.0.1 signed by it, and a second CA that
    // signed nothing.
    void makeCertificates() {
        const std::string d = dir + "/";
        const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes ";
        for (const std::string &cmd : {
                 "openssl req -x509" + ec + "-keyout " + d + "ca.key -out " + d +
                     "ca.pem -days 2 -subj /CN=hx-test-ca",
                 "openssl req -x509" + ec + "-keyout " + d + "other.key -out " + d +
                     "other.pem -days 2 -subj /CN=hx-other-ca",
                 "openssl req" + ec + "-keyout " + d + "server.key -out " + d +
                     "server.csr -subj /CN=127.0.0.1",
             })
            ASSERT_EQ(Shell(cmd), "");
        WriteText(d + "ext.cnf", "subjectAltName=IP:127.0.0.1\n");
        ASSERT_EQ(Shell("openssl x509 -req -in " + d + "server.csr -CA " + d + "ca.pem -CAkey " + d +
                      "ca.key -CAcreateserial -out " + d + "server.pem -days 2 -extfile " + d +
                      "ext.cnf"),
                  "");
    }

    std::string dir;
    PlantSettings settings;
    PlantLink link;
    std::unique_ptr<Broker> broker;
};

TEST_F(BadInputTest, RefusedLoginIsNamedAndTheRightPasswordGetsIn) {
    const std::string passwd = dir + "/passwd";
    ASSERT_EQ(Shell("mosquitto_passwd -b -c " + passwd + " station s3cret"), "");
    broker = std::make_unique<Broker>(dir, "password_file " + passwd + "\n");
    ASSERT_EQ(broker->start(), "");
    settings.port = broker->port();
    settings.user = "station";
    settings.passwordFile = dir + "/pw";
    WriteText(settings.passwordFile, "wrong\n", 0600);
    const std::string error = errorAfterFeeding();
    EXPECT_NE(error.find("refused the login"), std::string::npos) << error;
    EXPECT_EQ(error.find("wrong"), std::string::npos);
    link.stop();

    // A password file others may read is refused before anything is sent.
    WriteText(settings.passwordFile, "s3cret\n", 0644);
    std::string refused;
    EXPECT_FALSE(link.start(settings, dir, &refused));
    EXPECT_NE(refused.find("group or others"), std::string::npos) << refused;
    EXPECT_EQ(refused.find("s3cret"), std::string::npos);

    chmod(settings.passwordFile.c_str(), 0600);
    Subscriber sub(settings.port, "hxms/#", "station", "s3cret");
    ASSERT_TRUE(sub.ready());
    std::string none;
    ASSERT_TRUE(link.start(settings, dir, &none)) << none;
    // The rows kept from the refused session go out now.
    ASSERT_TRUE(WaitFor([&] { return sub.count("hxms/line1/recording") >= 100; }, 20));
    EXPECT_TRUE(WaitFor([&] { return link.status().queued == 0; }, 5));
    EXPECT_TRUE(link.status().lastError.empty());
}

TEST_F(BadInputTest, TlsVerifiesTheBrokerAgainstTheGivenCa) {
    makeCertificates();
    const std::string d = dir + "/";
    broker = std::make_unique<Broker>(dir, "cafile " + d + "ca.pem\ncertfile " + d +
                                               "server.pem\nkeyfile " + d + "server.key\n");
    ASSERT_EQ(broker->start(), "");
    settings.port = broker->port();
    settings.tls = true;
    settings.caFile = d + "other.pem";
    const std::string error = errorAfterFeeding();
    EXPECT_NE(error.find("TLS"), std::string::npos) << error;
    link.stop();

    settings.caFile = d + "ca.pem";
    std::string none;
    ASSERT_TRUE(link.start(settings, dir, &none)) << none;
    EXPECT_TRUE(WaitFor([&] { return std::string(link.status().link) == "connected"; }, 20))
        << link.status().lastError;
    EXPECT_TRUE(WaitFor([&] { return link.status().queued == 0; }, 10));
}

TEST_F(BadInputTest, UnresolvableHostIsNamed) {
    settings.broker = "no-such-host.invalid";
    const std::string error = errorAfterFeeding();
    EXPECT_NE(error.find("not found"), std::string::npos) << error;
}

TEST_F(BadInputTest, PortThatDropsTheConnectionIsNamed) {
    BadPeer peer(true);
    settings.port = peer.port();
    const std::string error = errorAfterFeeding();
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find("no answer"), std::string::npos) << error;
}

TEST_F(BadInputTest, PeerThatNeverAnswersIsNamed) {
    BadPeer peer(false);
    settings.port = peer.port();
    const std::string error = errorAfterFeeding();
    EXPECT_TRUE(error.find("no answer") != std::string::npos ||
                error.find("did not answer") != std::string::npos)
        << error;
}

} // namespace
