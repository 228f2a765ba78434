// Byte-level framing of the sensor link as the evaluation electronics see it.
//
// This is deliberately a second, independent implementation of the 36-byte frame: the
// application's own link code is tested against it over a real pseudo-terminal, so the two must
// not share code. Every word is big-endian (high byte first); nothing is ever cast from a struct.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace hxsim {

inline constexpr std::size_t FrameBytes = 36;
inline constexpr std::size_t DataWords = 15; // request data words 0-14 (frame words 3-17)
inline constexpr std::uint8_t RequestSync0 = 0x00;
inline constexpr std::uint8_t RequestSync1 = 0x55;
inline constexpr std::uint16_t ResponseSync = 0x00AA;

using Bytes = std::vector<std::uint8_t>;
using RawFrame = std::array<std::uint8_t, FrameBytes>;
using DataBlock = std::array<std::uint16_t, DataWords>;

// A request as the sensor reads it: frame words 1 and 2, then the 15 data words.
struct Request {
    std::uint16_t command = 0;
    std::uint16_t argument = 0;
    DataBlock data{};
};

inline std::uint16_t getWord(const std::uint8_t *bytes, std::size_t word) {
    return static_cast<std::uint16_t>((bytes[2 * word] << 8) | bytes[2 * word + 1]);
}

inline void putWord(std::uint8_t *bytes, std::size_t word, std::uint16_t value) {
    bytes[2 * word] = static_cast<std::uint8_t>(value >> 8);
    bytes[2 * word + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

// True when the 36 bytes start with the request sync 0x00 0x55.
bool hasRequestSync(const RawFrame &raw);

Request decodeRequest(const RawFrame &raw);

// Builds a request frame; the sensor never sends one, but tests drive the simulator with it.
RawFrame encodeRequest(const Request &request);

// Response frame: word 0 = 0x00AA, word 1 = code, word 2 = word2, words 3-17 = data.
Bytes encodeResponse(std::uint16_t code, std::uint16_t word2, const DataBlock &data);

// Measurement response: word 0 = 0x00AA, word 1 = code, words 2-17 = the 16 payload words.
Bytes encodeMeasurement(std::uint16_t code, const std::array<std::uint16_t, 16> &payload);

// Raw big-endian word block (video blocks): 2 bytes per word, no header.
Bytes encodeWords(const std::uint16_t *words, std::size_t count);

// Splits a 32-bit value into two words, the high half first (parameter frames, calibration).
inline void putHighFirst(std::uint16_t *words, std::uint32_t value) {
    words[0] = static_cast<std::uint16_t>(value >> 16);
    words[1] = static_cast<std::uint16_t>(value & 0xFFFF);
}

inline std::uint32_t getHighFirst(const std::uint16_t *words) {
    return (static_cast<std::uint32_t>(words[0]) << 16) | words[1];
}

// Splits a 32-bit value into two words, the low half first (measurement responses).
inline void putLowFirst(std::uint16_t *words, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    words[0] = static_cast<std::uint16_t>(bits & 0xFFFF);
    words[1] = static_cast<std::uint16_t>(bits >> 16);
}

inline std::int32_t getLowFirst(const std::uint16_t *words) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(words[1]) << 16) | words[0]);
}

} // namespace hxsim
