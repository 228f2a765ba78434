// The on-disk queue of messages that must reach the broker: recording rows and events.
//
// One append-only file of framed records (length, CRC-32, body; big-endian) and a small
// acknowledgement file, replaced whole, that says up to where the broker has taken them and
// which sequence number was handed out last. A record is appended whole before anything is
// published from it, so a killed program loses nothing it accepted; a torn record at the end
// (the kill came during the write) is cut off on the next open. After a kill, records sent but
// not yet acknowledged go out again: consumers drop repeats by their sequence number.
//
// Used from one thread only (the plant link's worker).
#pragma once

#include <cstdint>
#include <string>

struct QueuedMessage {
    std::uint64_t seq = 0;
    std::string topic;
    std::string payload;
    int qos = 1;
    bool retain = false;
};

class DiskQueue {
  public:
    DiskQueue() = default;
    ~DiskQueue();
    DiskQueue(const DiskQueue &) = delete;
    DiskQueue &operator=(const DiskQueue &) = delete;

    // Opens (or makes) the queue in `dir`, bounded to `maxBytes`. False and *error when the
    // files cannot be opened.
    bool open(const std::string &dir, std::uint64_t maxBytes, std::string *error);
    void close();
    bool isOpen() const { return fd_ >= 0; }

    // The sequence number of the next message; every call hands out a new one.
    std::uint64_t takeSeq() { return ++lastSeq_; }
    // Appends one message. False when the queue is full (the message is not kept) or the
    // write failed.
    bool append(const QueuedMessage &message);
    // Puts appended records on the disk.
    void sync();

    // The next record after the read cursor; false when there is none. *end is the offset to
    // acknowledge once the broker has it.
    bool next(QueuedMessage *message, std::uint64_t *end);
    // Everything up to `end` has reached the broker. The acknowledgement file is written
    // now and then (`force` writes it now); a fully delivered file is emptied.
    void acknowledge(std::uint64_t end, bool force = false);
    // Back to the first record not acknowledged (the broker went away with some in flight).
    void rewind() { readOffset_ = ackOffset_; readCount_ = 0; }

    std::uint64_t pendingCount() const { return pendingCount_; } // appended, not acknowledged
    std::uint64_t unreadCount() const { return pendingCount_ - readCount_; }
    std::uint64_t bytes() const { return size_; }

  private:
    bool writeAck();
    void compact();

    int fd_ = -1;
    std::string dataPath_;
    std::string ackPath_;
    std::uint64_t maxBytes_ = 0;
    std::uint64_t size_ = 0;
    std::uint64_t ackOffset_ = 0;
    std::uint64_t readOffset_ = 0;
    std::uint64_t readCount_ = 0;
    std::uint64_t pendingCount_ = 0;
    std::uint64_t lastSeq_ = 0;
    std::uint64_t savedAck_ = 0;
    double lastAckWrite_ = 0;
};
