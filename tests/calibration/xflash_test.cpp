// Programming the external flash over the pseudo-terminal: the exact frames, their order, the
// stop at the first failure, and the page-1 records written and read back.
#include "calibfixture.h"

#include "acquisition.h"
#include "sensoridentity.h"

#include <QTimer>

#include <cstring>

namespace calibtest {
namespace {

using hxsim::Sensor;

// One row per sensor: the side as the program and as the simulator name it, the erase and write
// command numbers, and the status texts expected for the first erase, the frame at offset 8, the
// last erase and the last write. The slave texts carry two spaces after "slave" so that they are
// as long as the master ones.
struct TableCase {
    SensorSide side;
    Sensor simSide;
    std::uint16_t erase, write;
    const char *firstErase, *offset8, *lastErase, *lastWrite;
};

// The master uses commands 180 and 182 and the slave uses 100 and 102. Both write the same
// addresses, pages 2 to 9 (0x1200 to 0x19FF). An OK write text ends with the last word its frame
// covers: the frame at 0x1208 writes eight words up to 0x120F, and still shows PAGE2.
const TableCase kTableCases[] = {
    {SENSOR_MASTER, Sensor::Master, 180, 182, "XF-master-erase OK: PAGE2 ... 0x1200",
     "XF-master-write OK: PAGE2 ... 0x120F", "XF-master-erase OK: PAGE9 ... 0x1900",
     "XF-master-write OK: PAGE9 ... 0x19FF"},
    {SENSOR_SLAVE, Sensor::Slave, 100, 102, "XF-slave-erase  OK: PAGE2 ... 0x1200",
     "XF-slave-write  OK: PAGE2 ... 0x120F", "XF-slave-erase  OK: PAGE9 ... 0x1900",
     "XF-slave-write  OK: PAGE9 ... 0x19FF"},
};

class XFlashTest : public CalibTest {
  protected:
    // Runs a whole table write for one row, then checks every frame byte by byte, the flash
    // contents, the status texts and the bar graph's axis.
    void checkTableWrite(const TableCase &c);
    // Edit mode on the sensor's column with a table loaded from a file of `count` values.
    void prepare(SensorSide side, int count = 2048) {
        startWithSensor();
        SetCalibEditMode(0);
        SetCtrlVal(CalibPanel, CALIBPANEL_BINSWmasterslave, side == SENSOR_MASTER ? 1 : 0);
        chooseFile("TABLE.dat", CalibText(count));
        Fire(CC_PICBTNSelectCalibFile, CalibPanel, CALIBPANEL_PICBTNSelectCalibFile);
        // CalibText values are k * 7 + 1, so entry 1 reads 8 only if the file went into the chosen
        // side's table.
        ASSERT_EQ(LinearisationTable[side][1], 8);
        // The log and the status texts are emptied so that request index 0 is the first erase of
        // the write.
        sim->clearRequests();
        g_status.clear();
    }
    // page1 selects the 15-word record on page 1 and table selects the linearisation table; with
    // both 0 nothing is sent.
    void write(int page1, int table) {
        SetCtrlVal(CalibPanel, CALIBPANEL_BINSWWritePage1, page1);
        SetCtrlVal(CalibPanel, CALIBPANEL_BINSWWriteLinTable, table);
        Fire(CC_BTNWriteCalibXF, CalibPanel, CALIBPANEL_BTNWriteCalibXF);
    }
    // Searches every text shown on the main line, not just the last, because the write replaces
    // the text at each erase and frame.
    static bool shown(const std::string &text) {
        for (const std::string &t : texts(STATUS_MAIN))
            if (t == text) return true;
        return false;
    }
};

void XFlashTest::checkTableWrite(const TableCase &c) {
    SCOPED_TRACE(c.erase);
    prepare(c.side);
    write(0, 1);

    const auto requests = sim->requests();
    // 8 erases of 0x100 words each, then 2048 words in frames of 8: 8 + 256 = 264 requests.
    ASSERT_EQ(requests.size(), 264u);
    // Erase k targets 0x1200 + 0x100 * k. For k = 0 on the master the frame reads 00 55 00 B4 12
    // 00, since 180 is 0xB4, followed by 30 zero bytes up to byte 35.
    for (int page = 0; page < 8; ++page) {
        EXPECT_EQ(requests[page].command, c.erase);
        EXPECT_EQ(requests[page].argument, 0x1200 + 0x100 * page);
        const auto command = static_cast<std::uint8_t>(c.erase);
        const auto high = static_cast<std::uint8_t>(0x12 + page);
        const std::uint8_t expected[6] = {0x00, 0x55, 0x00, command, high, 0x00};
        EXPECT_EQ(std::memcmp(requests[page].raw.data(), expected, 6), 0);
        for (int b = 6; b < 36; ++b)
            ASSERT_EQ(requests[page].raw[b], 0) << "erase " << page << " byte " << b;
    }
    // Each write frame starts 8 words after the previous one, and its first data word is the
    // count, 8.
    for (int i = 0; i < 256; ++i) {
        const hxsim::RequestRecord &r = requests[8 + i];
        ASSERT_EQ(r.command, c.write) << i;
        ASSERT_EQ(r.argument, 0x1200 + 8 * i) << i;
        ASSERT_EQ(r.data[0], 8) << i;
    }
    // 00 55 00 B6 12 00 00 08, the first eight values high byte first, twelve zero bytes.
    const auto &first = requests[8].raw;
    const std::uint8_t head[8] = {0x00, 0x55, 0x00, static_cast<std::uint8_t>(c.write),
                                  0x12, 0x00, 0x00, 0x08};
    EXPECT_EQ(std::memcmp(first.data(), head, 8), 0);
    // Values go high byte first: k = 7 gives 50, sent as 0x00 0x32.
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(first[8 + 2 * k], (k * 7 + 1) >> 8);
        EXPECT_EQ(first[9 + 2 * k], (k * 7 + 1) & 0xFF);
    }
    // 8 header bytes plus 16 value bytes end at byte 24; the rest of the 36-byte frame is zero.
    for (int b = 24; b < 36; ++b)
        EXPECT_EQ(first[b], 0) << b;

    for (int k = 0; k < LinTableWords; ++k)
        ASSERT_EQ(sim->flashWord(c.simSide, 0x1200 + k), k * 7 + 1) << k;
    EXPECT_TRUE(shown(c.firstErase));
    EXPECT_TRUE(shown(c.lastErase));
    EXPECT_TRUE(shown(c.offset8)) << "a frame inside the page keeps the page's text";
    EXPECT_EQ(lastText(STATUS_MAIN), c.lastWrite);

    // After a table write the written sensor's bar graph is left on manual scaling from 4096 to
    // 6656.
    const int graph = c.side == SENSOR_MASTER ? PANEL_GRAPHBarMaster : PANEL_GRAPHBarSlave;
    int mode = -1;
    double min = 0.0, max = 0.0;
    GetAxisScalingMode(MainPanel, graph, VAL_XAXIS, &mode, &min, &max);
    EXPECT_EQ(mode, VAL_MANUAL);
    EXPECT_DOUBLE_EQ(min, 4096.0);
    EXPECT_DOUBLE_EQ(max, 6656.0);
}

TEST_F(XFlashTest, WritesTheMasterTableAsEightErasesThen256FramesOfEightWords) {
    checkTableWrite(kTableCases[0]);
}

TEST_F(XFlashTest, WritesTheSlaveTableWithItsOwnCommands) {
    checkTableWrite(kTableCases[1]);
}

TEST_F(XFlashTest, AShortFileFillsTheUpperHalfOfTheFlashTableWithZeros) {
    // With only 1024 values the write still sends all 256 frames, and words 1024 to 2047 go out as
    // zeros.
    prepare(SENSOR_MASTER, 1024);
    write(0, 1);
    ASSERT_EQ(sim->requests().size(), 264u);
    for (int k = 0; k < LinTableWords; ++k)
        ASSERT_EQ(sim->flashWord(Sensor::Master, 0x1200 + k), k < 1024 ? k * 7 + 1 : 0) << k;
}

TEST_F(XFlashTest, AFailedEraseStopsBeforeAnyWrite) {
    prepare(SENSOR_MASTER);
    // The fault hits the erase (command 180) at 0x1400, the third page erased. Pages 2 and 3 are
    // erased first, then the failure stops the write before any frame goes out.
    sim->injectFault({hxsim::FaultKind::FlashFail, 0x1400}, 1, 180);
    write(0, 1);
    const auto requests = sim->requests();
    ASSERT_EQ(requests.size(), 3u) << "erases of pages 2, 3 and 4, then nothing";
    EXPECT_EQ(requests[2].argument, 0x1400);
    EXPECT_TRUE(requestsOf(182).empty());
    EXPECT_EQ(LinkTimedOut, 1);
    EXPECT_EQ(lastText(STATUS_MAIN).rfind("XF-master-erase FAILED: PAGE4 ... 0x1400", 0), 0u)
        << lastText(STATUS_MAIN);
    // 0x1400 is table word 0x200 (0x1400 - 0x1200), which keeps its factory value because the
    // failed erase changed nothing.
    EXPECT_EQ(sim->flashWord(Sensor::Master, 0x1400), hxsim::SensorModel::factoryTableWord(0x200));
}

TEST_F(XFlashTest, AFailedWriteStopsAndNamesItsPageAndAddress) {
    prepare(SENSOR_SLAVE);
    // 0x1340 - 0x1200 = 0x140 = 320 words, which is frame 40. Frames 0 to 40 make 41 write
    // requests; with the 8 erases that is 49 requests, and 0x13xx is PAGE3.
    sim->injectFault({hxsim::FaultKind::FlashFail, 0x1340}, 1, 102);
    write(0, 1);
    const auto writes = requestsOf(102);
    ASSERT_EQ(requestsOf(100).size(), 8u);
    ASSERT_EQ(writes.size(), 41u) << "frames up to the failed one at 0x1340";
    EXPECT_EQ(writes.back().argument, 0x1340);
    EXPECT_EQ(sim->requests().size(), 49u);
    EXPECT_EQ(lastText(STATUS_MAIN).rfind("XF-slave-write FAILED: PAGE3 ... 0x1340", 0), 0u)
        << lastText(STATUS_MAIN);
}

TEST_F(XFlashTest, WritingWithNeitherOptionSendsNothing) {
    prepare(SENSOR_MASTER);
    write(0, 0);
    EXPECT_TRUE(sim->requests().empty());
}

// The slave's record sits at 0x110F. Word 1 is CalWord1, word 2 is CalWord2, word 12 is Range and
// word 14 is ScaleFactor, taken as the shown factor × 1024 and truncated.
TEST_F(XFlashTest, RecordsAreWrittenFromTheFieldsAndReadBack) {
    prepare(SENSOR_SLAVE);
    SetCtrlVal(CalibPanel, CALIBPANEL_NUMCalWord1Slave, 1234u);
    SetCtrlVal(CalibPanel, CALIBPANEL_NUMCalWord2Slave, 77u);
    SetCtrlVal(CalibPanel, CALIBPANEL_NUMRangeSlave, 23000u);
    SetCtrlVal(CalibPanel, CALIBPANEL_NUMScaleFactorSlave, 31.7509);
    write(1, 0);

    const auto writes = requestsOf(23);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].argument, 0x110F);
    EXPECT_EQ(writes[0].data[1], 1234);
    EXPECT_EQ(writes[0].data[2], 77);
    EXPECT_EQ(writes[0].data[12], 23000);
    EXPECT_EQ(writes[0].data[14], 32512) << "31.7509 x 1024 = 32512.92, truncated";
    EXPECT_EQ(lastText(STATUS_MAIN), "XF-write-slave  OK: PAGE1 ...");
    EXPECT_EQ(lastText(STATUS_TSD), "XF-write-slave  OK: PAGE1 ...");
    EXPECT_EQ(sim->flashWord(Sensor::Slave, 0x110F + 1), 1234);

    // Edits that were not written are replaced by what the flash holds.
    SetCtrlVal(CalibPanel, CALIBPANEL_NUMCalWord1Slave, 1u);
    SetCtrlVal(CalibPanel, CALIBPANEL_NUMCalWord1Master, 2u);
    // A read (command 24) goes out once for each sensor and overwrites both columns. The master's
    // 1055 is what its flash held, not the 2 typed here.
    Fire(CC_BTNReadCalibXF, CalibPanel, CALIBPANEL_BTNReadCalibXF);
    EXPECT_EQ(CtrlWord(CalibPanel, CALIBPANEL_NUMCalWord1Slave), 1234u);
    EXPECT_EQ(CtrlWord(CalibPanel, CALIBPANEL_NUMRangeSlave), 23000u);
    EXPECT_EQ(CtrlWord(CalibPanel, CALIBPANEL_NUMCalWord1Master), 1055u);
    EXPECT_EQ(requestsOf(24).size(), 2u);
}

TEST_F(XFlashTest, AnUnansweredRecordWriteDoesNotGoOnToTheTable) {
    prepare(SENSOR_MASTER);
    // The record frame gets no answer, so the table write that was also asked for never begins:
    // the log holds only that one request.
    sim->injectFault({hxsim::FaultKind::NoAnswer, 0}, 1, 23);
    write(1, 1);
    EXPECT_EQ(sim->requests().size(), 1u);
    EXPECT_EQ(LinkTimedOut, 1);
}

// WRITE XF while RUN goes on underneath: the record goes out between two measurement
// exchanges, and the cycle goes on afterwards, also when the record's acknowledge never came.
TEST_F(XFlashTest, ARecordWriteDuringRunHandsTheLinkBackToTheCycle) {
    prepare(SENSOR_MASTER);
    SetCtrlVal(CalibPanel, CALIBPANEL_NUMCalWord2Master, 4242u);
    sim->injectFault({hxsim::FaultKind::NoAnswer, 0}, 1, 23);
    // The log size right after the write returns; every request after it belongs to the
    // measurement cycle.
    std::size_t writtenAfter = 0;
    QTimer writer;
    writer.setSingleShot(true);
    QObject::connect(&writer, &QTimer::timeout, [&] {
        write(1, 0);
        writtenAfter = sim->requests().size();
        // Half a second after the write, StopFlag ends the run, so the cycle has time to send more
        // exchanges.
        QTimer::singleShot(500, [] { StopFlag = 1; });
    });
    writer.start(300);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // Sets StopFlag after 20 s, so a cycle that never hands the link back still ends the test.
    QObject::connect(&watchdog, &QTimer::timeout, [] { StopFlag = 1; });
    watchdog.start(20000);
    CC_BTNRun(MainPanel, PANEL_BTNRun, EVENT_COMMIT, nullptr, 0, 0);
    Pump(0.1);

    ASSERT_EQ(requestsOf(23).size(), 1u);
    // The frame reached the flash even though its acknowledge was withheld.
    EXPECT_EQ(sim->flashWord(Sensor::Master, 0x1100 + 2), 4242);
    EXPECT_EQ(lastText(STATUS_MAIN).find("Timeout"), std::string::npos) << "the cycle went on";
    const auto requests = sim->requests();
    ASSERT_GT(requests.size(), writtenAfter + 3) << "the cycle went on after the write";
    // After the write, only the cycle's commands 8 and 18 go out.
    for (std::size_t i = writtenAfter; i < requests.size(); ++i)
        EXPECT_TRUE(requests[i].command == 8 || requests[i].command == 18) << requests[i].command;
}

// A record read and written back unchanged reaches the flash bit for bit: the scale factor is
// shown as ScaleFactor / 1024 with six decimals, which k / 1024 does not always fit in (32002
// shows 31.252, and 31.252 x 1024 truncated is 32001), and the 32-bit fields span their range.
struct RecordCase {
    // 4 single words, 5 reserved words and three 32-bit fields of 2 words each pack into 15 words.
    std::uint16_t calWord0, calWord1, calWord2, count;
    std::uint16_t reserved[5];
    std::uint32_t offset, range, scale;
};
// The rows cover all zeros, all ones, the values on either side of 2^31 and 2^32, small and odd
// values, and 32002, whose shown factor does not simply multiply back.
const RecordCase kRecords[] = {
    {1, 1055, 0, 2048, {0, 0, 0, 0, 0}, 0, 10000, 32002},
    {0, 0, 0, 0, {0, 0, 0, 0, 0}, 0, 0, 0},
    {65535, 65000, 65535, 65535, {65535, 1, 2, 3, 65535}, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {7, 12345, 9, 1024, {9, 8, 7, 6, 5}, 4294967294u, 4294967294u, 4294967294u},
    {2, 1056, 7, 2048, {0, 0, 0, 0, 0}, 2147483648u, 2147483647u, 2147483647u},
    {3, 1000, 1, 7, {1, 0, 0, 0, 1}, 12345, 25000, 2147483648u},
    {4, 999, 2, 2048, {0, 0, 0, 0, 0}, 1, 1, 1},
    {5, 998, 3, 2048, {0, 0, 0, 0, 0}, 999, 4294966272u, 4294966273u},
    {6, 997, 4, 2048, {0, 0, 0, 0, 0}, 1000001, 3999999999u, 8},
    {8, 996, 5, 2048, {0, 0, 0, 0, 0}, 123456789, 10000, 3053052331u},
};

CalibrationRecord recordOf(const RecordCase &c) {
    CalibrationRecord r;
    r.CalWord0 = c.calWord0;
    r.CalWord1 = c.calWord1;
    r.CalWord2 = c.calWord2;
    r.LinValueCount = c.count;
    for (int i = 0; i < 5; ++i)
        r.Reserved[i] = c.reserved[i];
    r.VirtualOffset = c.offset;
    r.Range = c.range;
    r.ScaleFactor = c.scale;
    return r;
}

class RecordRoundTripTest : public XFlashTest {
  protected:
    // Puts `record` on the sensor's page 1, then forgets it, so that only a read brings it back.
    void program(SensorSide side, const CalibrationRecord &record) {
        ::Sensor.Calib[side] = record;
        // WriteCalibPage1 returns 1 once the record is written. The program's copy is then reset,
        // so the following read is the only way the values come back.
        ASSERT_EQ(WriteCalibPage1(side), 1);
        ::Sensor.Calib[side] = CalibrationRecord{};
        sim->clearRequests();
    }
    // The words the flash holds at the sensor's record address.
    std::vector<std::uint16_t> flashRecord(SensorSide side) const {
        // The two records sit next to each other: the master's fills 0x1100 to 0x110E and the
        // slave's starts at 0x110F.
        const std::uint16_t base = side == SENSOR_MASTER ? 0x1100 : 0x110F;
        std::vector<std::uint16_t> words;
        for (int i = 0; i < 15; ++i)
            words.push_back(
                sim->flashWord(side == SENSOR_MASTER ? hxsim::Sensor::Master : hxsim::Sensor::Slave,
                               static_cast<std::uint16_t>(base + i)));
        return words;
    }
    // The expected words are what PackCalibrationRecord makes of the record.
    static std::vector<std::uint16_t> packed(const CalibrationRecord &record) {
        std::uint16_t words[15] = {};
        PackCalibrationRecord(record, words);
        return {words, words + 15};
    }
    void expectSent(const CalibrationRecord &record, const char *what) {
        const auto writes = requestsOf(23);
        ASSERT_EQ(writes.size(), 1u) << what;
        // Only the first 15 data words of the single command-23 frame are compared.
        const std::vector<std::uint16_t> sent(writes[0].data.begin(), writes[0].data.begin() + 15);
        EXPECT_EQ(sent, packed(record)) << what << " scale " << record.ScaleFactor;
    }
};

TEST_F(RecordRoundTripTest, WriteXFSendsAnUnchangedRecordBitForBit) {
    startWithSensor();
    SetCalibEditMode(0);
    for (SensorSide side : {SENSOR_MASTER, SENSOR_SLAVE}) {
        SetCtrlVal(CalibPanel, CALIBPANEL_BINSWmasterslave, side == SENSOR_MASTER ? 1 : 0);
        for (const RecordCase &c : kRecords) {
            CalibrationRecord record = recordOf(c);
            if (side == SENSOR_SLAVE) record.VirtualOffset = 0; // the MASTER's, never taken
            program(side, record);
            const auto before = flashRecord(side);
            // Read, then write back unchanged: the frame must equal the packed record and the
            // flash must still hold the same words.
            Fire(CC_BTNReadCalibXF, CalibPanel, CALIBPANEL_BTNReadCalibXF);
            sim->clearRequests();
            write(1, 0);
            expectSent(record, side == SENSOR_MASTER ? "MASTER" : "SLAVE");
            EXPECT_EQ(flashRecord(side), before);
        }
    }
}

// The same round trip goes through the offset panel's READ and WRITE, and only for the master.
TEST_F(RecordRoundTripTest, OffsetWriteSendsTheReadRecordBitForBit) {
    startWithSensor();
    for (const RecordCase &c : kRecords) {
        const CalibrationRecord record = recordOf(c);
        program(SENSOR_MASTER, record);
        Fire(CC_CBTNReadOffset, OffsetPanel, OFFSETPANEL_CBTNReadOffset);
        sim->clearRequests();
        Fire(CC_CBTNWriteOffset, OffsetPanel, OFFSETPANEL_CBTNWriteOffset);
        expectSent(record, "offset view");
    }
}

// Every six-decimal display of k / 1024 gives k back, while a factor typed by hand is still
// taken x 1024 and truncated.
TEST_F(RecordRoundTripTest, TheShownScaleFactorMeansTheWordItWasShownFor) {
    startWithSensor();
    // Puts k / 1024 into the field, reads back what the six-decimal display keeps and converts it;
    // the test needs k again.
    const auto through = [](std::uint32_t k) {
        SetCtrlVal(CalibPanel, CALIBPANEL_NUMScaleFactorMaster, k / 1024.0);
        double shown = 0.0;
        GetCtrlVal(CalibPanel, CALIBPANEL_NUMScaleFactorMaster, &shown);
        return ScaleFactorField(shown);
    };
    std::vector<std::uint32_t> words;
    // Words 0 to 4999 cover the small factors.
    for (std::uint32_t k = 0; k < 5000; ++k)
        words.push_back(k);
    // Counts from 0xFFFFFFFF - 3000 up to 0xFFFFFFFF and stops when k wraps to 0, giving 3001
    // words.
    for (std::uint32_t k = 0xFFFFFFFFu - 3000; k != 0; ++k)
        words.push_back(k);
    // A fixed seed, so the 20000 spread words are the same on every run.
    std::uint32_t x = 2463534242u; // xorshift: words spread over the whole range
    for (int i = 0; i < 20000; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        words.push_back(x);
    }
    for (std::uint32_t k : words)
        ASSERT_EQ(through(k), k);
    EXPECT_EQ(ScaleFactorField(31.7509), 32512u) << "31.7509 x 1024 = 32512.92, truncated";
    // 31.252 × 1024 = 32002.048 and 31.2529 × 1024 = 32002.97 both truncate to 32002, while 31.75
    // × 1024 is exactly 32512.
    EXPECT_EQ(ScaleFactorField(31.252), 32002u);
    EXPECT_EQ(ScaleFactorField(31.2529), 32002u);
    EXPECT_EQ(ScaleFactorField(31.75), 32512u);
}

} // namespace
} // namespace calibtest
