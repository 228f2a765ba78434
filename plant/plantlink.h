// The plant link: a consumer of the measurement feed that publishes to an MQTT broker.
//
// On the cycle's thread it only copies a sample or an event into a bounded queue in memory
// and returns; a worker thread encodes, keeps what must not be lost in the on-disk queue and
// hands messages to the network sessions, whose own threads talk to the broker.
#pragma once

#include "feed.h"
#include "plantsettings.h"

#include <cstdint>
#include <memory>
#include <string>

struct PlantStatus {
    const char *link = "off";  // "off", "connecting", "connected", "reconnecting"
    std::uint64_t sent = 0;    // messages handed to the broker
    std::uint64_t queued = 0;  // messages in the on-disk queue not yet taken by the broker
    std::uint64_t dropped = 0; // live values dropped (offline or too many), and queue full
    std::string lastError;     // empty when all is well
};

class PlantLink : public MeasurementConsumer {
  public:
    PlantLink();
    ~PlantLink() override;
    PlantLink(const PlantLink &) = delete;
    PlantLink &operator=(const PlantLink &) = delete;

    // Starts publishing with these settings; the on-disk queue lives in `queueDir`. False and
    // *error when the settings are refused (the link stays off and says why in its status).
    bool start(const PlantSettings &settings, const std::string &queueDir, std::string *error);
    // Publishes what is queued in memory, says goodbye and stops. Queued rows stay on disk.
    void stop();
    bool running() const;

    void OnSample(const MeasurementSample &sample) override;
    void OnEvent(const FeedEvent &event) override;

    PlantStatus status() const;

    // Waits until everything handed in has been published or queued (for tests and the
    // benchmark); false after `seconds`.
    bool waitIdle(double seconds) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// One line for a status bar: "plant: connected, 1234 sent, 0 queued" or the error.
std::string PlantStatusLine(const PlantStatus &status);
