// One open serial line: the file descriptor, the user-space input and output queues and the
// socket notifiers that fill and drain them while the event loop runs.
//
// Only serialport.cpp uses this class; the public API addresses lines by port number.
#pragma once

#include "serialport.h"

#include <deque>
#include <memory>
#include <string>

class QSocketNotifier;
class QTimer;

struct LineSettings {
    long baudRate = 9600;
    int parity = 0; // 0 none, 1 odd, 2 even, 3 mark, 4 space
    int dataBits = 8;
    int stopBits = 1;
    int inputQueueSize = 4096;
    int outputQueueSize = 4096;
};

class SerialLine {
  public:
    // Opens and configures `device`. Returns 0 and the line in *out, or a COM_ERR_* code.
    static int open(int port, const std::string &device, const LineSettings &settings,
                    std::unique_ptr<SerialLine> *out);
    ~SerialLine();
    SerialLine(const SerialLine &) = delete;
    SerialLine &operator=(const SerialLine &) = delete;

    int write(const char *buffer, int count);
    int read(char *buffer, int count);
    int inQueueLength();
    int outQueueLength();
    int flushIn();
    int flushOut();
    void setTimeout(double seconds) { timeout_ = seconds; }
    int setCtsMode(int mode);
    void installCallback(int mask, int count, int eventChar, ComCallbackPtr callback, void *data);
    bool hungUp() const { return hungUp_; }

  private:
    SerialLine(int port, int fd, std::string device, const LineSettings &settings);

    // A write the OS has not taken completely yet; `started` once part of it went out.
    struct Chunk {
        std::string bytes;
        bool started = false;
    };

    void createNotifiers();
    void onReadable();
    void onWritable();
    int fillInQueue();
    bool writeOutQueue();
    void updateNotifiers();
    void markHungUp(const char *why);
    void scheduleDispatch();
    bool dispatch();
    bool countAwaited() const;
    double byteSeconds() const;
    void restFor(double seconds);
    void restUntilCountIsDue();
    void restUntilAnswerIsDue(int requestBytes);
    void onRestOver();
    void stopResting();
    bool learnTurnaround(bool whole);
    void noteFrameTiming();
    void onDispatchDue();
    int osInputBytes() const;

    int port_;
    int fd_;
    std::string device_;
    LineSettings settings_;
    double timeout_ = 10.0;

    std::string inQueue_;
    std::deque<Chunk> outQueue_;
    size_t outQueued_ = 0;

    // Receive notification.
    int mask_ = 0;
    int notifyCount_ = 0;
    int eventChar_ = -1;
    ComCallbackPtr callback_ = nullptr;
    void *callbackData_ = nullptr;
    bool armed_ = false; // the count notification may fire again
    bool charSeen_ = false;
    bool txEmptyPending_ = false;
    bool hangupPending_ = false;
    // Part of a counted frame is in, or a request is still on its way out: the read notifier
    // sleeps while the frame is on the wire.
    bool resting_ = false;
    // When the write whose answer is timed was handed over, and how long it was.
    double lastWriteAt_ = 0.0;
    int lastWriteBytes_ = 0;
    // The current rest began at a write, so the answer's timing could not be watched.
    bool restedFromWrite_ = false;
    // A write was made while a counted frame was awaited, and no frame, flush or new
    // notification has come since: its answer may be on the way.
    bool answerPending_ = false;
    // The answer to the last write is watched as it comes: its timing shows the line's pace.
    bool answerTimed_ = false;
    // What the far end takes between the end of a request and the start of its answer.
    double turnaround_ = 0.0;
    // Rests from a write in a row that found the answer whole.
    int wholeRests_ = 0;
    // The last answer watched took its full time on the wire: this is a real line (or one
    // that keeps its baud rate), not a pseudo-terminal that delivers at once.
    bool linePaced_ = false;

    bool hungUp_ = false;
    // Shared with the notifier slots, which must not touch a line closed by its own callback.
    std::shared_ptr<bool> alive_;
    QSocketNotifier *readNotifier_ = nullptr;
    QSocketNotifier *writeNotifier_ = nullptr;
    // A timer file descriptor, not a QTimer: rests are a fraction of a millisecond at fast
    // rates, and it needs no switching on and off in the event loop.
    int restFd_ = -1;
    QSocketNotifier *restNotifier_ = nullptr;
    QTimer *dispatchTimer_ = nullptr;
};
