// One connection to the broker through libmosquitto, its network loop on its own thread.
//
// The callbacks run on that thread; they only set flags and wake the plant link's worker.
// Reconnects after a loss with a capped back-off.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct mosquitto;

struct SessionConfig {
    std::string host;
    int port = 1883;
    std::string clientId;
    std::string user;
    std::string password; // cleared once handed to the library
    bool tls = false;
    std::string caFile;
    std::string certFile;
    std::string keyFile;
    std::string willTopic;
    std::string willPayload;
    int willQos = 1;
    bool willRetain = false;
    std::string subscription; // the one topic subscribed to, if any
};

class MqttSession {
  public:
    enum class Link { Off, Connecting, Connected, Reconnecting };

    MqttSession();
    ~MqttSession();
    MqttSession(const MqttSession &) = delete;
    MqttSession &operator=(const MqttSession &) = delete;

    // Called on the network thread.
    std::function<void()> onChange;                                     // link state changed
    std::function<void(int mid)> onPublished;                           // a QoS 1 message arrived
    std::function<void(const std::string &, const std::string &)> onMessage;
    // Called on the network thread just before every reconnect attempt may use the will:
    // a new will for the next connection.
    std::function<void()> onLost;

    // Starts connecting; false and *error when the connection cannot even be tried (bad TLS
    // files, host not found).
    bool start(SessionConfig config, std::string *error);
    // A final message (may be empty), then disconnect and stop the thread.
    void stop(const std::string &topic = {}, const std::string &payload = {}, bool retain = false);

    // 0 on success; *mid numbers the message for onPublished.
    int publish(const std::string &topic, const std::string &payload, int qos, bool retain,
                int *mid = nullptr);
    void setWill(const std::string &topic, const std::string &payload, int qos, bool retain);

    Link link() const { return link_.load(); }
    bool connected() const { return link_.load() == Link::Connected; }
    std::string lastError() const;
    void setError(const std::string &text);
    double sinceChange() const; // s since the link last changed

  private:
    static void connectCallback(struct mosquitto *, void *, int rc);
    static void disconnectCallback(struct mosquitto *, void *, int rc);
    static void logCallback(struct mosquitto *, void *, int level, const char *text);
    static void publishCallback(struct mosquitto *, void *, int mid);
    static void messageCallback(struct mosquitto *, void *, const struct mosquitto_message *);
    void setLink(Link link);

    struct mosquitto *mosq_ = nullptr;
    bool looping_ = false;
    std::atomic<Link> link_{Link::Off};
    std::atomic<double> changed_{0};
    std::string subscription_;
    mutable std::mutex errorMutex_;
    std::string error_;
};

const char *LinkName(MqttSession::Link link); // "off", "connecting", "connected", "reconnecting"
