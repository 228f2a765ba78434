// The program's end of the simulated line, reduced to plain POSIX calls: open the slave path,
// write request bytes, read what comes back. Requests are built byte by byte here, independent of
// the simulator's own framing code, so a test checks the simulator against a second reading.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace hxtest {

using Bytes = std::vector<std::uint8_t>;
using Words15 = std::array<std::uint16_t, 15>;
using namespace std::chrono_literals;

// 36 request bytes: 0x00 0x55, command, argument, 15 data words, all high byte first.
Bytes requestBytes(std::uint16_t command, std::uint16_t argument, const Words15 &data = {});

// Big-endian word i of a byte string (0 when out of range).
std::uint16_t wordAt(const Bytes &bytes, std::size_t word);

class LinePeer {
  public:
    explicit LinePeer(const std::string &path);
    ~LinePeer();
    LinePeer(const LinePeer &) = delete;
    LinePeer &operator=(const LinePeer &) = delete;

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    // Sets the line to `baud` bits per second, as a program reopening its port would.
    void setSpeed(int baud);
    void write(const Bytes &bytes);
    void send(std::uint16_t command, std::uint16_t argument = 0, const Words15 &data = {});
    // Reads until count bytes arrived or timeout passed; returns what arrived.
    Bytes read(std::size_t count, std::chrono::milliseconds timeout = 2000ms);
    // Reads everything that arrives until the line stayed silent for quiet.
    Bytes readUntilQuiet(std::chrono::milliseconds quiet);
    // send + read(count).
    Bytes exchange(std::uint16_t command, std::uint16_t argument = 0, const Words15 &data = {},
                   std::size_t count = 36);

  private:
    int fd_ = -1;
};

} // namespace hxtest
