// A real mosquitto broker on 127.0.0.1 on a free port, its configuration in a temporary
// folder, and a libmosquitto subscriber that collects what arrives.
#pragma once

#include <mosquitto.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace planttest {

// Checks the two fixed paths in order and returns the first executable one. An empty result makes
// start() report that mosquitto is missing.
inline std::string MosquittoBinary() {
    for (const char *path : {"/usr/sbin/mosquitto", "/usr/bin/mosquitto"})
        if (access(path, X_OK) == 0) return path;
    return {};
}

// Binds port 0 on the loopback so the kernel assigns a port, reads that port back, and closes the
// socket so the broker can bind it.
inline int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

// True once a TCP connect to the loopback port succeeds; start() polls this to know the broker is
// listening.
inline bool PortAnswers(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

// Truncates and writes the file, then chmods it to mode (0600 by default). The password test
// passes 0644 to make a file others may read.
inline void WriteText(const std::string &path, const std::string &text, mode_t mode = 0600) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    chmod(path.c_str(), mode);
}

// Polls ready every 5 ms. It returns true as soon as ready holds, or false once the deadline has
// passed with ready still false.
inline bool WaitFor(const std::function<bool()> &ready, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The broker. `extra` is added to the listener's configuration (TLS files, a password file).
class Broker {
  public:
    // The port is chosen here, so port() is known before start().
    Broker(const std::string &dir, std::string extra = {}) : dir_(dir), extra_(std::move(extra)) {
        port_ = FreePort();
    }
    ~Broker() { stop(); }

    // Empty on success, otherwise why not.
    std::string start() {
        const std::string binary = MosquittoBinary();
        if (binary.empty())
            return "mosquitto is not installed (Debian package mosquitto; scripts/install-deps.sh)";
        const std::string conf = dir_ + "/mosquitto.conf";
        WriteText(conf, "listener " + std::to_string(port_) + " 127.0.0.1\n" +
                            "persistence false\nlog_dest stderr\nlog_type error\n" +
                            "max_queued_messages 0\n" +
                            // As root, mosquitto would switch to its own user, which cannot
                            // read the test's private folder.
                            (getuid() == 0 ? "user root\n" : "") +
                            (extra_.find("password_file") == std::string::npos
                                 ? "allow_anonymous true\n"
                                 : "allow_anonymous false\n") +
                            extra_);
        // The child replaces itself with mosquitto. If exec fails, it exits with 127, the port
        // never answers, and start() returns "mosquitto did not start" after 10 seconds.
        pid_ = fork();
        if (pid_ == 0) {
            execl(binary.c_str(), binary.c_str(), "-c", conf.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
        if (!WaitFor([this] { return PortAnswers(port_); }, 10)) return "mosquitto did not start";
        return {};
    }
    void stop() {
        // Does nothing unless a broker was started and not yet stopped, so stop() can be followed
        // by the destructor.
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    int port() const { return port_; }

  private:
    std::string dir_;
    std::string extra_;
    int port_ = 0;
    pid_t pid_ = -1;
};

// One message as received: topic, raw payload bytes and the retain flag.
struct Received {
    std::string topic;
    std::string payload;
    bool retain = false;
};

// Subscribes to `pattern` and keeps every message, in arrival order.
class Subscriber {
  public:
    explicit Subscriber(int port, const std::string &pattern = "#", const std::string &user = {},
                        const std::string &password = {}) {
        mosquitto_lib_init();
        // A null client id with clean session true; this is passed as userdata, so the callbacks
        // below can reach the object.
        mosq_ = mosquitto_new(nullptr, true, this);
        if (!user.empty()) mosquitto_username_pw_set(mosq_, user.c_str(), password.c_str());
        pattern_ = pattern;
        // Subscribes after every successful connect (rc 0), reconnects included, with QoS 1.
        mosquitto_connect_callback_set(mosq_, [](mosquitto *m, void *self, int rc) {
            auto *s = static_cast<Subscriber *>(self);
            if (rc == 0) mosquitto_subscribe(m, nullptr, s->pattern_.c_str(), 1);
        });
        // Set on the broker's subscribe acknowledgement; ready() waits for this flag.
        mosquitto_subscribe_callback_set(mosq_, [](mosquitto *, void *self, int, int, const int *) {
            static_cast<Subscriber *>(self)->subscribed_ = true;
        });
        // Runs on libmosquitto's network thread, so messages_ is only touched under mutex_.
        mosquitto_message_callback_set(mosq_, [](mosquitto *, void *self, const mosquitto_message *m) {
            auto *s = static_cast<Subscriber *>(self);
            std::lock_guard<std::mutex> lock(s->mutex_);
            s->messages_.push_back({m->topic, std::string(static_cast<const char *>(m->payload),
                                                          static_cast<size_t>(m->payloadlen)),
                                    m->retain});
        });
        // A reconnect is tried one second after each loss.
        mosquitto_reconnect_delay_set(mosq_, 1, 1, false);
        // Connects asynchronously with a 30 s keepalive and starts the network thread; a failed
        // connect shows only as ready() timing out.
        mosquitto_connect_async(mosq_, "127.0.0.1", port, 30);
        mosquitto_loop_start(mosq_);
    }
    // Disconnects, then stops the network thread (forced) before destroying the client the
    // callbacks use.
    ~Subscriber() {
        mosquitto_disconnect(mosq_);
        mosquitto_loop_stop(mosq_, true);
        mosquitto_destroy(mosq_);
    }
    bool ready(double seconds = 10) {
        return WaitFor([this] { return subscribed_.load(); }, seconds);
    }
    // Returns a copy taken under the lock, so callers can read it while messages keep arriving.
    std::vector<Received> messages() {
        std::lock_guard<std::mutex> lock(mutex_);
        return messages_;
    }
    // Matches the topic exactly; wildcards in topic are not expanded.
    std::vector<Received> on(const std::string &topic) {
        std::vector<Received> out;
        for (const Received &r : messages())
            if (r.topic == topic) out.push_back(r);
        return out;
    }
    std::size_t count(const std::string &topic) { return on(topic).size(); }
    // Publishes (for commands sent to the station).
    void publish(const std::string &topic, const std::string &payload) {
        // Publishes with QoS 1 and no retain flag.
        mosquitto_publish(mosq_, nullptr, topic.c_str(), static_cast<int>(payload.size()),
                          payload.data(), 1, false);
    }

  private:
    mosquitto *mosq_ = nullptr;
    std::string pattern_;
    std::atomic<bool> subscribed_{false};
    std::mutex mutex_;
    std::vector<Received> messages_;
};

} // namespace planttest
