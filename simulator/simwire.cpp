/*
 * Packs and unpacks the 36-byte frames word by word through getWord and putWord, which place word
 * k at bytes 2k and 2k+1. Requests arrive as fixed arrays; answers leave as byte vectors.
 */
#include "simwire.h"

namespace hxsim {

bool hasRequestSync(const RawFrame &raw) {
    return raw[0] == RequestSync0 && raw[1] == RequestSync1;
}

// Word 0, the sync, is not checked here. Data word i is frame word 3+i, so the last one reads
// bytes 34 and 35.
Request decodeRequest(const RawFrame &raw) {
    Request request;
    request.command = getWord(raw.data(), 1);
    request.argument = getWord(raw.data(), 2);
    for (std::size_t i = 0; i < DataWords; ++i)
        request.data[i] = getWord(raw.data(), 3 + i);
    return request;
}

RawFrame encodeRequest(const Request &request) {
    RawFrame raw{};
    raw[0] = RequestSync0;
    raw[1] = RequestSync1;
    putWord(raw.data(), 1, request.command);
    putWord(raw.data(), 2, request.argument);
    for (std::size_t i = 0; i < DataWords; ++i)
        putWord(raw.data(), 3 + i, request.data[i]);
    return raw;
}

Bytes encodeResponse(std::uint16_t code, std::uint16_t word2, const DataBlock &data) {
    Bytes bytes(FrameBytes, 0);
    putWord(bytes.data(), 0, ResponseSync);
    putWord(bytes.data(), 1, code);
    putWord(bytes.data(), 2, word2);
    for (std::size_t i = 0; i < DataWords; ++i)
        putWord(bytes.data(), 3 + i, data[i]);
    return bytes;
}

// There is no separate word 2: the payload starts at frame word 2, and its sixteenth word fills
// frame word 17.
Bytes encodeMeasurement(std::uint16_t code, const std::array<std::uint16_t, 16> &payload) {
    Bytes bytes(FrameBytes, 0);
    putWord(bytes.data(), 0, ResponseSync);
    putWord(bytes.data(), 1, code);
    for (std::size_t i = 0; i < payload.size(); ++i)
        putWord(bytes.data(), 2 + i, payload[i]);
    return bytes;
}

Bytes encodeWords(const std::uint16_t *words, std::size_t count) {
    // A count of zero gives an empty vector.
    Bytes bytes(2 * count, 0);
    for (std::size_t i = 0; i < count; ++i)
        putWord(bytes.data(), i, words[i]);
    return bytes;
}

} // namespace hxsim
