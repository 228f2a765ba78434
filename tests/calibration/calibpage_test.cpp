// The calibration page: display and edit mode, loading calibration files.
#include "calibfixture.h"

#include "frontend.h"
#include "sensoridentity.h"

#include <QPlainTextEdit>

#include <cstring>

namespace calibtest {
namespace {

// Each column's six record fields are listed in the same order, so expectMode can check both
// columns with one loop of six.
const int kMasterFields[] = {CALIBPANEL_NUMCalWord1Master, CALIBPANEL_NUMCalWord0Master,
                             CALIBPANEL_NUMCalWord2Master, CALIBPANEL_NUMVirtualOffsetMaster,
                             CALIBPANEL_NUMRangeMaster,    CALIBPANEL_NUMScaleFactorMaster};
const int kSlaveFields[] = {CALIBPANEL_NUMCalWord1Slave, CALIBPANEL_NUMCalWord0Slave,
                            CALIBPANEL_NUMCalWord2Slave, CALIBPANEL_NUMVirtualOffsetSlave,
                            CALIBPANEL_NUMRangeSlave,    CALIBPANEL_NUMScaleFactorSlave};
// These are shown only in edit mode, where they take the place of the information box.
const int kEditOnly[] = {CALIBPANEL_BTNWriteCalibXF, CALIBPANEL_BTNReadCalibXF,
                         CALIBPANEL_BINSWWritePage1, CALIBPANEL_BINSWWriteLinTable};

class CalibPageTest : public CalibTest {
  protected:
    // Checks every visible sign of one mode. In edit mode the information box is hidden, the XF
    // buttons and write options are shown, the file button is usable and the record fields are
    // editable on white. In display mode the fields are grey indicators. The linearisation switch
    // stays usable and reads 0 in both modes, so a set option never outlasts a mode change.
    void expectMode(bool edit) {
        EXPECT_EQ(CalibEditMode, edit ? 1 : 0);
        EXPECT_EQ(CtrlInt(CalibPanel, CALIBPANEL_TBOXCalibration, ATTR_VISIBLE), edit ? 0 : 1);
        for (int control : kEditOnly)
            EXPECT_EQ(CtrlInt(CalibPanel, control, ATTR_VISIBLE), edit ? 1 : 0) << control;
        EXPECT_EQ(CtrlInt(CalibPanel, CALIBPANEL_PICBTNSelectCalibFile, ATTR_DIMMED), edit ? 0 : 1);
        for (const int *fields : {kMasterFields, kSlaveFields}) {
            for (int i = 0; i < 6; ++i) {
                EXPECT_EQ(CtrlInt(CalibPanel, fields[i], ATTR_CTRL_MODE),
                          edit ? VAL_HOT : VAL_INDICATOR);
                EXPECT_EQ(CtrlInt(CalibPanel, fields[i], ATTR_TEXT_BGCOLOR),
                          edit ? 0xFFFFFF : 0xE0E0E0);
            }
        }
        EXPECT_EQ(CtrlInt(CalibPanel, CALIBPANEL_BINSWWriteLinTable, ATTR_DIMMED), 0);
        int table = 1;
        GetCtrlVal(CalibPanel, CALIBPANEL_BINSWWriteLinTable, &table);
        EXPECT_EQ(table, 0) << "the linearisation option is cleared either way";
    }
    int dimmed(int panel, int control) { return CtrlInt(panel, control, ATTR_DIMMED); }
    // Sends a right double click as the mouse would and then pumps events so the page's handler
    // runs before the caller checks. qobject_cast gives null for any widget that is not a text
    // box, and that widget then takes the click itself.
    void rightDoubleClick(int control) {
        QWidget *target = widget(CalibPanel, control);
        // A text box takes the mouse in its viewport, as a real double click arrives.
        if (auto *box = qobject_cast<QPlainTextEdit *>(target)) target = box->viewport();
        QTest::mouseDClick(target, Qt::RightButton);
        Pump(0.02);
    }
};

TEST_F(CalibPageTest, RightDoubleClicksSwitchBetweenDisplayAndEditMode) {
    startWithSensor();
    DisplayPanel(CalibPanel);
    expectMode(false);
    EXPECT_EQ(dimmed(MainPanel, PANEL_BTNSend), 0);

    // Entering edit mode also dims the setpoint and the mode switch, and Send and Get on the main
    // panel.
    rightDoubleClick(CALIBPANEL_TBOXCalibration);
    expectMode(true);
    for (int control : {CALIBPANEL_NUMSetpoint, CALIBPANEL_BINSWmMode})
        EXPECT_EQ(dimmed(CalibPanel, control), 1);
    EXPECT_EQ(dimmed(MainPanel, PANEL_BTNSend), 1);
    EXPECT_EQ(dimmed(MainPanel, PANEL_BTNGet), 1);

    // Setting the option before leaving lets expectMode(false) show that leaving clears it.
    SetCtrlVal(CalibPanel, CALIBPANEL_BINSWWriteLinTable, 1);
    // In edit mode the XF buttons stand where the information box stood.
    rightDoubleClick(CALIBPANEL_BTNWriteCalibXF);
    expectMode(false);
    EXPECT_EQ(dimmed(CalibPanel, CALIBPANEL_NUMSetpoint), 0);
    EXPECT_EQ(dimmed(MainPanel, PANEL_BTNSend), 0);
    EXPECT_EQ(dimmed(MainPanel, PANEL_BTNGet), 0);
    // Requests were cleared by startWithSensor, so any request here would have come from the mode
    // changes.
    EXPECT_TRUE(sim->requests().empty()) << "a right double click sends nothing";
}

// SetCalibEditMode(0) enters edit mode and 1 leaves it, the reverse of the CalibEditMode flag.
// Leaving edit mode restores Send and Get as they stood before, so buttons dimmed for a missing
// link stay dimmed.
TEST_F(CalibPageTest, LeavingEditModeKeepsSendAndGetDimmedWithoutALink) {
    startWithSensor();
    SetCommandButtonsDimmed(1); // as a failed identification leaves them
    SetCalibEditMode(0);
    SetCalibEditMode(1);
    EXPECT_EQ(dimmed(MainPanel, PANEL_BTNSend), 1);
    EXPECT_EQ(dimmed(MainPanel, PANEL_BTNGet), 1);
    SetCalibEditMode(1); // display mode twice changes nothing
    EXPECT_EQ(dimmed(MainPanel, PANEL_BTNSend), 1);
}

TEST_F(CalibPageTest, AFileLoadsIntoTheChosenSensorOnly) {
    startWithSensor();
    SetCalibEditMode(0);
    SetCtrlVal(CalibPanel, CALIBPANEL_BINSWmasterslave, 0); // SLAVE
    const CalibrationRecord masterBefore = Sensor.Calib[SENSOR_MASTER];
    // This is set after the copy, so the MASTER record differs from masterBefore only in its
    // offset, which the SLAVE column is expected to show.
    Sensor.Calib[SENSOR_MASTER].VirtualOffset = 4321;
    // Every byte is 0xEE, so each word reads 0xEEEE and any word the load wrote into the MASTER
    // table would show.
    std::memset(LinearisationTable, 0xEE, sizeof LinearisationTable);
    const std::string path = chooseFile("SLAVE-1024.dat", CalibText(1024, 2001, 15000));

    // The callback gets its path from the popup hook, which answers with the file written by
    // chooseFile.
    Fire(CC_PICBTNSelectCalibFile, CalibPanel, CALIBPANEL_PICBTNSelectCalibFile);

    EXPECT_EQ(CtrlText(CalibPanel, CALIBPANEL_TBOXCalibFile), path);
    const CalibrationRecord &slave = Sensor.Calib[SENSOR_SLAVE];
    EXPECT_EQ(slave.CalWord1, 2001);
    EXPECT_EQ(slave.CalWord0, 3);
    EXPECT_EQ(slave.CalWord2, 9);
    EXPECT_EQ(slave.Range, 15000u);
    EXPECT_EQ(slave.LinValueCount, 1024);
    for (int k = 0; k < LinTableWords; ++k)
        ASSERT_EQ(LinearisationTable[SENSOR_SLAVE][k], k < 1024 ? k * 7 + 1 : 0) << k;
    EXPECT_EQ(LinearisationTable[SENSOR_MASTER][5], 0xEEEE) << "the MASTER table is untouched";
    EXPECT_EQ(Sensor.Calib[SENSOR_MASTER].CalWord1, masterBefore.CalWord1);
    EXPECT_EQ(CtrlWord(CalibPanel, CALIBPANEL_NUMCalWord1Slave), 2001u);
    EXPECT_EQ(CtrlWord(CalibPanel, CALIBPANEL_NUMRangeSlave), 15000u);
    EXPECT_EQ(CtrlWord(CalibPanel, CALIBPANEL_NUMVirtualOffsetSlave), 4321u)
        << "the SLAVE column shows the MASTER's offset";
    EXPECT_EQ(CtrlWord(CalibPanel, CALIBPANEL_NUMCalWord1Master), masterBefore.CalWord1);
}

TEST_F(CalibPageTest, AFaultyOrCancelledFileChangesNothing) {
    startWithSensor();
    SetCalibEditMode(0);
    SetCtrlVal(CalibPanel, CALIBPANEL_BINSWmasterslave, 1); // MASTER
    // A good 2048-value file is loaded first, giving the MASTER record and table a known state
    // that each refused or cancelled choice must leave as it is.
    chooseFile("GOOD.dat", CalibText(2048, 1500, 11000));
    Fire(CC_PICBTNSelectCalibFile, CalibPanel, CALIBPANEL_PICBTNSelectCalibFile);
    ASSERT_EQ(Sensor.Calib[SENSOR_MASTER].CalWord1, 1500);
    const CalibrationRecord before = Sensor.Calib[SENSOR_MASTER];
    std::uint16_t tableBefore[LinTableWords];
    std::memcpy(tableBefore, LinearisationTable[SENSOR_MASTER], sizeof tableBefore);

    struct Case {
        const char *what;
        std::string text; // empty: the operator cancels the popup
        const char *status;
    };
    // The first 300 characters end partway through the values, so too few are read. The second
    // file's values follow the count with no section line.
    const Case cases[] = {
        {"values missing", CalibText(2048, 1700, 13000).substr(0, 300), "too few values"},
        {"no [XFLASH]", "[HEADER]\nA\t1700\nB\t1\nC\t13000\nD\t1\nE\t2048\n1 2 3\n", "[XFLASH]"},
        {"cancelled", "", nullptr},
    };
    for (const Case &c : cases) {
        g_status.clear();
        // An empty answer path makes AnswerFile report that no file was chosen.
        if (c.text.empty())
            g_answerPath.clear();
        else
            chooseFile("BAD.dat", c.text);
        Fire(CC_PICBTNSelectCalibFile, CalibPanel, CALIBPANEL_PICBTNSelectCalibFile);
        // Even after the earlier good load, a refused or cancelled choice leaves NoCalibFileText
        // in the file box.
        EXPECT_EQ(CtrlText(CalibPanel, CALIBPANEL_TBOXCalibFile), NoCalibFileText) << c.what;
        const CalibrationRecord &now = Sensor.Calib[SENSOR_MASTER];
        EXPECT_EQ(now.CalWord1, before.CalWord1) << c.what;
        EXPECT_EQ(now.Range, before.Range) << c.what;
        EXPECT_EQ(now.CalWord0, before.CalWord0) << c.what;
        EXPECT_EQ(std::memcmp(tableBefore, LinearisationTable[SENSOR_MASTER], sizeof tableBefore),
                  0)
            << c.what;
        EXPECT_EQ(CtrlWord(CalibPanel, CALIBPANEL_NUMCalWord1Master), 1500u) << c.what;
        // A refusal puts the reader's reason on the main status line, while a cancel puts nothing
        // there.
        if (c.status)
            EXPECT_NE(lastText(STATUS_MAIN).find(c.status), std::string::npos)
                << c.what << ": " << lastText(STATUS_MAIN);
        else
            EXPECT_TRUE(texts(STATUS_MAIN).empty()) << c.what;
    }
}

} // namespace
} // namespace calibtest
