// External flash of both sensors: page-1 records, page erase, word writes.
#include "simfixture.h"

namespace hxtest {
namespace {

using hxsim::Sensor;
using namespace std::chrono_literals;

// A refused request gets no answer; a short look is enough, since acknowledges come at once.
bool unanswered(LinePeer &peer, std::uint16_t command, std::uint16_t address,
                const Words15 &data = {}) {
    // Any bytes that arrive within 300 ms, even a partial frame, make this false. An empty read is
    // what counts as refused.
    peer.send(command, address, data);
    return peer.read(36, 300ms).empty();
}

// 0x1100 reads the MASTER record and 0x110F the SLAVE one. Both start with the same 15 factory
// words, and answer word 2 echoes the address.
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

// Command 23 at 0x110F rewrites only the SLAVE record. The sensor model then holds the record's
// second word, 1234, at SLAVE flash 0x1110.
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

// Record word 12 is the range. With it at 20000, MASTER pixel 2048 must read 2048 * 20000 / 4096 =
// 10000 in the low-first pair at words 2 and 3.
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
    // Flash addresses map to factory index address minus 0x1200, so 0x1308 starts as factory word
    // 0x108. Command 100 then erases the SLAVE page at 0x1300 to 0xFFFF.
    EXPECT_EQ(s.sim.flashWord(Sensor::Slave, 0x1308), hxsim::SensorModel::factoryTableWord(0x108));
    EXPECT_EQ(wordAt(s.peer->exchange(100, 0x1300), 1), 100);
    EXPECT_EQ(s.sim.flashWord(Sensor::Slave, 0x1308), 0xFFFF);
    // Data word 0 counts the words that follow, so 10 to 17 land at 0x1308 to 0x130F.
    const Words15 write = {8, 10, 11, 12, 13, 14, 15, 16, 17};
    EXPECT_EQ(wordAt(s.peer->exchange(102, 0x1308, write), 1), 102);
    for (std::uint16_t k = 0; k < 8; ++k) {
        EXPECT_EQ(s.sim.flashWord(Sensor::Slave, 0x1308 + k), 10 + k);
        // The MASTER copy of the same addresses keeps its factory words.
        EXPECT_EQ(s.sim.flashWord(Sensor::Master, 0x1308 + k),
                  hxsim::SensorModel::factoryTableWord(0x108 + k));
    }
    EXPECT_EQ(s.sim.flashWord(Sensor::Slave, 0x1310), 0xFFFF) << "only the counted words";
    EXPECT_EQ(s.sim.counters().flashRefused, 0u);
}

// What a real flash cannot do is refused without an answer and leaves the flash as it was.
TEST(SimFlash, RefusesWritesARealFlashCouldNotDo) {
    RunningSim s;
    ASSERT_EQ(s.started, 1);
    // Both MASTER pages are erased first, so each case below fails only for its stated reason.
    s.peer->exchange(180, 0x1200);
    s.peer->exchange(180, 0x1300);
    struct Case {
        const char *what;
        std::uint16_t address;
        std::uint16_t count;
    };
    const Case cases[] = {
        {"page 4 was not erased", 0x1400, 8},
        {"nine words in one frame", 0x1200, 9},
        {"no words", 0x1200, 0},
        {"reaches past the page", 0x12FC, 8},
        {"outside the flash", 0x1A00, 8},
    };
    for (const Case &c : cases) {
        Words15 write = {c.count, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        EXPECT_TRUE(unanswered(*s.peer, 182, c.address, write)) << c.what;
    }
    EXPECT_EQ(s.sim.flashWord(Sensor::Master, 0x1400), hxsim::SensorModel::factoryTableWord(0x200));
    // 0x1200 and 0x12FF staying erased shows that the refused writes at 0x1200 and 0x12FC wrote
    // nothing, not even the words inside the page.
    EXPECT_EQ(s.sim.flashWord(Sensor::Master, 0x1200), 0xFFFF);
    EXPECT_EQ(s.sim.flashWord(Sensor::Master, 0x12FF), 0xFFFF);

    const Words15 first = {8, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(s.peer->exchange(182, 0x1200, first).size(), 36u);
    const Words15 again = {8, 9, 9, 9, 9, 9, 9, 9, 9};
    // 0x1204 was written by the frame above, so a second write there is refused within the same
    // erase.
    EXPECT_TRUE(unanswered(*s.peer, 182, 0x1204, again)) << "words written since the erase";
    EXPECT_EQ(s.sim.flashWord(Sensor::Master, 0x1204), 5);
    // Six refusals: the five cases plus the repeated write. None counts as unknown.
    EXPECT_EQ(s.sim.counters().flashRefused, 6u);
    EXPECT_EQ(s.sim.counters().unknown, 0u);
}

TEST(SimFlash, FailsAnEraseOrAWriteOnRequest) {
    RunningSim s;
    ASSERT_EQ(s.started, 1);
    std::string error;
    // The spec reads kind:argument@command#count, here FLASHFAIL at 4608 (0x1200) for command 180,
    // once.
    const auto rule = hxsim::parseFaultRule("flashfail:4608@180#1", error);
    ASSERT_TRUE(rule) << error;
    EXPECT_EQ(rule->fault.kind, hxsim::FaultKind::FlashFail);
    s.sim.injectFault(rule->fault, rule->remaining, rule->command);
    s.sim.injectFault({hxsim::FaultKind::FlashFail, 0x1308}, 1, 102);

    // Command 100 erases SLAVE flash and the rule is tied to 180, so this erase goes through.
    EXPECT_TRUE(s.peer->exchange(100, 0x1200).size() == 36u) << "the SLAVE's erase is not hit";
    EXPECT_TRUE(s.peer->exchange(180, 0x1300).size() == 36u) << "another page is not hit";
    // The matching erase gets no answer, and MASTER 0x1200 keeps factory word 0: a failed erase
    // changes nothing.
    EXPECT_TRUE(unanswered(*s.peer, 180, 0x1200));
    EXPECT_EQ(s.sim.flashWord(Sensor::Master, 0x1200), hxsim::SensorModel::factoryTableWord(0));
    EXPECT_EQ(s.peer->exchange(180, 0x1200).size(), 36u) << "the rule was used up";

    s.peer->exchange(100, 0x1300);
    const Words15 write = {8, 1, 2, 3, 4, 5, 6, 7, 8};
    // The eight words from 0x1300 stop at 0x1307, so the rule at 0x1308 is not reached until the
    // next write starts there.
    EXPECT_EQ(s.peer->exchange(102, 0x1300, write).size(), 36u);
    EXPECT_TRUE(unanswered(*s.peer, 102, 0x1308, write));
    // The failed write leaves 0x1308 as the erase at 0x1300 left it.
    EXPECT_EQ(s.sim.flashWord(Sensor::Slave, 0x1308), 0xFFFF);
    EXPECT_EQ(s.peer->exchange(24, 0x1100).size(), 36u) << "other commands answer as before";
}

TEST(SimFlash, ErasedPage1ReadsAsNoRecord) {
    RunningSim s;
    ASSERT_EQ(s.started, 1);
    s.peer->exchange(180, 0x1100);
    const Bytes r = s.peer->exchange(24, 0x1100);
    EXPECT_EQ(wordAt(r, 4), 0xFFFF); // CalWord1 above 65000: the page holds no record
    // The SLAVE record lies in the same address range but in the SLAVE's own flash, so the MASTER
    // erase leaves its 1055.
    EXPECT_EQ(wordAt(s.peer->exchange(24, 0x110F), 4), 1055) << "the SLAVE has its own flash";
}

} // namespace
} // namespace hxtest
