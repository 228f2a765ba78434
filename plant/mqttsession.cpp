// One libmosquitto client: connect, callbacks, publish, and texts for what went wrong.
#include "mqttsession.h"

#include "utility.h"

#include <mosquitto.h>

#include <cerrno>
#include <cstring>

namespace {

// Passed to mosquitto_connect_async as the keep-alive interval of every connection.
constexpr int KeepAlive = 10;       // s; a broker silent for 1.5 times this is dropped
// RetryFirst and RetryCap go to mosquitto_reconnect_delay_set with exponential back-off on, so the
// pause between attempts grows from RetryFirst and stops growing at RetryCap.
constexpr unsigned RetryFirst = 1;  // s, first reconnect delay
constexpr unsigned RetryCap = 10;   // s, longest reconnect delay: a returned broker is
                                    // found within this

struct LibraryInit {
    // Constructed as a function-local static in MqttSession's constructor, so mosquitto_lib_init
    // runs once, when the first session is made, even if sessions are made on several threads.
    LibraryInit() { mosquitto_lib_init(); }
};

// MOSQ_ERR_ERRNO reads errno at the moment of the call, so this must run before anything else can
// change errno; codes without their own text fall back to mosquitto_strerror.
std::string errorText(int rc) {
    switch (rc) {
    case MOSQ_ERR_EAI:
        return "broker host not found";
    case MOSQ_ERR_ERRNO:
        return std::strerror(errno);
    case MOSQ_ERR_TLS:
        return "TLS failed (broker certificate not trusted, or wrong CA file?)";
    case MOSQ_ERR_KEEPALIVE:
        return "the broker did not answer in time";
    case MOSQ_ERR_CONN_LOST:
        return "the broker dropped the connection";
    default:
        return mosquitto_strerror(rc);
    }
}

// The characters are overwritten before clear(), because clear() alone leaves them in the string's
// buffer.
void wipe(std::string &secret) {
    std::fill(secret.begin(), secret.end(), '\0');
    secret.clear();
}

} // namespace

// Off, and any value outside the enum, reach the final return and give "off".
const char *LinkName(MqttSession::Link link) {
    switch (link) {
    case MqttSession::Link::Connecting:
        return "connecting";
    case MqttSession::Link::Connected:
        return "connected";
    case MqttSession::Link::Reconnecting:
        return "reconnecting";
    case MqttSession::Link::Off:
        break;
    }
    return "off";
}

MqttSession::MqttSession() {
    static LibraryInit init;
}

MqttSession::~MqttSession() {
    stop();
}

// Stamps the time that sinceChange measures from, then notifies; it runs on the network thread
// from the callbacks and on the caller's thread from start.
void MqttSession::setLink(Link link) {
    link_ = link;
    changed_ = Timer();
    if (onChange) onChange();
}

double MqttSession::sinceChange() const {
    return Timer() - changed_.load();
}

std::string MqttSession::lastError() const {
    std::lock_guard<std::mutex> lock(errorMutex_);
    return error_;
}

void MqttSession::setError(const std::string &text) {
    std::lock_guard<std::mutex> lock(errorMutex_);
    error_ = text;
}

// The config is taken by value so that its password copy can be wiped here; stop() first destroys
// any earlier client, so a second start replaces the session; `this` is the user data that the
// static callbacks cast back.
bool MqttSession::start(SessionConfig c, std::string *error) {
    stop();
    mosq_ = mosquitto_new(c.clientId.c_str(), true, this);
    if (!mosq_) {
        *error = "cannot make an MQTT client";
        wipe(c.password);
        return false;
    }
    subscription_ = c.subscription;
    mosquitto_connect_callback_set(mosq_, connectCallback);
    mosquitto_disconnect_callback_set(mosq_, disconnectCallback);
    mosquitto_publish_callback_set(mosq_, publishCallback);
    mosquitto_message_callback_set(mosq_, messageCallback);
    mosquitto_log_callback_set(mosq_, logCallback);
    mosquitto_reconnect_delay_set(mosq_, RetryFirst, RetryCap, true);
    mosquitto_max_inflight_messages_set(mosq_, 0); // the link keeps its own window
    int rc = MOSQ_ERR_SUCCESS;
    // A login is set only when a user is given; an empty password is passed as null.
    if (!c.user.empty()) rc = mosquitto_username_pw_set(mosq_, c.user.c_str(),
                                                        c.password.empty() ? nullptr : c.password.c_str());
    // Wiped whatever rc is, since the library has taken its copy or failed.
    wipe(c.password);
    if (rc == MOSQ_ERR_SUCCESS && c.tls) {
        // The CA file is required; a client certificate and key are optional and go as null when
        // empty.
        rc = mosquitto_tls_set(mosq_, c.caFile.c_str(), nullptr,
                               c.certFile.empty() ? nullptr : c.certFile.c_str(),
                               c.keyFile.empty() ? nullptr : c.keyFile.c_str(), nullptr);
        if (rc != MOSQ_ERR_SUCCESS) {
            *error = "TLS files not usable (CA file, client certificate or key): " + errorText(rc);
            stop();
            return false;
        }
        // Verify the broker's certificate and its name.
        mosquitto_tls_opts_set(mosq_, 1, nullptr, nullptr);
        mosquitto_tls_insecure_set(mosq_, false);
    }
    // Each step runs only while rc is still success, so the first failing step is the one reported
    // below.
    if (rc == MOSQ_ERR_SUCCESS && !c.willTopic.empty())
        rc = mosquitto_will_set(mosq_, c.willTopic.c_str(), static_cast<int>(c.willPayload.size()),
                                c.willPayload.data(), c.willQos, c.willRetain);
    if (rc != MOSQ_ERR_SUCCESS) {
        *error = errorText(rc);
        stop();
        return false;
    }
    setLink(Link::Connecting);
    // A failed first connect is not fatal: its text is stored for lastError and start still
    // returns true.
    rc = mosquitto_connect_async(mosq_, c.host.c_str(), c.port, KeepAlive);
    if (rc != MOSQ_ERR_SUCCESS) setError(c.host + ":" + std::to_string(c.port) + ": " + errorText(rc));
    // The loop retries a failed first attempt as it retries a lost connection.
    if (mosquitto_loop_start(mosq_) != MOSQ_ERR_SUCCESS) {
        *error = "cannot start the MQTT network thread";
        stop();
        return false;
    }
    // Tells stop whether the network thread must be stopped.
    looping_ = true;
    return true;
}

void MqttSession::stop(const std::string &topic, const std::string &payload, bool retain) {
    if (!mosq_) return;
    // The final message goes out only on a live connection with a topic, at QoS 1.
    if (connected() && !topic.empty()) {
        int mid = 0;
        mosquitto_publish(mosq_, &mid, topic.c_str(), static_cast<int>(payload.size()),
                          payload.data(), 1, retain);
    }
    mosquitto_disconnect(mosq_);
    if (looping_) mosquitto_loop_stop(mosq_, true);
    looping_ = false;
    mosquitto_destroy(mosq_);
    mosq_ = nullptr;
    // Set directly, not through setLink, so stop itself does not call onChange.
    link_ = Link::Off;
}

int MqttSession::publish(const std::string &topic, const std::string &payload, int qos,
                         bool retain, int *mid) {
    // Without a client the answer is MOSQ_ERR_NO_CONN; otherwise it is the library's own return
    // code.
    if (!mosq_) return MOSQ_ERR_NO_CONN;
    return mosquitto_publish(mosq_, mid, topic.c_str(), static_cast<int>(payload.size()),
                             payload.data(), qos, retain);
}

void MqttSession::setWill(const std::string &topic, const std::string &payload, int qos,
                          bool retain) {
    // The library's return code is ignored, and the call does nothing without a client.
    if (mosq_)
        mosquitto_will_set(mosq_, topic.c_str(), static_cast<int>(payload.size()), payload.data(),
                           qos, retain);
}

void MqttSession::connectCallback(struct mosquitto *mosq, void *user, int rc) {
    auto *self = static_cast<MqttSession *>(user);
    if (rc != 0) {
        // CONNACK codes 4 and 5 are the MQTT refusals for bad credentials and for not authorised.
        const bool login = rc == 4 || rc == 5;
        self->setError(std::string(login ? "broker refused the login: "
                                         : "broker refused the connection: ") +
                       mosquitto_connack_string(rc));
        // The link state is left as it was.
        return; // the library disconnects and tries again later
    }
    if (!self->subscription_.empty())
        mosquitto_subscribe(mosq, nullptr, self->subscription_.c_str(), 0);
    self->setError({});
    self->setLink(Link::Connected);
}

void MqttSession::disconnectCallback(struct mosquitto *, void *user, int rc) {
    auto *self = static_cast<MqttSession *>(user);
    // An error already stored, from the CONNACK or the log, is kept because it is more specific;
    // rc 0 is a requested disconnect and leads to Off, any other value leads to Reconnecting.
    if (rc != 0 && self->lastError().empty()) self->setError("connection lost: " + errorText(rc));
    if (self->onLost) self->onLost();
    self->setLink(rc == 0 ? Link::Off : Link::Reconnecting);
}

// The library reports failures inside its own reconnect attempts (a TLS handshake refused,
// for one) only through its log; the last of them is what the operator needs to see.
void MqttSession::logCallback(struct mosquitto *, void *user, int level, const char *text) {
    if (!(level & MOSQ_LOG_ERR) || !text) return;
    auto *self = static_cast<MqttSession *>(user);
    std::string message = text;
    if (message.find("OpenSSL") != std::string::npos) {
        const std::size_t reason = message.rfind(':');
        // Only the text after the last colon is kept as the reason: "...:certificate verify
        // failed" becomes "TLS failed: certificate verify failed" and then gets the hint below.
        message = "TLS failed: " + (reason == std::string::npos ? message : message.substr(reason + 1));
        if (message.find("certificate verify failed") != std::string::npos)
            message += " (broker certificate not trusted by the CA file, or wrong host name)";
    }
    self->setError(message);
}

void MqttSession::publishCallback(struct mosquitto *, void *user, int mid) {
    auto *self = static_cast<MqttSession *>(user);
    // The mid is the one that publish handed out through *mid.
    if (self->onPublished) self->onPublished(mid);
}

void MqttSession::messageCallback(struct mosquitto *, void *user, const struct mosquitto_message *m) {
    auto *self = static_cast<MqttSession *>(user);
    if (!self->onMessage || !m->topic) return;
    // The copy uses payloadlen, so a payload with zero bytes arrives whole; nothing is delivered
    // without a handler or a topic.
    self->onMessage(m->topic, std::string(static_cast<const char *>(m->payload),
                                          static_cast<std::size_t>(m->payloadlen)));
}
