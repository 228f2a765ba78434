// The on-disk queue: framed records in an append-only file, an acknowledged offset beside it.
#include "diskqueue.h"

#include "utility.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t HeaderBytes = 8;        // length, CRC-32
constexpr std::uint32_t MaxRecordBytes = 1 << 20; // a row or an event is far smaller
constexpr double AckInterval = 0.2;               // s between acknowledgement files

void putU16(std::string &out, std::uint32_t v) {
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v));
}
void putU32(std::string &out, std::uint32_t v) {
    putU16(out, v >> 16);
    putU16(out, v & 0xffff);
}
void putU64(std::string &out, std::uint64_t v) {
    putU32(out, static_cast<std::uint32_t>(v >> 32));
    putU32(out, static_cast<std::uint32_t>(v));
}
std::uint64_t getBE(const unsigned char *p, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | p[i];
    return v;
}

std::uint32_t crcOf(const std::string &body) {
    return static_cast<std::uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef *>(body.data()), static_cast<uInt>(body.size())));
}

// Body: seq (8), qos (1), retain (1), topic length (2), topic, payload.
std::string encodeBody(const QueuedMessage &m) {
    std::string body;
    putU64(body, m.seq);
    body.push_back(static_cast<char>(m.qos));
    body.push_back(m.retain ? 1 : 0);
    putU16(body, static_cast<std::uint32_t>(m.topic.size()));
    body += m.topic;
    body += m.payload;
    return body;
}

bool decodeBody(const std::string &body, QueuedMessage *m) {
    if (body.size() < 12) return false;
    const auto *p = reinterpret_cast<const unsigned char *>(body.data());
    const std::size_t topicLength = getBE(p + 10, 2);
    if (12 + topicLength > body.size()) return false;
    m->seq = getBE(p, 8);
    m->qos = p[8];
    m->retain = p[9] != 0;
    m->topic.assign(body, 12, topicLength);
    m->payload.assign(body, 12 + topicLength, std::string::npos);
    return true;
}

bool preadAll(int fd, void *buffer, std::size_t count, std::uint64_t offset) {
    auto *p = static_cast<char *>(buffer);
    while (count > 0) {
        const ssize_t n = pread(fd, p, count, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        count -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

// The record at `offset`: its body and the offset after it; false when there is no whole,
// intact record there.
bool readRecord(int fd, std::uint64_t offset, std::uint64_t size, std::string *body,
                std::uint64_t *end) {
    if (offset + HeaderBytes > size) return false;
    unsigned char header[HeaderBytes];
    if (!preadAll(fd, header, HeaderBytes, offset)) return false;
    const std::uint64_t length = getBE(header, 4);
    if (length > MaxRecordBytes || offset + HeaderBytes + length > size) return false;
    body->resize(length);
    if (length > 0 && !preadAll(fd, body->data(), length, offset + HeaderBytes)) return false;
    if (crcOf(*body) != getBE(header + 4, 4)) return false;
    *end = offset + HeaderBytes + length;
    return true;
}

bool writeAll(int fd, const std::string &data) {
    const char *p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        const ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

DiskQueue::~DiskQueue() {
    close();
}

void DiskQueue::close() {
    if (fd_ < 0) return;
    acknowledge(ackOffset_, true);
    fdatasync(fd_);
    ::close(fd_);
    fd_ = -1;
}

bool DiskQueue::open(const std::string &dir, std::uint64_t maxBytes, std::string *error) {
    close();
    maxBytes_ = maxBytes;
    dataPath_ = MakePathname(dir, "plant-queue.dat");
    ackPath_ = MakePathname(dir, "plant-queue.ack");
    fd_ = ::open(dataPath_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    struct stat st {};
    if (fd_ < 0 || fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        *error = "queue file cannot be opened: " + dataPath_;
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        return false;
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
    ackOffset_ = 0;
    lastSeq_ = 0;
    std::string ack;
    if (ReadWholeFile(ackPath_, &ack, 256) == 0) {
        unsigned long long offset = 0, seq = 0;
        if (std::sscanf(ack.c_str(), "%llu %llu", &offset, &seq) == 2) {
            ackOffset_ = offset;
            lastSeq_ = seq;
        }
    }
    // An offset beyond the file: the file was emptied and the kill came before the new
    // offset was written.
    if (ackOffset_ > size_) ackOffset_ = 0;
    // Count what is pending and cut off a torn tail.
    std::uint64_t offset = ackOffset_, end = 0;
    std::string body;
    pendingCount_ = 0;
    QueuedMessage m;
    while (readRecord(fd_, offset, size_, &body, &end)) {
        if (decodeBody(body, &m) && m.seq > lastSeq_) lastSeq_ = m.seq;
        ++pendingCount_;
        offset = end;
    }
    if (offset < size_) {
        if (ftruncate(fd_, static_cast<off_t>(offset)) != 0) {
            *error = "queue file cannot be repaired: " + dataPath_;
            return false;
        }
        size_ = offset;
    }
    savedAck_ = ackOffset_;
    readOffset_ = ackOffset_;
    readCount_ = 0;
    return true;
}

bool DiskQueue::append(const QueuedMessage &message) {
    if (fd_ < 0) return false;
    const std::string body = encodeBody(message);
    std::string record;
    putU32(record, static_cast<std::uint32_t>(body.size()));
    putU32(record, crcOf(body));
    record += body;
    if (size_ + record.size() > maxBytes_ && ackOffset_ > 0) compact();
    if (size_ + record.size() > maxBytes_) return false;
    if (lseek(fd_, static_cast<off_t>(size_), SEEK_SET) < 0 || !writeAll(fd_, record)) {
        // Whole or not at all: cut back what part of it landed.
        if (ftruncate(fd_, static_cast<off_t>(size_)) != 0) {
        }
        return false;
    }
    size_ += record.size();
    ++pendingCount_;
    return true;
}

void DiskQueue::sync() {
    if (fd_ >= 0) fdatasync(fd_);
}

bool DiskQueue::next(QueuedMessage *message, std::uint64_t *end) {
    if (fd_ < 0) return false;
    std::string body;
    std::uint64_t after = 0;
    if (!readRecord(fd_, readOffset_, size_, &body, &after)) return false;
    decodeBody(body, message);
    readOffset_ = after;
    ++readCount_;
    *end = after;
    return true;
}

void DiskQueue::acknowledge(std::uint64_t end, bool force) {
    if (fd_ < 0) return;
    if (end > ackOffset_ && end <= size_) {
        // Count the records between the old and the new offset.
        std::uint64_t offset = ackOffset_, after = 0;
        std::string body;
        while (offset < end && readRecord(fd_, offset, size_, &body, &after)) {
            offset = after;
            --pendingCount_;
            if (readCount_ > 0) --readCount_;
        }
        ackOffset_ = end;
    }
    if (ackOffset_ == size_ && size_ > 0 && readOffset_ == size_) {
        // All delivered: start the file anew. Emptied first, so that a kill between the two
        // steps leaves an offset beyond the end, which reads as "from the start".
        if (ftruncate(fd_, 0) == 0) {
            size_ = 0;
            ackOffset_ = 0;
            readOffset_ = 0;
            readCount_ = 0;
            writeAck();
            return;
        }
    }
    if (ackOffset_ != savedAck_ && (force || Timer() - lastAckWrite_ >= AckInterval)) writeAck();
}

bool DiskQueue::writeAck() {
    char text[64];
    std::snprintf(text, sizeof text, "%llu %llu\n", static_cast<unsigned long long>(ackOffset_),
                  static_cast<unsigned long long>(lastSeq_));
    lastAckWrite_ = Timer();
    if (WriteFileAtomically(ackPath_, text) != 0) return false;
    savedAck_ = ackOffset_;
    return true;
}

// Drops the delivered head of the file: the rest is copied to a new file that replaces it.
// The offset 0 is written before the swap, so a kill in between sends the delivered head once
// more (repeats the consumers drop) rather than skipping anything.
void DiskQueue::compact() {
    if (readOffset_ != ackOffset_) return; // records in flight keep their offsets
    const std::uint64_t keep = size_ - ackOffset_;
    std::string tail(keep, '\0');
    if (keep > 0 && !preadAll(fd_, tail.data(), keep, ackOffset_)) return;
    const std::string temp = dataPath_ + ".new";
    const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    if (!writeAll(fd, tail) || fdatasync(fd) != 0) {
        ::close(fd);
        unlink(temp.c_str());
        return;
    }
    const std::uint64_t oldAck = ackOffset_;
    ackOffset_ = 0;
    if (!writeAck() || rename(temp.c_str(), dataPath_.c_str()) != 0) {
        ackOffset_ = oldAck;
        writeAck();
        ::close(fd);
        unlink(temp.c_str());
        return;
    }
    ::close(fd_);
    fd_ = fd;
    size_ = keep;
    readOffset_ = 0;
}
