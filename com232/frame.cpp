// The 36-byte frame: 18 big-endian words, built and read byte by byte.
#include "com232.h"

namespace {

void putWord(unsigned char *bytes, int word, std::uint16_t value) {
    bytes[2 * word] = static_cast<unsigned char>(value >> 8);
    bytes[2 * word + 1] = static_cast<unsigned char>(value & 0xFF);
}

std::uint16_t getWord(const unsigned char *bytes, int word) {
    return static_cast<std::uint16_t>((bytes[2 * word] << 8) | bytes[2 * word + 1]);
}

bool isMeasurementCode(int code) {
    return code == 8 || code == 18 || code == 19;
}

} // namespace

void BuildTxFrame(std::uint16_t command, std::uint16_t argument, const std::uint16_t *payload) {
    RequestBuffer[0] = 0x00;
    RequestBuffer[1] = 0x55;
    putWord(RequestBuffer, 1, command);
    putWord(RequestBuffer, 2, argument);
    for (int i = 0; i < RequestDataWords; ++i)
        putWord(RequestBuffer, 3 + i, payload ? payload[i] : 0);
}

int DecodeRxFrame() {
    const int code = static_cast<std::int16_t>(getWord(ReceiveBuffer, 1));
    if (isMeasurementCode(code)) {
        for (int i = 0; i < PayloadWords; ++i)
            FramePayload[i] = getWord(ReceiveBuffer, 2 + i);
        return code;
    }
    // Frame word 2 is not payload here (the hardware information keeps its family there).
    for (int i = 0; i < RequestDataWords; ++i)
        FramePayload[i] = getWord(ReceiveBuffer, 3 + i);
    return 1;
}
