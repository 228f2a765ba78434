// The virtual offset view: the calculation, and the offset written to and read from the
// MASTER's XF page 1 in µm.
#include "calibfixture.h"

#include "sensoridentity.h"

namespace calibtest {
namespace {

using hxsim::Sensor;

class OffsetTest : public CalibTest {
  protected:
    void set(int control, double mm) { SetCtrlVal(OffsetPanel, control, mm); }
    // The MASTER's offset as the flash holds it (record words 9 and 10, high half first).
    std::uint32_t flashOffset() const {
        // An offset of 12345 µm fits in the low word, so word 9 is 0 and word 10 holds all of it.
        return static_cast<std::uint32_t>(sim->flashWord(Sensor::Master, 0x1100 + 9)) << 16 |
               sim->flashWord(Sensor::Master, 0x1100 + 10);
    }
};

TEST_F(OffsetTest, CalculateTakesBothValuesFromTheReferenceAndStopsAtZero) {
    startWithSensor();
    struct Case {
        double reference, slave, master, offset;
    };
    // The offset is the reference less both values, held at zero. 100 - 30 - 20 = 50; 40 - 30 - 20
    // = -10 shows as 0; and 50 gives exactly 0.
    const Case cases[] = {
        {100.0, 30.0, 20.0, 50.0}, {40.0, 30.0, 20.0, 0.0}, {50.0, 30.0, 20.0, 0.0}};
    for (const Case &c : cases) {
        set(OFFSETPANEL_NUMOffsetReference, c.reference);
        set(OFFSETPANEL_NUMOffsetSlave, c.slave);
        set(OFFSETPANEL_NUMOffsetMaster, c.master);
        Fire(CC_CBTNCalculateOffset, OffsetPanel, OFFSETPANEL_CBTNCalculateOffset);
        EXPECT_DOUBLE_EQ(CtrlDouble(OffsetPanel, OFFSETPANEL_NUMVirtualOffset), c.offset)
            << c.reference;
    }
    EXPECT_TRUE(sim->requests().empty()) << "CALCULATE sends nothing";
}

TEST_F(OffsetTest, WriteSendsTheOffsetInMicrometresAndReadShowsIt) {
    startWithSensor();
    struct Case {
        double shown;
        std::uint32_t um;
        double readBack;
    };
    // 12.3456 mm is 12345 µm; 1.001 lies a hair below 1.001 in binary and is still 1001 µm.
    const Case cases[] = {{12.3456, 12345, 12.345}, {1.001, 1001, 1.001}, {0.0, 0, 0.0}};
    // 12.3456 mm becomes 12345 µm with the fraction of a micrometre dropped, so the read shows
    // 12.345 rather than the value typed.
    for (const Case &c : cases) {
        set(OFFSETPANEL_NUMVirtualOffset, c.shown);
        Fire(CC_CBTNWriteOffset, OffsetPanel, OFFSETPANEL_CBTNWriteOffset);
        EXPECT_EQ(flashOffset(), c.um) << c.shown;
        EXPECT_EQ(lastText(STATUS_MAIN), "XF-write-master OK: PAGE1 ...");
        EXPECT_EQ(CtrlWord(CalibPanel, CALIBPANEL_NUMVirtualOffsetMaster), c.um)
            << "the calibration page shows the offset the record holds";

        set(OFFSETPANEL_NUMVirtualOffset, 99.0);
        // The view was set to 99 just before, so the value it shows after the read comes from the
        // flash.
        Fire(CC_CBTNReadOffset, OffsetPanel, OFFSETPANEL_CBTNReadOffset);
        EXPECT_DOUBLE_EQ(CtrlDouble(OffsetPanel, OFFSETPANEL_NUMVirtualOffset), c.readBack);
    }
    // Command 23 carries the page-1 writes, one per case, each with argument 0x1100, the record
    // base that flashOffset reads. Words 1 and 14 are other MASTER record words that the write
    // sends along.
    const auto writes = requestsOf(23);
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0].argument, 0x1100);
    EXPECT_EQ(writes[0].data[1], 1055) << "the rest of the MASTER record goes along";
    EXPECT_EQ(writes[0].data[14], 32512);
}

TEST_F(OffsetTest, AFailedReadLeavesTheViewAndAFailedWriteKeepsTheNewOffset) {
    startWithSensor();
    set(OFFSETPANEL_NUMVirtualOffset, 3.5);
    // One NoAnswer fault on command 24, the read, so the view keeps its 3.5 and the status shows a
    // timeout.
    sim->injectFault({hxsim::FaultKind::NoAnswer, 0}, 1, 24);
    Fire(CC_CBTNReadOffset, OffsetPanel, OFFSETPANEL_CBTNReadOffset);
    EXPECT_DOUBLE_EQ(CtrlDouble(OffsetPanel, OFFSETPANEL_NUMVirtualOffset), 3.5);
    EXPECT_EQ(lastText(STATUS_MAIN), "Timeout-RS-232...");

    sim->injectFault({hxsim::FaultKind::NoAnswer, 0}, 1, 23);
    Fire(CC_CBTNWriteOffset, OffsetPanel, OFFSETPANEL_CBTNWriteOffset);
    EXPECT_EQ(lastText(STATUS_MAIN), "Timeout-RS-232...");
    // Even though the write failed, the MASTER record keeps 3.5 mm as 3500 µm.
    EXPECT_EQ(::Sensor.Calib[SENSOR_MASTER].VirtualOffset, 3500u);
    // A later page-1 write from the calibration page sends the kept offset again.
    sim->clearRequests();
    SetCtrlVal(CalibPanel, CALIBPANEL_BINSWmasterslave, 1);
    SetCtrlVal(CalibPanel, CALIBPANEL_BINSWWritePage1, 1);
    Fire(CC_BTNWriteCalibXF, CalibPanel, CALIBPANEL_BTNWriteCalibXF);
    const auto writes = requestsOf(23);
    ASSERT_EQ(writes.size(), 1u);
    // Word 10 is the low half of the offset, 3500, and after this write the flash holds it.
    EXPECT_EQ(writes[0].data[10], 3500);
    EXPECT_EQ(flashOffset(), 3500u);
}

} // namespace
} // namespace calibtest
