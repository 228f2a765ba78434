// One open serial line over raw termios, with user-space queues filled and drained by socket
// notifiers. We do not use QSerialPort: on a hang-up it reports errors in a tight loop and
// keeps a core busy, and its clear() of the output drops a request that was not sent yet.
#include "serialline.h"

#include "utility.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/timerfd.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr double kMinRestSeconds = 0.001;
// A far end slower than this to answer is waited for by the read notifier.
constexpr double kMaxTurnaroundSeconds = 0.05;
// Rests in a row that found their answer whole before a shorter one is tried.
constexpr int kWholeRestsBeforeShorter = 8;

// Notifiers and timers must not be deleted while one of them is emitting (a callback may close
// its own port). Retired ones wait here until no slot of a line is on the stack.
int g_slotDepth = 0;
std::vector<QObject *> g_retired;

void reapRetired() {
    if (g_slotDepth != 0) return;
    for (QObject *o : g_retired)
        delete o;
    g_retired.clear();
}

void retire(QObject *o) {
    if (!o) return;
    if (auto *n = qobject_cast<QSocketNotifier *>(o)) n->setEnabled(false);
    if (auto *t = qobject_cast<QTimer *>(o)) t->stop();
    QObject::disconnect(o, nullptr, nullptr, nullptr);
    g_retired.push_back(o);
    if (g_slotDepth == 0)
        reapRetired();
    else
        QTimer::singleShot(0, [] { reapRetired(); });
}

struct SlotScope {
    SlotScope() { ++g_slotDepth; }
    ~SlotScope() { --g_slotDepth; }
    SlotScope(const SlotScope &) = delete;
    SlotScope &operator=(const SlotScope &) = delete;
};

int openErrorCode(int err) {
    switch (err) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTDIR:
        return COM_ERR_NO_PORT;
    case EBUSY:
    case EAGAIN:
        return COM_ERR_CANNOT_OPEN;
    case EACCES:
    case EPERM:
    case EROFS:
        return COM_ERR_ACCESS_DENIED;
    case EISDIR:
        return COM_ERR_NOT_SERIAL;
    default:
        return COM_ERR_UNKNOWN_SYSTEM;
    }
}

// Errors after which the line is gone for good (device unplugged, peer closed).
bool isHangUpError(int err) {
    return err == EIO || err == ENXIO || err == ENODEV || err == EPIPE;
}

speed_t speedFor(long baud) {
    switch (baud) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    case 230400:
        return B230400;
    default:
        return B0;
    }
}

int configureTermios(int fd, const LineSettings &s) {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) return COM_ERR_NO_PORT; // not a terminal device
    cfmakeraw(&tio);
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    tio.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS);
    tio.c_cflag |= CLOCAL | CREAD | HUPCL;
    static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    tio.c_cflag |= sizes[s.dataBits - 5];
    if (s.stopBits == 2) tio.c_cflag |= CSTOPB;
    switch (s.parity) {
    case 1:
        tio.c_cflag |= PARENB | PARODD;
        break;
    case 2:
        tio.c_cflag |= PARENB;
        break;
    case 3:
        tio.c_cflag |= PARENB | CMSPAR | PARODD;
        break;
    case 4:
        tio.c_cflag |= PARENB | CMSPAR;
        break;
    default:
        break;
    }
    // VMIN 1: with O_NONBLOCK an empty line reads as EAGAIN, so that a read of 0 bytes can
    // only mean a hang-up (with VMIN 0 the kernel returns 0 for "no data" as well).
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    speed_t speed = speedFor(s.baudRate);
    if (cfsetispeed(&tio, speed) != 0 || cfsetospeed(&tio, speed) != 0)
        return COM_ERR_INVALID_PARAM;
    if (tcsetattr(fd, TCSANOW, &tio) != 0) return COM_ERR_IO;
    return 0;
}

// USB-serial adapters (FTDI above all) hold back a short answer for their latency timer
// (16 ms by default) unless low-latency mode is on. Drivers that do not know the request
// (ptys, most UARTs) refuse it; that is fine.
void requestLowLatency(int fd) {
    serial_struct ss{};
    if (ioctl(fd, TIOCGSERIAL, &ss) != 0) return;
    if (ss.flags & ASYNC_LOW_LATENCY) return;
    ss.flags |= ASYNC_LOW_LATENCY;
    (void)ioctl(fd, TIOCSSERIAL, &ss);
}

} // namespace

int SerialLine::open(int port, const std::string &device, const LineSettings &settings,
                     std::unique_ptr<SerialLine> *out) {
    reapRetired();
    int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return openErrorCode(errno);
    if (!isatty(fd)) {
        ::close(fd);
        return COM_ERR_NOT_SERIAL;
    }
    // TIOCEXCL keeps other programs out, but not root; the lock also catches a second open
    // of the same device within this process under another port number.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return COM_ERR_CANNOT_OPEN;
    }
    (void)ioctl(fd, TIOCEXCL);
    int rc = configureTermios(fd, settings);
    if (rc != 0) {
        (void)ioctl(fd, TIOCNXCL);
        ::close(fd);
        return rc;
    }
    requestLowLatency(fd);
    tcflush(fd, TCIFLUSH); // bytes from before the open belong to nobody
    out->reset(new SerialLine(port, fd, device, settings));
    return 0;
}

SerialLine::SerialLine(int port, int fd, std::string device, const LineSettings &settings)
    : port_(port), fd_(fd), device_(std::move(device)), settings_(settings),
      alive_(std::make_shared<bool>(true)) {
    inQueue_.reserve(static_cast<size_t>(settings_.inputQueueSize));
    createNotifiers();
}

SerialLine::~SerialLine() {
    *alive_ = false; // posted dispatches of this line are void from here on
    // Give a request still in our queue a short chance to go out before the port closes.
    double deadline = Timer() + 0.2;
    while (!hungUp_ && !outQueue_.empty() && Timer() < deadline) {
        if (writeOutQueue()) break;
        pollfd p{fd_, POLLOUT, 0};
        (void)poll(&p, 1, 10);
    }
    retire(readNotifier_);
    retire(writeNotifier_);
    retire(restNotifier_);
    retire(dispatchTimer_);
    if (restFd_ >= 0) ::close(restFd_);
    // A line that hung up may still hold output the kernel would wait for on close.
    if (hungUp_) tcflush(fd_, TCIOFLUSH);
    (void)ioctl(fd_, TIOCNXCL);
    ::close(fd_);
}

void SerialLine::createNotifiers() {
    if (readNotifier_ || !QCoreApplication::instance()) return;
    readNotifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read);
    writeNotifier_ = new QSocketNotifier(fd_, QSocketNotifier::Write);
    writeNotifier_->setEnabled(false);
    QObject::connect(readNotifier_, &QSocketNotifier::activated, [this] { onReadable(); });
    QObject::connect(writeNotifier_, &QSocketNotifier::activated, [this] { onWritable(); });
    // The rest timer stays watched for the line's life; disarmed, it never reports.
    restFd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (restFd_ >= 0) {
        restNotifier_ = new QSocketNotifier(restFd_, QSocketNotifier::Read);
        QObject::connect(restNotifier_, &QSocketNotifier::activated, [this] { onRestOver(); });
    }
    // Kept for the line's life: a one-shot timer made per use is deleted through a posted
    // event, and every posted event wakes the event loop once more. A zero timer, unlike a posted
    // call, needs no wake-up of the event loop to be queued.
    dispatchTimer_ = new QTimer;
    dispatchTimer_->setSingleShot(true);
    dispatchTimer_->setInterval(0);
    QObject::connect(dispatchTimer_, &QTimer::timeout, [this] { onDispatchDue(); });
    updateNotifiers();
}

void SerialLine::updateNotifiers() {
    createNotifiers();
    if (!readNotifier_) return;
    bool room = inQueue_.size() < static_cast<size_t>(settings_.inputQueueSize);
    readNotifier_->setEnabled(!hungUp_ && room && !resting_);
    writeNotifier_->setEnabled(!hungUp_ && !outQueue_.empty());
}

void SerialLine::onReadable() {
    SlotScope scope;
    std::shared_ptr<bool> alive = alive_;
    fillInQueue();
    if (!dispatch()) return; // the callback closed this line
    if (!*alive) return;
    updateNotifiers();
    restUntilCountIsDue();
}

bool SerialLine::countAwaited() const {
    return readNotifier_ && restNotifier_ && !hungUp_ && callback_ && armed_ &&
           (mask_ & COM_EVENT_COUNT) && notifyCount_ > 0 &&
           inQueue_.size() < static_cast<size_t>(notifyCount_);
}

double SerialLine::byteSeconds() const {
    const int bitsPerByte =
        1 + settings_.dataBits + (settings_.parity != 0 ? 1 : 0) + settings_.stopBits;
    return static_cast<double>(bitsPerByte) / static_cast<double>(std::max(1L, settings_.baudRate));
}

void SerialLine::restFor(double seconds) {
    const long ns = std::max(1L, static_cast<long>(seconds * 1e9)); // 0 would disarm it
    itimerspec due{};
    due.it_value.tv_sec = ns / 1000000000L;
    due.it_value.tv_nsec = ns % 1000000000L;
    if (timerfd_settime(restFd_, 0, &due, nullptr) != 0) return;
    resting_ = true;
    updateNotifiers();
}

// A line delivers its bytes one at a time at its baud rate, and the program would wake for
// every one of them: 36 times per answer at 19200 baud. When part of a counted frame is in,
// the rest cannot all be there before the missing bytes have crossed the wire, so the read
// notifier sleeps that long; then whatever has arrived is read at once and the notifier
// watches for what may still be missing. A counted frame is reported at most one wake-up
// later than it would have been; an event character among the resting bytes is reported
// with them. A rest shorter than kMinRestSeconds is not worth it: drivers and adapters hand
// over fast lines' bytes in bunches anyway, and the bunch still on its way would come late.
void SerialLine::restUntilCountIsDue() {
    if (resting_ || !countAwaited()) return;
    const size_t have = inQueue_.size();
    if (have == 0) return;
    const double seconds =
        static_cast<double>(static_cast<size_t>(notifyCount_) - have) * byteSeconds();
    if (seconds >= kMinRestSeconds) restFor(seconds);
}

// On a line where answers follow requests, the answer to a request just written cannot be
// complete before the request and then the answer have crossed the wire, and the far end's
// turnaround between them. The line rests for that long, but only once it has shown that it
// keeps its baud rate: a pseudo-terminal without a paced peer delivers at once.
void SerialLine::restUntilAnswerIsDue(int requestBytes) {
    // Only an answer to this request is known not to be on its way yet: not one to an earlier
    // request still awaited, nor a frame of which something is in already.
    const bool earlierAnswerDue = answerPending_;
    answerPending_ = true;
    answerTimed_ = false;
    if (earlierAnswerDue || resting_ || !countAwaited()) return;
    fillInQueue();
    if (!inQueue_.empty()) {
        if (countAwaited())
            restUntilCountIsDue();
        else
            scheduleDispatch();
        return;
    }
    if (!linePaced_) {
        answerTimed_ = true; // the answer's time shows the line's pace
        lastWriteAt_ = Timer();
        lastWriteBytes_ = requestBytes;
        return;
    }
    const double wire = static_cast<double>(requestBytes + notifyCount_) * byteSeconds();
    restFor(wire + turnaround_);
    restedFromWrite_ = resting_;
}

void SerialLine::stopResting() {
    restedFromWrite_ = false;
    if (!resting_) return;
    resting_ = false;
    itimerspec off{};
    (void)timerfd_settime(restFd_, 0, &off, nullptr);
}

void SerialLine::onRestOver() {
    std::uint64_t expirations = 0;
    (void)::read(restFd_, &expirations, sizeof expirations);
    if (!resting_) return;
    SlotScope scope;
    std::shared_ptr<bool> alive = alive_;
    resting_ = false;
    const bool fromWrite = restedFromWrite_;
    restedFromWrite_ = false;
    fillInQueue();
    const bool paceInDoubt = fromWrite && learnTurnaround(!countAwaited());
    if (!dispatch() || !*alive) return;
    if (paceInDoubt) linePaced_ = false;
    updateNotifiers();
    restUntilCountIsDue();
}

// The far end's turnaround is learnt in steps of half a byte: a rest from a request that
// found the answer incomplete was too short (the notifier then waits for the rest, a second
// wake-up), so the next rests are a step longer. Only a run of rests that all found the answer
// whole tries a step shorter: stepping down after each one had every other answer found
// incomplete. One slow answer (a flash write) moves the estimate by one step only. Returns true
// when such a run after no turnaround at all leaves the line's pace in doubt: its answers may
// come at once.
bool SerialLine::learnTurnaround(bool whole) {
    const double step = 0.5 * byteSeconds();
    if (!whole) {
        wholeRests_ = 0;
        turnaround_ = std::min(kMaxTurnaroundSeconds, turnaround_ + step);
        return false;
    }
    if (++wholeRests_ < kWholeRestsBeforeShorter) return false;
    wholeRests_ = 0;
    if (turnaround_ <= 0.0) return true;
    turnaround_ = std::max(0.0, turnaround_ - step);
    return false;
}

// Called when a counted frame is reported. An answer watched as it came shows whether the line
// keeps its pace. (Its time gives no estimate of the turnaround: the first answers after an
// opening or a pause come late.)
void SerialLine::noteFrameTiming() {
    answerPending_ = false;
    if (!answerTimed_) return;
    answerTimed_ = false;
    const double elapsed = Timer() - lastWriteAt_;
    const double wire = (lastWriteBytes_ + notifyCount_) * byteSeconds();
    linePaced_ = elapsed >= wire - byteSeconds();
}

void SerialLine::onWritable() {
    SlotScope scope;
    if (writeOutQueue() && callback_ && (mask_ & COM_EVENT_TX_EMPTY)) txEmptyPending_ = true;
    updateNotifiers();
    dispatch();
}

// Moves what the OS holds into the input queue, as far as the queue has room.
int SerialLine::fillInQueue() {
    if (hungUp_) return 0;
    const size_t capacity = static_cast<size_t>(settings_.inputQueueSize);
    int taken = 0;
    char buf[4096];
    while (inQueue_.size() < capacity) {
        size_t want = std::min(sizeof buf, capacity - inQueue_.size());
        ssize_t r = ::read(fd_, buf, want);
        if (r > 0) {
            if (eventChar_ >= 0 && std::memchr(buf, eventChar_, static_cast<size_t>(r)))
                charSeen_ = true;
            inQueue_.append(buf, static_cast<size_t>(r));
            taken += static_cast<int>(r);
            // A short read took all the OS had: asking again would only hear EAGAIN. Bytes that
            // come meanwhile keep the line readable, so the notifier reports them.
            if (static_cast<size_t>(r) < want) break;
            continue;
        }
        if (r == 0) {
            markHungUp("end of file");
        } else if (errno == EINTR) {
            continue;
        } else if (errno != EAGAIN) {
            markHungUp(std::strerror(errno));
        }
        break;
    }
    return taken;
}

// Hands queued output to the OS. Returns true when the queue is empty afterwards.
bool SerialLine::writeOutQueue() {
    while (!outQueue_.empty() && !hungUp_) {
        Chunk &head = outQueue_.front();
        ssize_t r = ::write(fd_, head.bytes.data(), head.bytes.size());
        if (r < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN) markHungUp(std::strerror(errno));
            break;
        }
        head.bytes.erase(0, static_cast<size_t>(r));
        head.started = true;
        outQueued_ -= static_cast<size_t>(r);
        if (!head.bytes.empty()) break;
        outQueue_.pop_front();
    }
    return outQueue_.empty();
}

int SerialLine::write(const char *buffer, int count) {
    if (count < 0 || (count > 0 && !buffer)) return COM_ERR_INVALID_PARAM;
    if (hungUp_) return COM_ERR_IO;
    writeOutQueue();
    int sent = 0;
    if (outQueue_.empty()) {
        while (sent < count) {
            ssize_t r = ::write(fd_, buffer + sent, static_cast<size_t>(count - sent));
            if (r >= 0) {
                sent += static_cast<int>(r);
                if (r == 0) break;
                continue;
            }
            if (errno == EINTR) continue;
            if (errno == EAGAIN) break;
            if (isHangUpError(errno)) markHungUp(std::strerror(errno));
            if (sent == 0) return COM_ERR_IO;
            return sent;
        }
    }
    // What the OS did not take waits in our queue, as far as the queue has room.
    size_t room = static_cast<size_t>(settings_.outputQueueSize) - outQueued_;
    size_t rest = std::min(static_cast<size_t>(count - sent), room);
    if (rest > 0) {
        outQueue_.push_back(Chunk{std::string(buffer + sent, rest), sent > 0});
        outQueued_ += rest;
    }
    if (outQueue_.empty() && count > 0 && callback_ && (mask_ & COM_EVENT_TX_EMPTY)) {
        txEmptyPending_ = true;
        scheduleDispatch();
    }
    const int taken = sent + static_cast<int>(rest);
    if (taken > 0) restUntilAnswerIsDue(taken);
    updateNotifiers();
    return taken;
}

int SerialLine::osInputBytes() const {
    if (hungUp_) return 0;
    int n = 0;
    if (ioctl(fd_, FIONREAD, &n) != 0) return 0;
    return n;
}

int SerialLine::inQueueLength() {
    return static_cast<int>(inQueue_.size()) + osInputBytes();
}

int SerialLine::outQueueLength() {
    int os = 0;
    if (hungUp_ || ioctl(fd_, TIOCOUTQ, &os) != 0) os = 0;
    return static_cast<int>(outQueued_) + os;
}

int SerialLine::read(char *buffer, int count) {
    if (count < 0 || (count > 0 && !buffer)) return COM_ERR_INVALID_PARAM;
    if (count == 0) return 0;
    int got = static_cast<int>(std::min(inQueue_.size(), static_cast<size_t>(count)));
    std::memcpy(buffer, inQueue_.data(), static_cast<size_t>(got));
    inQueue_.erase(0, static_cast<size_t>(got));
    const double deadline = Timer() + timeout_;
    while (got < count && !hungUp_) {
        ssize_t r = ::read(fd_, buffer + got, static_cast<size_t>(count - got));
        if (r > 0) {
            got += static_cast<int>(r);
            continue;
        }
        if (r == 0) {
            markHungUp("end of file");
            break;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN) {
            markHungUp(std::strerror(errno));
            break;
        }
        double left = deadline - Timer();
        if (left <= 0) break;
        pollfd p{fd_, POLLIN, 0};
        int ms = static_cast<int>(left * 1000.0) + 1;
        if (poll(&p, 1, ms) > 0 && !(p.revents & POLLIN) && (p.revents & (POLLHUP | POLLERR))) {
            markHungUp("poll reported a hang-up");
            break;
        }
    }
    if (got > 0) armed_ = true; // the bytes at the head changed: a full count may notify again
    updateNotifiers();
    return got;
}

int SerialLine::flushIn() {
    inQueue_.clear();
    stopResting(); // what it waited for is gone; the next bytes start a new frame
    answerPending_ = false;
    if (!hungUp_) {
        tcflush(fd_, TCIFLUSH);
        // Bytes on their way through the kernel's buffers may survive tcflush; read them away.
        // The bound keeps a line that never stops talking from holding us here.
        char scratch[4096];
        for (int total = 0; total < (1 << 20);) {
            ssize_t r = ::read(fd_, scratch, sizeof scratch);
            if (r > 0) {
                total += static_cast<int>(r);
                continue;
            }
            if (r < 0 && errno == EINTR) continue;
            if (r == 0)
                markHungUp("end of file");
            else if (errno != EAGAIN)
                markHungUp(std::strerror(errno));
            break;
        }
    }
    armed_ = true;
    charSeen_ = false;
    updateNotifiers();
    return 0;
}

// Drops whole writes that have not started. The rest of a write already partly on the line
// stays, so the peer never sees half a frame; bytes the OS holds are not touched for the same
// reason.
int SerialLine::flushOut() {
    while (!outQueue_.empty() && !outQueue_.back().started) {
        outQueued_ -= outQueue_.back().bytes.size();
        outQueue_.pop_back();
    }
    updateNotifiers();
    return 0;
}

int SerialLine::setCtsMode(int mode) {
    if (mode != 0 && mode != 1) return COM_ERR_INVALID_PARAM;
    if (hungUp_) return COM_ERR_IO;
    termios tio{};
    if (tcgetattr(fd_, &tio) != 0) return COM_ERR_IO;
    if (mode)
        tio.c_cflag |= CRTSCTS;
    else
        tio.c_cflag &= ~CRTSCTS;
    return tcsetattr(fd_, TCSANOW, &tio) == 0 ? 0 : COM_ERR_IO;
}

void SerialLine::installCallback(int mask, int count, int eventChar, ComCallbackPtr callback,
                                 void *data) {
    bool on = mask != 0 && callback != nullptr;
    mask_ = on ? mask : 0;
    callback_ = on ? callback : nullptr;
    callbackData_ = on ? data : nullptr;
    notifyCount_ = count;
    eventChar_ = (eventChar >= 0 && eventChar <= 255) ? eventChar : -1;
    charSeen_ = false;
    txEmptyPending_ = false;
    armed_ = true;
    stopResting();
    answerPending_ = false;
    // Bytes that arrived while the notification was off must not be forgotten.
    if (on && (mask_ & COM_EVENT_COUNT) && count > 0 && inQueueLength() >= count)
        scheduleDispatch();
    updateNotifiers();
}

void SerialLine::markHungUp(const char *why) {
    if (hungUp_) return;
    hungUp_ = true;
    qWarning("Serial port %d (%s) hung up (%s); it stays idle until it is closed", port_,
             device_.c_str(), why);
    outQueue_.clear();
    outQueued_ = 0;
    hangupPending_ = true;
    updateNotifiers();
    scheduleDispatch();
}

// Runs dispatch() from the event loop, never from inside the caller's own statement.
void SerialLine::scheduleDispatch() {
    if (!dispatchTimer_ || dispatchTimer_->isActive()) return; // one pass serves all
    dispatchTimer_->start();
}

void SerialLine::onDispatchDue() {
    SlotScope scope;
    fillInQueue();
    if (dispatch()) updateNotifiers();
}

// Calls the callback for the events that are due. Returns false when the callback closed
// the line (this object is gone then).
bool SerialLine::dispatch() {
    std::shared_ptr<bool> alive = alive_;
    for (;;) {
        int bits = 0;
        if (callback_) {
            if (hangupPending_ && (mask_ & COM_EVENT_HANGUP)) bits |= COM_EVENT_HANGUP;
            if ((mask_ & COM_EVENT_COUNT) && armed_ && notifyCount_ > 0 &&
                inQueue_.size() >= static_cast<size_t>(notifyCount_)) {
                bits |= COM_EVENT_COUNT;
                armed_ = false;
                noteFrameTiming();
            }
            if ((mask_ & COM_EVENT_CHAR) && charSeen_) bits |= COM_EVENT_CHAR;
            if ((mask_ & COM_EVENT_TX_EMPTY) && txEmptyPending_) bits |= COM_EVENT_TX_EMPTY;
        }
        hangupPending_ = false;
        charSeen_ = false;
        txEmptyPending_ = false;
        if (bits == 0) return true;
        callback_(port_, bits, callbackData_);
        if (!*alive) return false;
        // A callback that consumed a frame may leave the next complete one queued.
        if (!(callback_ && armed_ && notifyCount_ > 0 &&
              inQueue_.size() >= static_cast<size_t>(notifyCount_)))
            return true;
    }
}
