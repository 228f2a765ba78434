// Building and decoding the 36-byte frame, byte by byte.
#include "com232.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(Frame, BuildTxFrameWritesBigEndianWordsAfterTheSync) {
    std::memset(RequestBuffer, 0xCC, sizeof RequestBuffer);
    std::uint16_t payload[PayloadWords];
    for (int i = 0; i < PayloadWords; ++i)
        payload[i] = static_cast<std::uint16_t>(0x0101 * (i + 1) + 0x1000 * (i % 3));
    BuildTxFrame(0x12B4, 0xABCD, payload);

    const unsigned char head[] = {0x00, 0x55, 0x12, 0xB4, 0xAB, 0xCD};
    EXPECT_EQ(std::memcmp(RequestBuffer, head, sizeof head), 0);
    for (int i = 0; i < RequestDataWords; ++i) {
        EXPECT_EQ(RequestBuffer[6 + 2 * i], payload[i] >> 8) << "word " << i;
        EXPECT_EQ(RequestBuffer[7 + 2 * i], payload[i] & 0xFF) << "word " << i;
    }
    // Payload word 15 is never sent and nothing beyond the frame is touched.
    EXPECT_EQ(RequestBuffer[FrameBytes], 0xCC);
}

TEST(Frame, DecodeRxFrameLayoutsByResponseCode) {
    struct Case {
        std::uint16_t codeWord;
        int result;
        bool measurement; // 16 words from byte 4, else 15 words from byte 6
    };
    const Case cases[] = {
        {8, 8, true},       {18, 18, true},     {19, 19, true},     {10, 1, false},
        {1, 1, false},      {0, 1, false},      {2, 1, false},      {0x8000, 1, false},
        {0xFFF8, 1, false}, {0xFFFF, 1, false}, {0x0108, 1, false},
    };
    for (const Case &c : cases) {
        for (int i = 0; i < FrameBytes; ++i)
            ReceiveBuffer[i] = static_cast<unsigned char>(0x30 + i);
        ReceiveBuffer[2] = static_cast<unsigned char>(c.codeWord >> 8);
        ReceiveBuffer[3] = static_cast<unsigned char>(c.codeWord & 0xFF);
        for (auto &w : FramePayload)
            w = 0x5A5A;

        EXPECT_EQ(DecodeRxFrame(), c.result) << "code word " << c.codeWord;
        const int first = c.measurement ? 4 : 6;
        const int words = c.measurement ? 16 : 15;
        for (int i = 0; i < words; ++i) {
            const int b = first + 2 * i;
            EXPECT_EQ(FramePayload[i], (ReceiveBuffer[b] << 8) | ReceiveBuffer[b + 1])
                << "code word " << c.codeWord << " payload word " << i;
        }
        if (!c.measurement) {
            EXPECT_EQ(FramePayload[15], 0x5A5A) << "word 15 must be kept";
        }
    }
}

// Long enough for the longest text of ours with a cause behind it (a failed flash write that
// names the page, the address and why); anything longer is cut at the store's size.
TEST(Frame, StatusTextIsCutToItsStore) {
    const std::string kept(200, 'k');
    SetStatusText(kept.c_str());
    EXPECT_EQ(std::string(StatusText), kept);
    std::string longText(StatusTextMax + 50, 'x');
    SetStatusText(longText.c_str());
    EXPECT_EQ(std::strlen(StatusText), static_cast<std::size_t>(StatusTextMax));
    SetStatusText("Line Ok!");
    EXPECT_STREQ(StatusText, "Line Ok!");
}

} // namespace
