// GET and SEND against the simulated sensor and real parameter files, and the memory radios.
#include "paramfixture.h"

#include "inifile.h"
#include "utility.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdint>
#include <string>
#include <vector>

namespace paramtest {
namespace {

// GET and SEND alone: the threshold-curve reads that follow a GET belong to the video unit and
// are tested with it.
class TransferTest : public ParamTest {
  protected:
    // Starts the base fixture's sensor, then passes nullptr to SetThresholdCurveReader so no
    // threshold-curve reads follow a GET. Every test in this file that calls startWithSensor
    // reaches this version, so the request logs they check hold only GET and SEND traffic.
    void startWithSensor(bool touchScreen = false) {
        ParamTest::startWithSensor(touchScreen);
        SetThresholdCurveReader(nullptr);
    }
};
using hxsim::Memory;

// SampleSet() as its parameter file.
const char kSampleFile[] = "[PARA0]\r\n"
                           "Eval-Mode = 3\r\n"
                           "Trigger-Mode = 2\r\n"
                           "Analog-Out-Mode = 1\r\n"
                           "Hardware-Mode = 2\r\n"
                           "Average = 16\r\n"
                           "Polarity = 0\r\n"
                           "Analog-Out-Zoom = 5\r\n"
                           "Measurement-Mode = 1\r\n"
                           "RS-232-Baudrate = 1\r\n"
                           "um-Lower-Tolerance = 2500\r\n"
                           "um-Upper-Tolerance = 1500\r\n"
                           "um-Setpoint = -1294967296\r\n"
                           "\r\n"
                           "[PARA1]\r\n"
                           "Power = 800\r\n"
                           "Video-Thd-Fix = 30\r\n"
                           "Video-Thd-Auto = 60\r\n"
                           "Teach-Value [pix] = 1000\r\n"
                           "Eval-Begin [pix] = 10\r\n"
                           "Eval-End [pix] = 4000\r\n"
                           "Operation-Mode = 1\r\n"
                           "Video-Thd-Mode = 1\r\n"
                           "Video-Smooth = 2\r\n"
                           "RS-232-Mode = 0\r\n"
                           "Para10 = 0\r\n"
                           "Para11 = 0\r\n"
                           "Para12 = 0\r\n"
                           "um-Teach-Value = 12345\r\n"
                           "\r\n"
                           "[PARA2]\r\n"
                           "Power = 300\r\n"
                           "Video-Thd-Fix = 40\r\n"
                           "Video-Thd-Auto = 70\r\n"
                           "Teach-Value [pix] = 2000\r\n"
                           "Eval-Begin [pix] = 20\r\n"
                           "Eval-End [pix] = 3000\r\n"
                           "Operation-Mode = 0\r\n"
                           "Video-Thd-Mode = 0\r\n"
                           "Video-Smooth = 3\r\n"
                           "Para9 = 0\r\n"
                           "Para10 = 7\r\n"
                           "Para11 = 0\r\n"
                           "Para12 = 0\r\n"
                           "um-Teach-Value = -1\r\n"
                           "\r\n";

// Returns the whole text, or the marker "(no file)" whenever ReadWholeFile reports a negative
// result. The file-writing cases compare against that marker when no file could be made.
std::string readFile(const std::string &path) {
    std::string text;
    if (ReadWholeFile(path, &text) < 0) return "(no file)";
    return text;
}

// A few inputs of both front ends that show the set.
void expectPanelsShow(const ParameterSetRecord &set) {
    // Checks a drop-down and numeric inputs on both the main and touch-screen panels, so a set
    // that reached only one front end fails here.
    EXPECT_EQ(CtrlValue(Para0Panel, PARA0PANEL_DropEvalMode), set.PARA0.EvalMode);
    EXPECT_EQ(CtrlValue(TsdPara0Panel, TSDPARA0PANEL_DropEvalMode), set.PARA0.EvalMode);
    EXPECT_EQ(CtrlValue(Para1Panel, PARA1PANEL_NUMPower), set.PARA1.Power);
    EXPECT_EQ(CtrlValue(TsdPara2Panel, TSDPARA2PANEL_NUMEvalEnd), set.PARA2.EvalEndPix);
    // The panel shows the stored tolerance divided by 1000; the sample's 1500 appears as 1.5.
    EXPECT_DOUBLE_EQ(CtrlDouble(Para0Panel, PARA0PANEL_NUMToleranceUP),
                     set.PARA0.umUpperTolerance / 1000.0);
    // The cast to std::int32_t reads the stored setpoint as signed before scaling, so a value with
    // the top bit set is shown negative, as the sample file's negative um-Setpoint is.
    EXPECT_DOUBLE_EQ(CtrlDouble(TsdPara0Panel, TSDPARA0PANEL_NUMSetpoint),
                     static_cast<std::int32_t>(set.PARA0.umSetpoint) / 1000.0);
}

// Loads a set into the chosen simulator memory as its three frames. Each frame starts
// zero-initialised, so any words past what Packed returns stay zero.
void setSensorMemory(hxsim::SensorSim &sim, Memory memory, const ParameterSetRecord &set) {
    for (int frame = 0; frame < 3; ++frame) {
        const auto words = Packed(set, frame);
        hxsim::ParameterFrame f{};
        // Copies only the packed words; the frame must be at least as long as Packed's output.
        std::copy(words.begin(), words.end(), f.begin());
        sim.setParameterFrame(memory, frame, f);
    }
}

// Compares only the first Packed(set, frame).size() words of each frame; any words after them are
// not checked.
void expectSensorMemory(const hxsim::SensorSim &sim, Memory memory, const ParameterSetRecord &set) {
    for (int frame = 0; frame < 3; ++frame) {
        const hxsim::ParameterFrame f = sim.parameterFrame(memory, frame);
        const auto words = Packed(set, frame);
        EXPECT_TRUE(std::equal(words.begin(), words.end(), f.begin())) << "frame " << frame;
    }
}

// ---- GET from the sensor ------------------------------------------------------------------

TEST_F(TransferTest, GetWithoutAnswersStopsAtTheFirstFrameAndShowsTheOldSetValidated) {
    startWithSensor();
    showSet(SampleSet());
    // This typed value is expected to be replaced by the old set, because a failed GET shows the
    // set again (expected keeps the sample's Power).
    type(Para1Panel, PARA1PANEL_NUMPower, 999); // an unsent edit is replaced by the set
    // Written straight into ParameterSet, bypassing the panels; the expected set below shows 5000
    // replaced by 4096.
    ParameterSet.PARA2.EvalEndPix = 5000;       // beyond the line: shown as the line's end
    // With Forever, every request from here on goes unanswered.
    sim->injectFault(hxsim::Fault{hxsim::FaultKind::NoAnswer, 0}, hxsim::Forever);

    const double start = Timer();
    click(MainPanel, PANEL_BTNGet);
    // The click only returns after the whole wait for an answer, so at least LinkTimeout seconds
    // pass.
    EXPECT_GE(Timer() - start, LinkTimeout);

    std::vector<std::uint16_t> commands, arguments;
    for (const hxsim::RequestRecord &r : sim->requests()) {
        commands.push_back(r.command);
        arguments.push_back(r.argument);
    }
    // Only two requests: command 0 with argument 0 for the dummy frame, then command 2 for frame
    // 0. No request for frame 1 follows, because GET stops at the first timeout.
    EXPECT_EQ(commands, (std::vector<std::uint16_t>{0, 2})); // the dummy frame first
    EXPECT_EQ(arguments, (std::vector<std::uint16_t>{0, 0}));
    const std::string waiting = "Waiting for parameter-frame ...";
    const std::string timeout = "Timeout-RS-232...";
    EXPECT_EQ(texts(STATUS_MAIN),
              (std::vector<std::string>{"Writing RS-232 dummy frame ok!", waiting, timeout,
                                        timeout + " - PARA0 not read, set unchanged!"}));
    // The only difference from the old set is the validation: EvalEndPix 5000 becomes 4096.
    ParameterSetRecord expected = SampleSet();
    expected.PARA2.EvalEndPix = 4096;
    EXPECT_EQ(ParameterSet, expected);
    expectPanelsShow(expected);
}

TEST_F(TransferTest, GetFromRamShowsTheSensorsParameters) {
    startWithSensor();
    // RAM holds the sample set before GET, so the equality below shows GET read RAM.
    setSensorMemory(*sim, Memory::Ram, SampleSet());
    // GET must leave StopFlag at 1 however it found it.
    StopFlag = 0; // as if a cycle ran: GET ends it
    click(MainPanel, PANEL_BTNGet);
    EXPECT_EQ(StopFlag, 1);
    EXPECT_EQ(ParameterSet, SampleSet());
    expectPanelsShow(SampleSet());
    EXPECT_EQ(texts(STATUS_MAIN).back(), "Parameter-frame received! - Line Ok!");
}

// Firmware before 318 offers fewer averaging choices to the operator; a value the sensor holds
// beyond them is shown as it is and goes back unchanged.
TEST_F(TransferTest, OldFirmwareKeepsAnAverageItDoesNotOfferThroughGetAndSend) {
    // Family 1 with firmware 317, which is below the 318 named in the comment above.
    hxsim::Options options = hxsim::optionsForFamily(1);
    options.firmwareVersion = 317;
    startSimulator(options);
    start();
    double offered = 0.0;
    // The input's largest offered value is read to show that 16 is beyond what the operator may
    // choose.
    GetCtrlAttribute(Para0Panel, PARA0PANEL_NUMAverage, ATTR_MAX_VALUE, &offered);
    EXPECT_LT(offered, 16.0);
    // Guards the premise: the sample set must hold an average of 16 for this test to mean
    // anything.
    ASSERT_EQ(SampleSet().PARA0.Average, 16);
    setSensorMemory(*sim, Memory::Ram, SampleSet());

    click(MainPanel, PANEL_BTNGet);
    // Both front ends show 16, even though the main panel's input does not offer it.
    EXPECT_EQ(CtrlValue(Para0Panel, PARA0PANEL_NUMAverage), 16);
    EXPECT_EQ(CtrlValue(TsdPara0Panel, TSDPARA0PANEL_NUMAverage), 16);
    click(MainPanel, PANEL_BTNSend);
    // SEND writes RAM back identical, so the 16 was not clamped on its way back.
    expectSensorMemory(*sim, Memory::Ram, SampleSet());
}

// ---- SEND to the sensor -------------------------------------------------------------------

struct SendCase {
    // Used as the suffix of each instantiated test name.
    const char *name;
    bool touchScreen;
    // When true, the test clicks the EEPROM radio before sending.
    bool eeprom;
    // The command expected in each of the three SEND requests: 1 for RAM and 3 for EEPROM in the
    // instantiation below.
    std::uint16_t command;
};

class SendTest : public TransferTest, public ::testing::WithParamInterface<SendCase> {};

TEST_P(SendTest, WritesThreeFramesOfTheFrontEndsInputsAndWaitsForNoAnswer) {
    const SendCase c = GetParam();
    startWithSensor(c.touchScreen);
    // Status and buttons are taken from the panel of the front end in use.
    const int panel = c.touchScreen ? TsdPanel : MainPanel;
    showSet(SampleSet());
    if (c.eeprom) click(panel, c.touchScreen ? TSDPANEL_RBTEeprom : PANEL_RBTEeprom);
    // An edit on the front end in use goes out; one on the other front end does not.
    type(c.touchScreen ? TsdPara1Panel : Para1Panel,
         c.touchScreen ? TSDPARA1PANEL_NUMPower : PARA1PANEL_NUMPower, 654);
    // Power is set to 111 on the other front end; this edit must not reach the sent set.
    type(c.touchScreen ? Para1Panel : TsdPara1Panel,
         c.touchScreen ? PARA1PANEL_NUMPower : TSDPARA1PANEL_NUMPower, 111);
    // Clearing requests and status lines leaves only the SEND's own traffic for the checks below.
    sim->clearRequests();
    g_status.clear();

    click(panel, c.touchScreen ? TSDPANEL_BTNSend : PANEL_BTNSend);

    ParameterSetRecord sent = SampleSet();
    sent.PARA1.Power = 654;
    EXPECT_EQ(ParameterSet, sent);
    const auto log = sim->requests();
    // Exactly three requests, with no dummy frame. Each request's argument is the frame index, and
    // its data begins with that frame's packed words.
    ASSERT_EQ(log.size(), 3u);
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(log[frame].command, c.command);
        EXPECT_EQ(log[frame].argument, frame);
        const auto words = Packed(sent, frame);
        EXPECT_TRUE(std::equal(words.begin(), words.end(), log[frame].data.begin()))
            << "frame " << frame;
    }
    // Only the memory chosen by the radio is checked for the sent set.
    expectSensorMemory(*sim, c.eeprom ? Memory::Eeprom : Memory::Ram, sent);
    // Both status lines show the progress. Only the front end in use gets "Transmit..." first.
    const std::vector<std::string> progress = {"Sending Para-Frame 0 ...",
                                               "Sending Para-Frame 1 ...", "Line Ok!"};
    std::vector<std::string> front = progress;
    front.insert(front.begin(), "Transmit...");
    EXPECT_EQ(texts(c.touchScreen ? STATUS_TSD : STATUS_MAIN), front);
    EXPECT_EQ(texts(c.touchScreen ? STATUS_MAIN : STATUS_TSD), progress);
}

// The lambda names each instance after SendCase::name, e.g.
// Memories/SendTest.WritesThreeFramesOfTheFrontEndsInputsAndWaitsForNoAnswer/MainToEeprom.
INSTANTIATE_TEST_SUITE_P(Memories, SendTest,
                         ::testing::Values(SendCase{"MainToRam", false, false, 1},
                                           SendCase{"MainToEeprom", false, true, 3},
                                           SendCase{"TouchScreenToRam", true, false, 1}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(TransferTest, SendToEepromThenGetFromEepromRoundTrips) {
    startWithSensor();
    // A snapshot of RAM frame 0 taken before SEND, to prove SEND to EEPROM leaves RAM alone.
    const hxsim::ParameterFrame ramPara0 = sim->parameterFrame(Memory::Ram, 0);
    showSet(SampleSet());
    click(MainPanel, PANEL_RBTEeprom);
    // ParameterMemory is 2 for EEPROM; other tests here show 1 for RAM and 3 for a file.
    EXPECT_EQ(ParameterMemory, 2);
    click(MainPanel, PANEL_BTNSend);
    EXPECT_EQ(sim->parameterFrame(Memory::Ram, 0), ramPara0); // RAM is not touched

    // An empty set is shown first, so only a working GET can bring the sample back.
    showSet(ParameterSetRecord{});
    sim->clearRequests();
    click(MainPanel, PANEL_BTNGet);
    // Four requests: the dummy frame, then one for each of the three frames. The last uses command
    // 4, the EEPROM read.
    EXPECT_EQ(sim->requests().size(), 4u); // the dummy frame and three requests
    EXPECT_EQ(sim->requests().back().command, 4);
    EXPECT_EQ(ParameterSet, SampleSet());
    expectPanelsShow(SampleSet());
}

// ---- parameter files ------------------------------------------------------------------------

TEST_F(TransferTest, SendToAFileWritesItByteForByteAndGetFromItRestoresThePanels) {
    startWithSensor();
    std::string programDir;
    // The project folder is where the file popup is expected to open, as checked at the end.
    ASSERT_EQ(GetProjectDir(&programDir), 0);
    const std::string path = programDir + "/mine.ini";
    showSet(SampleSet());
    click(MainPanel, PANEL_RBTFile);
    EXPECT_EQ(ParameterMemory, 3);
    // The popup stub answers "new file" with this path, so no overwrite question is asked.
    g_filePopup.answer = VAL_NEW_FILE_SELECTED;
    g_filePopup.path = path;

    click(MainPanel, PANEL_BTNSend);
    // The written file must equal kSampleFile exactly, CRLF line ends and the closing blank line
    // included.
    EXPECT_EQ(readFile(path), kSampleFile);
    EXPECT_EQ(texts(STATUS_MAIN),
              (std::vector<std::string>{"Transmit...", "Parameter saved to file!"}));
    // SEND remembers the file's path, so the following GET can offer it.
    EXPECT_EQ(ParameterFilePath, path);

    showSet(ParameterSetRecord{});
    // Only the popup's answer changes for GET; g_filePopup.path still names the file just written.
    g_filePopup.answer = VAL_EXISTING_FILE_SELECTED;
    g_status.clear();
    click(MainPanel, PANEL_BTNGet);
    EXPECT_EQ(ParameterSet, SampleSet());
    expectPanelsShow(SampleSet());
    EXPECT_EQ(texts(STATUS_MAIN), std::vector<std::string>{"Parameter read from file!"});

    EXPECT_TRUE(sim->requests().empty()); // neither touches the line, not even a dummy frame
    // The popup stub records one entry per call, in order: the save popup for SEND, then the load
    // popup for GET.
    EXPECT_EQ(g_filePopup.titles, (std::vector<std::string>{SendFileTitle, GetFileTitle}));
    EXPECT_EQ(g_filePopup.buttons, (std::vector<int>{VAL_SAVE_BUTTON, VAL_LOAD_BUTTON}));
    EXPECT_EQ(g_filePopup.directories, (std::vector<std::string>{programDir, programDir}));
    EXPECT_TRUE(g_confirm.questions.empty()); // a new file needs no question
}

TEST_F(TransferTest, SendToAFileReportsWhatBecameOfTheFile) {
    struct Case {
        const char *name;
        // Null means the path is deleted and nothing is written there before the SEND.
        const char *oldContent; // null: no file there before
        int popup;
        int confirm;
        bool missingFolder;
        const char *status;
        // Null means the file must afterwards equal kSampleFile.
        const char *content; // afterwards; null: as the sample set
        // The number of overwrite questions expected from g_confirm.
        int questions;
    };
    // Cancelling keeps the old file without a question. An existing file costs one question:
    // refusing keeps "old", accepting writes the sample. A missing folder asks nothing and leaves
    // no file.
    const Case cases[] = {
        {"cancelled", "old", VAL_NO_FILE_SELECTED, 0, false, "Parameter saving to file failed!",
         "old", 0},
        {"overwrite refused", "old", VAL_EXISTING_FILE_SELECTED, 0, false,
         "Parameter not saved to file!", "old", 1},
        {"overwrite accepted", "old", VAL_EXISTING_FILE_SELECTED, 1, false,
         "Parameter saved to file!", nullptr, 1},
        {"cannot be written", nullptr, VAL_NEW_FILE_SELECTED, 0, true,
         "Parameter file could not be written!", "(no file)", 0},
    };
    startWithSensor();
    showSet(SampleSet());
    click(MainPanel, PANEL_RBTFile);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // missingFolder points into a folder under home that is never created, so the write must
        // fail.
        const std::string path = home + (c.missingFolder ? "/no-folder/p.ini" : "/p.ini");
        // Every case reuses p.ini, so the file left by the previous case is removed first.
        DeleteFile(path);
        if (c.oldContent) {
            ASSERT_EQ(WriteFileAtomically(path, c.oldContent), 0);
        }
        g_filePopup.answer = c.popup;
        g_filePopup.path = path;
        // Sets the confirm stub's answer and empties the questions it records.
        g_confirm = {c.confirm, {}};
        g_status.clear();

        click(MainPanel, PANEL_BTNSend);

        EXPECT_EQ(texts(STATUS_MAIN), (std::vector<std::string>{"Transmit...", c.status}));
        EXPECT_EQ(readFile(path), c.content ? c.content : kSampleFile);
        // ASSERT rather than EXPECT, so questions[0] is read only when the count is right.
        ASSERT_EQ(g_confirm.questions.size(), static_cast<std::size_t>(c.questions));
        if (c.questions) {
            EXPECT_EQ(g_confirm.questions[0],
                      "ATTENTION!|Parameter-File already exists - overwrite ?");
        }
    }
}

// Files that are not parameter files: the popup cancelled, a file that is gone, a FIFO (whose
// open would wait for a writer), a file far beyond any parameter file, and one of binary noise
// that holds none of the keys.
// SEND to a file that is a link to a FIFO or a device node (made in the test's own folder):
// the target stays what it is, and the status line does not say the set was saved.
TEST_F(TransferTest, SendToAFileLeavesAnythingButARegularFileUntouched) {
    // The FIFO must be made. The device node is optional: if mknod fails, as it does without the
    // privilege to make device nodes, only the FIFO is checked.
    ASSERT_EQ(mkfifo((home + "/fifo").c_str(), 0600), 0);
    // Each target is paired with the file type it must still have after SEND.
    std::vector<std::pair<std::string, mode_t>> targets = {{"fifo", S_IFIFO}};
    if (mknod((home + "/null").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0)
        targets.push_back({"null", S_IFCHR});
    startWithSensor();
    showSet(SampleSet());
    click(MainPanel, PANEL_RBTFile);
    for (const auto &[target, type] : targets) {
        SCOPED_TRACE(target);
        const std::string link = home + "/" + target + ".ini";
        // The link's target is relative, so it resolves inside home, where both the link and the
        // target live.
        ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
        // Each target is sent to twice, once through the link and once by its own path.
        for (const std::string &path : {link, home + "/" + target}) {
            g_filePopup.answer = VAL_EXISTING_FILE_SELECTED;
            g_filePopup.path = path;
            // Overwrite is accepted, so the refusal can come only from the file's type.
            g_confirm = {1, {}};
            g_status.clear();
            click(MainPanel, PANEL_BTNSend);
            EXPECT_EQ(texts(STATUS_MAIN),
                      (std::vector<std::string>{"Transmit...", ParamNotRegularText}));
            // lstat does not follow links, so the first call checks the target's own type and the
            // second that the link is still a link.
            struct stat st {};
            ASSERT_EQ(lstat((home + "/" + target).c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & S_IFMT, type);
            ASSERT_EQ(lstat(link.c_str(), &st), 0);
            EXPECT_TRUE(S_ISLNK(st.st_mode));
        }
    }
}

TEST_F(TransferTest, GetFromAFileThatIsNotReadKeepsThePanelsAsTheyAre) {
    struct Case {
        const char *name;
        int popup;
        const char *file;
        const char *status;
    };
    const Case cases[] = {
        {"cancelled", VAL_NO_FILE_SELECTED, "gone.ini", "Parameter not read from file!"},
        {"unreadable", VAL_EXISTING_FILE_SELECTED, "gone.ini", "Parameter file could not be read!"},
        {"FIFO", VAL_EXISTING_FILE_SELECTED, "fifo.ini", "Parameter file could not be read!"},
        {"huge", VAL_EXISTING_FILE_SELECTED, "huge.ini", "Parameter file could not be read!"},
        {"no keys", VAL_EXISTING_FILE_SELECTED, "noise.ini", ParamNoneInFileText},
    };
    ASSERT_EQ(mkfifo((home + "/fifo.ini").c_str(), 0600), 0);
    std::string huge;
    // Repeats a small, valid [PARA1] section until the text first exceeds IniText::MaxFileSize.
    // Because every chunk is valid, only the size can make the read fail.
    for (int i = 0; huge.size() <= static_cast<std::size_t>(IniText::MaxFileSize); ++i)
        huge += "[PARA1]\r\nPower = " + std::to_string(i % 1000) + "\r\n";
    ASSERT_EQ(WriteFileAtomically(home + "/huge.ini", huge), 0);
    std::string noise;
    // 4096 bytes from a fixed formula, so every run reads the same noise.
    for (int i = 0; i < 4096; ++i)
        noise += static_cast<char>((i * 131 + 7) % 256);
    ASSERT_EQ(WriteFileAtomically(home + "/noise.ini", noise), 0);

    startWithSensor();
    showSet(SampleSet());
    click(MainPanel, PANEL_RBTFile);
    // This unsent edit must survive every failed file GET, unlike the failed sensor GET, which
    // replaces it.
    type(Para1Panel, PARA1PANEL_NUMPower, 999); // not sent yet
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_filePopup.answer = c.popup;
        // gone.ini is never created, so both cases that name it point at a missing file.
        g_filePopup.path = home + "/" + c.file;
        g_status.clear();
        click(MainPanel, PANEL_BTNGet);
        EXPECT_EQ(texts(STATUS_MAIN), std::vector<std::string>{c.status});
        EXPECT_EQ(ParameterSet, SampleSet());
        EXPECT_EQ(CtrlValue(Para1Panel, PARA1PANEL_NUMPower), 999);
    }
}

// ---- memory radios and help -----------------------------------------------------------------

TEST_F(TransferTest, MemoryRadiosChooseOneMemoryAndFallBackToRam) {
    // Each step starts from the radio state the previous step left, so the table must be read in
    // order.
    struct Step {
        const char *name;
        // Written to TsdMode before the click, to choose which front end is in use.
        int tsdMode;
        int radio; // clicked on the front end in use
        int memory;
        int ram, eeprom, file; // PANEL
        // Touch-screen radio states. Only tsdEeprom may be -1, and then it is skipped.
        int tsdRam, tsdEeprom; // TSDPANEL; -1: not looked at
    };
    // Clicking the file radio a second time turns it off and falls back to RAM. Clicking RAM while
    // it is on keeps it on. The touch screen has no file radio, so it keeps its last state while a
    // file is chosen.
    const Step steps[] = {
        {"EEPROM on", 0, PANEL_RBTEeprom, 2, 0, 1, 0, 0, 1},
        {"file on: the touch screen keeps its state", 0, PANEL_RBTFile, 3, 0, 0, 1, 0, 1},
        {"file off", 0, PANEL_RBTFile, 1, 1, 0, 0, 0, 1},
        {"RAM on the touch screen", 1, TSDPANEL_RBTRam, 1, 1, 0, 0, 1, 0},
        {"EEPROM on the touch screen", 1, TSDPANEL_RBTEeprom, 2, 0, 1, 0, 0, 1},
        {"EEPROM off", 0, PANEL_RBTEeprom, 1, 1, 0, 0, 1, -1},
        {"RAM clicked off stays on", 0, PANEL_RBTRam, 1, 1, 0, 0, 1, -1},
    };
    startWithSensor();
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        TsdMode = s.tsdMode;
        // Clicks the real Qt button behind the control, so the radio's own handlers run.
        QWidget *w = tkControlWidget(s.tsdMode ? TsdPanel : MainPanel, s.radio);
        qobject_cast<QAbstractButton *>(w)->click();
        // Pump lets the queued events reach their handlers before the state is read.
        Pump(0.05);
        EXPECT_EQ(ParameterMemory, s.memory);
        EXPECT_EQ(CtrlValue(MainPanel, PANEL_RBTRam), s.ram);
        EXPECT_EQ(CtrlValue(MainPanel, PANEL_RBTEeprom), s.eeprom);
        EXPECT_EQ(CtrlValue(MainPanel, PANEL_RBTFile), s.file);
        EXPECT_EQ(CtrlValue(TsdPanel, TSDPANEL_RBTRam), s.tsdRam);
        if (s.tsdEeprom >= 0) {
            EXPECT_EQ(CtrlValue(TsdPanel, TSDPANEL_RBTEeprom), s.tsdEeprom);
        }
    }
    // TsdMode is global, so it is put back to 0 for whatever runs after this test.
    TsdMode = 0;
}

TEST_F(TransferTest, RightClickOnSendOrGetTogglesItsHelpText) {
    startWithSensor();
    for (int button : {PANEL_BTNSend, PANEL_BTNGet}) {
        SCOPED_TRACE(button);
        // The first right click shows the help text and the second hides it again.
        click(MainPanel, button, Qt::RightButton);
        int top = 0, left = 0, height = 0, width = 0;
        GetCtrlBoundingRect(MainPanel, button, &top, &left, &height, &width);
        EXPECT_EQ(CtrlInt(MainPanel, PANEL_TEXTHelp, ATTR_VISIBLE), 1);
        // The help text is placed 20 to the right of the button's right edge and 25 above its top.
        EXPECT_EQ(CtrlInt(MainPanel, PANEL_TEXTHelp, ATTR_LEFT), left + width + 20);
        EXPECT_EQ(CtrlInt(MainPanel, PANEL_TEXTHelp, ATTR_TOP), top - 25);
        EXPECT_EQ(CtrlText(MainPanel, PANEL_TEXTHelp),
                  button == PANEL_BTNSend ? SendHelpText : GetHelpText);
        click(MainPanel, button, Qt::RightButton);
        EXPECT_EQ(CtrlInt(MainPanel, PANEL_TEXTHelp, ATTR_VISIBLE), 0);
    }
    // Checked once after both buttons: no right click sent any request, not even a dummy frame.
    EXPECT_TRUE(sim->requests().empty()); // a right click transfers nothing
}

} // namespace
} // namespace paramtest
