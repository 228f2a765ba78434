// External flash of both sensors: page-1 records, page erase, word writes.
#include "simfixture.h"

namespace hxtest {
namespace {

using hxsim::Sensor;

TEST(SimFlash, Page1RecordsStartWithTheFactoryValues) {
    RunningSim s;
    ASSERT_EQ(s.started, 1);
    for (const std::uint16_t address : {0x1100, 0x110F}) {
        const Bytes r = s.peer->exchange(24, address);
        ASSERT_EQ(r.size(), 36u);
        EXPECT_EQ(wordAt(r, 1), 24);
        EXPECT_EQ(wordAt(r, 2), address);
        const Words15 expected = {1, 1055, 0, 2048, 0, 0, 0, 0, 0, 0, 0, 0, 10000, 0, 32512};
        EXPECT_EQ(dataWords(r), expected) << std::hex << address;
    }
}

TEST(SimFlash, RecordWriteReadsBackPerSensor) {
    RunningSim s;
    ASSERT_EQ(s.started, 1);
    const Words15 record = {2, 1234, 3, 1024, 5, 6, 7, 8, 9, 0, 300, 0, 20000, 0, 40960};
    const Bytes ack = s.peer->exchange(23, 0x110F, record);
    EXPECT_EQ(wordAt(ack, 1), 23);
    EXPECT_EQ(dataWords(s.peer->exchange(24, 0x110F)), record);
    EXPECT_EQ(wordAt(s.peer->exchange(24, 0x1100), 4), 1055) << "MASTER record untouched";
    EXPECT_EQ(s.sim.flashWord(Sensor::Slave, 0x1110), 1234);
}

TEST(SimFlash, MeasurementScaleFollowsTheRecordedRange) {
    RunningSim s(steppedOptions(1));
    ASSERT_EQ(s.started, 1);
    Words15 record = dataWords(s.peer->exchange(24, 0x1100));
    record[12] = 20000;
    s.peer->exchange(23, 0x1100, record);
    const Bytes r19 = s.peer->exchange(19);
    EXPECT_EQ(lowFirst(r19, 2), wordAt(r19, 10) * 20000 / 4096);
}

TEST(SimFlash, EraseAndWriteActOnOneSensorsPages) {
    RunningSim s;
    ASSERT_EQ(s.started, 1);
    Words15 write = {8, 10, 11, 12, 13, 14, 15, 16, 17};
    EXPECT_EQ(wordAt(s.peer->exchange(102, 0x1308, write), 1), 102);
    EXPECT_EQ(wordAt(s.peer->exchange(182, 0x1308, write), 1), 182);
    EXPECT_EQ(wordAt(s.peer->exchange(180, 0x1300), 1), 180);
    for (std::uint16_t k = 0; k < 8; ++k) {
        EXPECT_EQ(s.sim.flashWord(Sensor::Slave, 0x1308 + k), 10 + k);
        EXPECT_EQ(s.sim.flashWord(Sensor::Master, 0x1308 + k), 0xFFFF);
    }
    EXPECT_EQ(s.sim.flashWord(Sensor::Slave, 0x1310), 0xFFFF) << "only the counted words";
    s.peer->exchange(100, 0x1300);
    EXPECT_EQ(s.sim.flashWord(Sensor::Slave, 0x1308), 0xFFFF);
}

TEST(SimFlash, ErasedPage1ReadsAsNoRecord) {
    RunningSim s;
    ASSERT_EQ(s.started, 1);
    s.peer->exchange(180, 0x1100);
    const Bytes r = s.peer->exchange(24, 0x1100);
    EXPECT_EQ(wordAt(r, 4), 0xFFFF); // CalWord1 above 65000: the page holds no record
    EXPECT_EQ(wordAt(s.peer->exchange(24, 0x110F), 4), 1055) << "the SLAVE has its own flash";
}

} // namespace
} // namespace hxtest
