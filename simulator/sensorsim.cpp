/*
 * Runs the simulated sensor on its own thread: start() opens the pty pair, a non-blocking wake
 * pipe and an optional symlink, then run() loops over answering requests whose receive time has
 * come, producing trigger samples, pumping queued answers through the Transmitter and sleeping in
 * ppoll() on the master descriptor and the wake pipe. Bytes read from the master pass through the
 * RequestFramer into LoopState::pending; answer() hands each request to the SensorModel under
 * modelMutex_, spoils the reply with any due fault, schedules it and logs it under logMutex_.
 * Other threads reach the model and the log through those same two mutexes, and reach the loop
 * through atomic flags plus a wake() byte.
 */
#include "sensorsim.h"

#include "ptypair.h"
#include "transmitter.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hxsim {

namespace {

constexpr std::uint16_t DummyCommand = 0;
constexpr std::uint16_t SendRam = 1;
constexpr std::uint16_t SendEeprom = 3;
// After a read error on the master side, leave it alone this long instead of spinning on it.
constexpr auto QuietAfterError = std::chrono::milliseconds(50);
constexpr std::size_t MaxQueuedAnswers = 64;
constexpr std::uint16_t TriggeredSampleCommand = 19;

// Commands 0, 1 and 3 stay unanswered on purpose, so answer() does not count their silence as an
// unknown command.
bool hasNoAnswerByDesign(std::uint16_t command) {
    return command == DummyCommand || command == SendRam || command == SendEeprom;
}

// Turns fractional milliseconds into the clock's own duration, truncating toward zero; on a
// nanosecond clock 1.5 ms becomes 1500000 ticks.
Clock::duration milliseconds(double ms) {
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double, std::milli>(ms));
}

} // namespace

// Built inside run() and used only on the loop thread, so its members need no lock.
struct SensorSim::LoopState {
    explicit LoopState(const Options &options)
        : framer(milliseconds(options.frameGapMs)), transmitter(tx) {}
    LineClock rx;
    LineClock tx;
    RequestFramer framer;
    Transmitter transmitter;
    std::deque<PendingRequest> pending;
    // TimePoint::max() means no periodic trigger is armed.
    TimePoint nextTrigger = TimePoint::max();
    TimePoint quietUntil{};
    // Raised once per spoiled answer so that each spoil gets a different noise seed.
    std::uint64_t noiseCounter = 0;
};

SensorSim::SensorSim(Options options)
    : options_(std::move(options)), model_(options_), baudIndex_(options_.baudIndex) {
    // Rules from the options go into the fault table here; injectFault() later adds to them.
    for (const auto &rule : options_.faults)
        faults_.add(rule);
}

SensorSim::~SensorSim() {
    stop();
}

int SensorSim::start() {
    // A running simulator keeps its pty and still reports success.
    if (running()) return 1;
    PtyPair pair;
    const int opened = openPtyPair(pair, baudRateOfIndex(baudIndex_.load()));
    if (opened < 0) return opened;
    int fds[2];
    // On failure the pty pair opened above is closed and the result is the negated errno.
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
        const int error = errno;
        closePtyPair(pair);
        return -error;
    }
    masterFd_ = pair.master;
    slaveFd_ = pair.slave;
    slavePath_ = pair.slavePath;
    wakeRead_ = fds[0];
    wakeWrite_ = fds[1];
    if (!options_.linkPath.empty()) {
        struct stat info {};
        // Only an existing symlink is removed; any other file at the path makes symlink() fail and
        // start() return its negated errno after stop() closes everything.
        if (lstat(options_.linkPath.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
            unlink(options_.linkPath.c_str()); // a leftover of an earlier run
        if (symlink(slavePath_.c_str(), options_.linkPath.c_str()) != 0) {
            const int error = errno;
            stop();
            return -error;
        }
        linkMade_ = true;
    }
    // Set before the thread starts, because every model time is measured from it; the flags are
    // reset so a restart after a hang-up begins clean.
    startTime_ = Clock::now();
    stopping_ = false;
    hangUpRequested_ = false;
    hungUp_ = false;
    thread_ = std::thread(&SensorSim::run, this);
    return 1;
}

void SensorSim::stop() {
    // The flag is set before the wake byte so the loop sees it when ppoll() returns; the join
    // comes before the descriptors close so the loop never uses a closed one.
    stopping_ = true;
    if (thread_.joinable()) {
        wake();
        thread_.join();
    }
    for (int *fd : {&masterFd_, &slaveFd_, &wakeRead_, &wakeWrite_}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
    removeLink();
}

void SensorSim::removeLink() {
    if (linkMade_) unlink(options_.linkPath.c_str());
    linkMade_ = false;
}

void SensorSim::wake() {
    // Before start() or after stop() there is no pipe to write to.
    if (wakeWrite_ < 0) return;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(wakeWrite_, &byte, 1); // a full pipe wakes anyway
}

double SensorSim::secondsSinceStart(TimePoint t) const {
    return std::chrono::duration<double>(t - startTime_).count();
}

// Each pass checks for a hang-up, answers due requests, serves triggers, then pumps the
// transmitter before sleeping until the earliest deadline or a descriptor event.
void SensorSim::run() {
    LoopState state(options_);
    const int baud = baudRateOfIndex(baudIndex_.load());
    state.rx.configure(baud, options_.paced);
    state.tx.configure(baud, options_.paced);
    while (!stopping_) {
        if (hangUpRequested_) {
            closeLine();
            return;
        }
        const TimePoint now = Clock::now();
        handleDue(state, now);
        serveTriggers(state, now);
        const PumpResult pumped = state.transmitter.pump(masterFd_, now);
        if (pumped.bytesWritten > 0) {
            std::lock_guard lock(logMutex_);
            counters_.bytesSent += pumped.bytesWritten;
        }
        if (pumped.hangUp) {
            closeLine();
            return;
        }
        // The transmitter reports the new index only once the acknowledge is written, so the
        // acknowledge itself still goes out at the old rate.
        if (pumped.newBaudIndex >= 0) {
            baudIndex_ = pumped.newBaudIndex;
            const int rate = baudRateOfIndex(pumped.newBaudIndex);
            state.rx.configure(rate, options_.paced);
            state.tx.configure(rate, options_.paced);
        }
        TimePoint wakeAt = std::min(pumped.nextWake, state.nextTrigger);
        // handleDue() takes only requests whose receive time has passed, so the loop must wake for
        // the first one still ahead.
        if (!state.pending.empty()) wakeAt = std::min(wakeAt, state.pending.front().received);

        const bool quiet = now < state.quietUntil;
        if (quiet) wakeAt = std::min(wakeAt, state.quietUntil);
        pollfd fds[2] = {};
        // A negative descriptor makes ppoll() ignore the entry, so during the quiet period only
        // the pipe and the deadlines wake the loop.
        fds[0].fd = quiet ? -1 : masterFd_;
        // POLLOUT is asked for only while the transmitter holds bytes it could not write.
        fds[0].events = static_cast<short>(POLLIN | (pumped.wantWritable ? POLLOUT : 0));
        fds[1].fd = wakeRead_;
        fds[1].events = POLLIN;
        timespec timeout{};
        timespec *timeoutPtr = nullptr;
        // Without a deadline ppoll() blocks until a descriptor event; a deadline already past
        // gives a zero timeout, e.g. 2.5 ms left gives tv_sec 0 and tv_nsec 2500000.
        if (wakeAt != TimePoint::max()) {
            const auto left = std::max(Clock::duration::zero(), wakeAt - Clock::now());
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            timeout.tv_sec = static_cast<time_t>(ns / 1000000000);
            timeout.tv_nsec = static_cast<long>(ns % 1000000000);
            timeoutPtr = &timeout;
        }
        if (ppoll(fds, 2, timeoutPtr, nullptr) < 0) continue; // EINTR
        // Every wake byte is drained, otherwise the next ppoll() would return at once.
        if (fds[1].revents & POLLIN) {
            char drain[64];
            while (read(wakeRead_, drain, sizeof drain) > 0) {
            }
        }
        // A hang-up or error also leads into readLine(), where the failed read starts the quiet
        // period instead of letting ppoll() report the same condition in a tight loop.
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) readLine(state);
    }
}

void SensorSim::readLine(LoopState &state) {
    std::uint8_t buffer[4096];
    // Reads until the descriptor has nothing more, feeding every chunk with the time it was read.
    for (;;) {
        const ssize_t n = read(masterFd_, buffer, sizeof buffer);
        if (n > 0 && !lineSpeedMatches()) {
            // A UART at another rate sees framing errors, not our bytes: nothing of them
            // reaches the sensor.
            std::lock_guard lock(logMutex_);
            counters_.wrongSpeedBytes += static_cast<std::uint64_t>(n);
            continue;
        }
        if (n > 0) {
            state.framer.feed(buffer, static_cast<std::size_t>(n), Clock::now(), state.rx,
                              state.pending);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // errno is consulted only when n < 0; end of file or any error other than EAGAIN silences
        // the master side for QuietAfterError.
        if (n == 0 || errno != EAGAIN) state.quietUntil = Clock::now() + QuietAfterError;
        break;
    }
    std::lock_guard lock(logMutex_);
    // The framer keeps running totals, so these are copied, not added.
    counters_.droppedBytes = state.framer.droppedBytes();
    counters_.staleFrames = state.framer.staleFrames();
}

bool SensorSim::lineSpeedMatches() const {
    const int speed = lineSpeedOf(slaveFd_);
    // Compares the speed the program set on the slave side with the current rate; a reported speed
    // of 0 counts as a match.
    return speed == 0 || speed == baudRateOfIndex(baudIndex_.load());
}

void SensorSim::handleDue(LoopState &state, TimePoint now) {
    while (!state.pending.empty() && state.pending.front().received <= now) {
        // Copied out because pop_front() destroys the front element before answer() would use it.
        const PendingRequest request = state.pending.front();
        state.pending.pop_front();
        answer(state, request);
    }
}

void SensorSim::answer(LoopState &state, const PendingRequest &pending) {
    const Request request = decodeRequest(pending.raw);
    Reply reply;
    const bool flashFails = faults_.takeFlashFailure(request.command, request.argument);
    // A flash failure keeps the request from the model entirely, so flash, memories and held
    // values stay as they were.
    if (flashFails) {
        reply.refused = true; // the flash did nothing, and nothing answers
    } else {
        std::lock_guard lock(modelMutex_);
        reply = model_.handle(request, secondsSinceStart(pending.received));
    }
    std::optional<Fault> fault;
    // Only answered requests take a fault, so a request the model ignores does not use up a
    // fault's count.
    if (reply.answered) fault = faults_.take(request.command);
    const SpoiledAnswer spoiled =
        spoilAnswer(reply.bytes, fault, options_.seed ^ mixBits(++state.noiseCounter));
    // A spoil that leaves no bytes and no hang-up sends nothing.
    const bool sends = reply.answered && (!spoiled.bytes.empty() || spoiled.hangUp);
    if (sends) {
        const double turnaround = options_.paced ? options_.turnaroundMs : 0.0;
        TxItem item;
        item.bytes = spoiled.bytes;
        // Timed from receipt, not from now; paced with a 1 ms turnaround and a 2500 ms late fault,
        // the answer may start 2501 ms after the request's last byte.
        item.notBefore = pending.received + milliseconds(turnaround + spoiled.extraDelayMs);
        item.hangUp = spoiled.hangUp;
        item.newBaudIndex = reply.newBaudIndex; // a swallowed acknowledge changes nothing
        state.transmitter.schedule(std::move(item));
    }
    const RequestRecord record{request.command, request.argument, request.data, pending.raw,
                               pending.received};
    // The observer runs on this thread without logMutex_ held.
    if (observer_) observer_(record);
    std::lock_guard lock(logMutex_);
    log_.push_back(record);
    ++counters_.requests;
    counters_.answers += reply.answered ? 1 : 0;
    counters_.faults += (fault || flashFails) ? 1 : 0;
    counters_.flashRefused += reply.refused ? 1 : 0;
    counters_.unknown +=
        (!reply.answered && !reply.refused && !hasNoAnswerByDesign(request.command)) ? 1 : 0;
    logChanged_.notify_all();
}

void SensorSim::serveTriggers(LoopState &state, TimePoint now) {
    // Manual triggers pile up in the atomic; exchange(0) takes them all, so three fireTrigger()
    // calls before this pass give three samples.
    int fired = triggerRequests_.exchange(0);
    bool periodic = false;
    {
        std::lock_guard lock(modelMutex_);
        periodic = options_.triggerPeriodMs > 0 && model_.externalTriggerOn();
    }
    if (!periodic) {
        state.nextTrigger = TimePoint::max();
    } else if (state.nextTrigger == TimePoint::max()) {
        state.nextTrigger = now + std::chrono::milliseconds(options_.triggerPeriodMs);
    } else if (now >= state.nextTrigger) {
        ++fired;
        state.nextTrigger += std::chrono::milliseconds(options_.triggerPeriodMs);
        if (state.nextTrigger <= now) // we fell behind: do not send a burst to catch up
            state.nextTrigger = now + std::chrono::milliseconds(options_.triggerPeriodMs);
    }
    // Nobody reads the line: do not pile up samples without end, drop them like a full buffer.
    if (state.transmitter.queued() >= MaxQueuedAnswers) fired = 0;
    for (int i = 0; i < fired; ++i) {
        TxItem item;
        {
            std::lock_guard lock(modelMutex_);
            item.bytes = model_.triggeredSample(secondsSinceStart(now));
        }
        // A triggered sample is the sensor's answer to its trigger: faults for command 19
        // spoil it as they spoil the answer to a request 19 (a hang-up is left to requests).
        const std::optional<Fault> fault = faults_.take(TriggeredSampleCommand);
        // A hang-up fault is still used up here but leaves the sample unchanged.
        if (fault && fault->kind != FaultKind::HangUp) {
            const SpoiledAnswer spoiled =
                spoilAnswer(item.bytes, fault, options_.seed ^ mixBits(++state.noiseCounter));
            item.bytes = spoiled.bytes;
            item.notBefore = now + milliseconds(spoiled.extraDelayMs);
        } else {
            item.notBefore = now;
        }
        // A fault may leave nothing to send; such a sample is neither sent nor counted.
        if (item.bytes.empty()) continue;
        state.transmitter.schedule(std::move(item));
        std::lock_guard lock(logMutex_);
        ++counters_.triggered;
    }
}

// The flag goes up before the descriptor goes, so that whoever sees the hang-up on the other
// side also finds hungUp() true.
void SensorSim::closeLine() {
    hungUp_ = true;
    if (masterFd_ >= 0) close(masterFd_);
    masterFd_ = -1;
}

void SensorSim::injectFault(Fault fault, int count, int command) {
    // The count and command arguments are passed in the rule's own field order.
    faults_.add(FaultRule{fault, command, count});
}

void SensorSim::clearFaults() {
    faults_.clear();
}

std::vector<RequestRecord> SensorSim::requests() const {
    std::lock_guard lock(logMutex_);
    return log_;
}

void SensorSim::clearRequests() {
    std::lock_guard lock(logMutex_);
    log_.clear();
}

bool SensorSim::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(logMutex_);
    // The predicate is checked before waiting, so a log already long enough returns true at once;
    // answer() notifies after each request.
    return logChanged_.wait_for(lock, timeout, [&] { return log_.size() >= count; });
}

Counters SensorSim::counters() const {
    std::lock_guard lock(logMutex_);
    return counters_;
}

ParameterFrame SensorSim::parameterFrame(Memory memory, int frame) const {
    std::lock_guard lock(modelMutex_);
    return model_.parameters(memory, frame);
}

void SensorSim::setParameterFrame(Memory memory, int frame, const ParameterFrame &words) {
    {
        std::lock_guard lock(modelMutex_);
        model_.setParameters(memory, frame, words);
    }
    wake(); // the trigger mode may have changed
}

std::uint16_t SensorSim::flashWord(Sensor sensor, std::uint16_t address) const {
    std::lock_guard lock(modelMutex_);
    return model_.flashWord(sensor, address);
}

Measurement SensorSim::peekMeasurement() const {
    std::lock_guard lock(modelMutex_);
    // Uses the wall time of the call, so two peeks moments apart may differ while the motion runs.
    return model_.peek(secondsSinceStart(Clock::now()));
}

std::array<std::uint16_t, VideoPoints> SensorSim::videoBuffer(int selector) const {
    std::lock_guard lock(modelMutex_);
    return model_.videoBuffer(selector, secondsSinceStart(Clock::now()));
}

void SensorSim::holdMeasurement(const std::optional<Measurement> &held) {
    std::lock_guard lock(modelMutex_);
    model_.holdMeasurement(held);
}

void SensorSim::fireTrigger() {
    ++triggerRequests_;
    wake();
}

void SensorSim::hangUp() {
    // The loop closes the master side at the start of its next pass and its thread ends; running()
    // stays true until stop() joins it.
    hangUpRequested_ = true;
    wake();
}

} // namespace hxsim
