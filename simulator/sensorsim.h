// The simulated sensor evaluation electronics behind a pseudo-terminal.
//
// start() opens a pty pair and runs the sensor on its own thread at the master side; the program
// (or a test) opens slavePath() like a serial port. The thread sleeps in ppoll() until bytes
// arrive or something it scheduled falls due. Everything a test may want to look at (the request
// log, counters, the device's memories) is readable from any thread.
#pragma once

#include "faults.h"
#include "linetiming.h"
#include "sensormodel.h"
#include "simoptions.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace hxsim {

struct RequestRecord {
    std::uint16_t command = 0;
    std::uint16_t argument = 0;
    DataBlock data{};
    RawFrame raw{};
    TimePoint received; // when the request counted as received (after its last byte)
};

struct Counters {
    std::uint64_t requests = 0;     // complete requests received
    std::uint64_t answers = 0;      // answers queued (before faults)
    std::uint64_t unknown = 0;      // requests with a command the sensor does not know
    std::uint64_t faults = 0;       // answers spoilt by a fault
    std::uint64_t triggered = 0;    // samples sent on the external trigger
    std::uint64_t droppedBytes = 0; // bytes thrown away while looking for a request sync
    std::uint64_t staleFrames = 0;  // incomplete requests thrown away after the frame gap
    std::uint64_t bytesSent = 0;
    std::uint64_t wrongSpeedBytes = 0; // bytes sent by the program at another speed than ours
    std::uint64_t flashRefused = 0;    // erases and writes the flash did not carry out
};

class SensorSim {
  public:
    explicit SensorSim(Options options = {});
    ~SensorSim();
    SensorSim(const SensorSim &) = delete;
    SensorSim &operator=(const SensorSim &) = delete;

    // Opens the pty, makes the symlink (if asked) and starts the thread: 1, or -errno.
    int start();
    // Ends the thread, closes every descriptor, removes the symlink. Safe to call twice.
    void stop();
    bool running() const { return thread_.joinable(); }

    const std::string &slavePath() const { return slavePath_; }
    const Options &options() const { return options_; }

    // Spoils the next count answered requests (Forever: all) with this command (AnyCommand: any).
    void injectFault(Fault fault, int count = 1, int command = AnyCommand);
    void clearFaults();

    std::vector<RequestRecord> requests() const;
    void clearRequests();
    // Waits until the log holds at least count requests; false on time-out.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
    Counters counters() const;

    ParameterFrame parameterFrame(Memory memory, int frame) const;
    void setParameterFrame(Memory memory, int frame, const ParameterFrame &words);
    std::uint16_t flashWord(Sensor sensor, std::uint16_t address) const;
    // The evaluation at this moment, without moving the motion on or touching max/min.
    Measurement peekMeasurement() const;
    std::array<std::uint16_t, VideoPoints> videoBuffer(int selector) const;

    int baudIndex() const { return baudIndex_.load(); }
    bool hungUp() const { return hungUp_.load(); }

    // Called on the simulator's thread for every request, after it was handled. Set it before
    // start(); hxms-sim --verbose uses it to trace the line.
    void setRequestObserver(std::function<void(const RequestRecord &)> observer) {
        observer_ = std::move(observer);
    }

    // Every measurement answer (8, 18, 19, triggered samples) reports `held` until it is reset
    // with nullopt; see SensorModel::holdMeasurement.
    void holdMeasurement(const std::optional<Measurement> &held);

    // Sends one external-trigger sample (code 19) now, whatever the trigger mode.
    void fireTrigger();
    // Closes the master side now, as if the cable were pulled.
    void hangUp();

  private:
    struct LoopState;

    void run();
    void handleDue(LoopState &state, TimePoint now);
    void answer(LoopState &state, const PendingRequest &request);
    void serveTriggers(LoopState &state, TimePoint now);
    void readLine(LoopState &state);
    bool lineSpeedMatches() const;
    void closeLine();
    void wake();
    double secondsSinceStart(TimePoint t) const;
    void removeLink();

    Options options_;
    mutable std::mutex modelMutex_;
    SensorModel model_;
    FaultTable faults_;

    mutable std::mutex logMutex_;
    mutable std::condition_variable logChanged_;
    std::vector<RequestRecord> log_;
    Counters counters_;
    std::function<void(const RequestRecord &)> observer_;

    int masterFd_ = -1;
    int slaveFd_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::string slavePath_;
    bool linkMade_ = false;
    TimePoint startTime_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> hangUpRequested_{false};
    std::atomic<bool> hungUp_{false};
    std::atomic<int> triggerRequests_{0};
    std::atomic<int> baudIndex_{1};
};

} // namespace hxsim
