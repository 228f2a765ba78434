// Parameter set: frame layout, validation and the parameter file.
#include "parameterset.h"
#include "utility.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Each instance creates its own fresh folder under the system temp directory by letting mkdtemp
// fill in the six X's of the template in place, and removes the folder with all its contents on
// destruction, so files written by one test never collide with or outlive another's.
class TempDir {
  public:
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "hx-par-XXXXXX").string();
        path_ = mkdtemp(tmpl.data());
    }
    ~TempDir() { fs::remove_all(path_); }
    // Joins `name` onto the folder; an empty name yields the folder path itself, which the
    // unreadable-file test uses on purpose.
    std::string file(const std::string &name) const { return (fs::path(path_) / name).string(); }

  private:
    std::string path_;
};

void spit(const std::string &path, const std::string &data) {
    // Binary mode keeps the test's line endings exactly as given; the temporary stream flushes and
    // closes at the end of the statement, before any read.
    std::ofstream(path, std::ios::binary) << data;
}

// A set with a different value in every field, 32-bit fields using both halves.
ParameterSetRecord distinctSet() {
    ParameterSetRecord s;
    // The three 32-bit fields are chosen so that both 16-bit halves are non-zero and differ, e.g.
    // 0x12345678 must pack as 0x1234 then 0x5678, so a swapped or dropped half shows up.
    s.PARA0 = {4, 3, 2, 0, 32768, 0, 7, 1, 9, 0x12345678u, 0xFEDCBA98u, 0x0001F000u};
    s.PARA1 = {1000, 30, 80, 1000, 10, 4000, 1, 1, 3, 2, 11, 12, 13, 0xA0B0C0D0u};
    s.PARA2 = {999, 31, 81, 1001, 11, 4001, 0, 0, 4, 5, 21, 22, 23, 0x00010002u};
    return s;
}

// Tests that touch the program's global ParameterSet start and end on the defaults, so no test
// leaks a set into the next one.
class ParameterModule : public testing::Test {
  protected:
    void SetUp() override { SetParameterDefaults(); }
    void TearDown() override { SetParameterDefaults(); }
};

} // namespace

TEST(ParameterSet, DefaultsAreTheSensorsFactoryValues) {
    const ParameterSetRecord s;
    // PARA1 and PARA2 have the same defaults, compared here against one shared record.
    const Para0Record p0{1, 0, 0, 1, 1, 1, 0, 0, 1, 1000, 1000, 50000};
    const SensorParaRecord sensor{500, 25, 75, 512, 1, 4096, 0, 0, 0, 0, 0, 0, 0, 55000};
    EXPECT_EQ(s.PARA0, p0);
    EXPECT_EQ(s.PARA1, sensor);
    EXPECT_EQ(s.PARA2, sensor);
}

// Each buffer is pre-filled with 0xBEEF so any word the packer does not write stays visible; word
// 15 keeps 0xBEEF in all three frames.
TEST(ParameterFrame, PacksEveryRecordInItsWordLayoutHighWordFirst) {
    const ParameterSetRecord s = distinctSet();
    std::array<uint16_t, 16> words;

    words.fill(0xBEEF);
    PackParameterFrame(s, 0, words);
    // Frame 0 holds PARA0's nine 16-bit fields in words 0 to 8, then its three 32-bit fields as
    // word pairs 9–10, 11–12 and 13–14.
    EXPECT_EQ(words, (std::array<uint16_t, 16>{4, 3, 2, 0, 32768, 0, 7, 1, 9, 0x1234, 0x5678,
                                               0xFEDC, 0xBA98, 0x0001, 0xF000, 0xBEEF}));

    words.fill(0xBEEF);
    PackParameterFrame(s, 1, words);
    // Frames 1 and 2 hold thirteen 16-bit fields in words 0 to 12 and the one 32-bit field in
    // words 13–14.
    EXPECT_EQ(words, (std::array<uint16_t, 16>{1000, 30, 80, 1000, 10, 4000, 1, 1, 3, 2, 11, 12, 13,
                                               0xA0B0, 0xC0D0, 0xBEEF}));

    words.fill(0xBEEF);
    PackParameterFrame(s, 2, words);
    EXPECT_EQ(words, (std::array<uint16_t, 16>{999, 31, 81, 1001, 11, 4001, 0, 0, 4, 5, 21, 22, 23,
                                               0x0001, 0x0002, 0xBEEF}));

    // Frame numbers outside 0 to 2, negative or large, leave the buffer as it was.
    for (int frame : {-1, 3, 255}) {
        words.fill(0xBEEF);
        PackParameterFrame(s, frame, words);
        std::array<uint16_t, 16> untouched;
        untouched.fill(0xBEEF);
        EXPECT_EQ(words, untouched) << frame;
    }
}

TEST(ParameterFrame, UnpackIsTheInverseOfPackAndIgnoresWord15) {
    const ParameterSetRecord source = distinctSet();
    ParameterSetRecord target;
    for (int frame = 0; frame < 3; ++frame) {
        std::array<uint16_t, 16> words{};
        PackParameterFrame(source, frame, words);
        // Word 15 is set to 0xFFFF before unpacking; the final equality proves unpacking never
        // reads it into any field.
        words[15] = 0xFFFF;
        UnpackParameterFrame(target, frame, words);
    }
    EXPECT_EQ(target, source);

    const ParameterSetRecord before = target;
    std::array<uint16_t, 16> zeros{};
    // Out-of-range frames must not change the target even when given all-zero words.
    UnpackParameterFrame(target, 3, zeros);
    UnpackParameterFrame(target, -1, zeros);
    EXPECT_EQ(target, before);
}

TEST_F(ParameterModule, FrameFunctionsWorkOnTheProgramsSet) {
    std::array<uint16_t, 16> words{};
    // The overloads without a record argument work on the global ParameterSet; the default
    // setpoint 50000 fits the low word, so word 13 is 0 and word 14 is 50000.
    PackParameterFrame(0, words);
    EXPECT_EQ(words[13], 0);
    EXPECT_EQ(words[14], 50000);

    words[0] = 3;
    words[13] = 1;
    words[14] = 2;
    // Words 13 and 14 rebuild the setpoint as 1 × 65536 + 2 = 65538; PARA1 staying at its default
    // shows frame 0 touches only PARA0.
    UnpackParameterFrame(0, words);
    EXPECT_EQ(ParameterSet.PARA0.EvalMode, 3);
    EXPECT_EQ(ParameterSet.PARA0.umSetpoint, 65538u);
    EXPECT_EQ(ParameterSet.PARA1, SensorParaRecord{});
}

TEST(ParameterValidation, ReplacesEveryValueAboveItsLimit) {
    ParameterSetRecord s;
    s.PARA0 = {5, 4, 5, 5, 32769, 2, 8, 2, 65535, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    s.PARA1 = {1001, 256, 65535, 2049, 2049, 5000, 2, 2, 65535, 65535, 1, 2, 3, 0xFFFFFFFFu};
    s.PARA2 = {65535, 65535, 101, 3000, 65535, 2049, 65535, 65535, 7, 8, 9, 10, 11, 7};
    // The second argument bounds the pixel fields: Eval-End 5000 and 2049 become 2048. A
    // replacement is not always the default: Video-Thd-Fix 256 becomes 128, Teach-Value [pix] 2049
    // becomes 1024 and Measurement-Mode 2 becomes 1.
    ValidateParameterSet(s, 2048);

    // Fields without a rule (baud rate, tolerances, Video-Thd-Auto, the carried words) stay.
    EXPECT_EQ(s.PARA0,
              (Para0Record{1, 0, 0, 1, 1, 1, 0, 1, 65535, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}));
    EXPECT_EQ(s.PARA1, (SensorParaRecord{500, 128, 65535, 1024, 1, 2048, 0, 0, 65535, 65535, 1, 2,
                                         3, 0xFFFFFFFFu}));
    EXPECT_EQ(s.PARA2, (SensorParaRecord{500, 128, 101, 1024, 1, 2048, 0, 0, 7, 8, 9, 10, 11, 7}));
}

TEST(ParameterValidation, KeepsValuesAtTheirLimits) {
    ParameterSetRecord s;
    // Each value sits exactly on its limit, so every limit is inclusive; the all-zero PARA2 shows
    // zero passes every rule.
    s.PARA0 = {4, 3, 4, 4, 32768, 1, 7, 1, 0, 0, 0, 0};
    s.PARA1 = {1000, 255, 0, 2048, 2048, 2048, 1, 1, 0, 0, 0, 0, 0, 0};
    s.PARA2 = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const ParameterSetRecord before = s;
    ValidateParameterSet(s, 2048);
    EXPECT_EQ(s, before);

    ParameterSetRecord defaults;
    // The default Eval-End of 4096 survives only because 4096 is passed here; with 2048 it would
    // be cut down.
    ValidateParameterSet(defaults, 4096);
    EXPECT_EQ(defaults, ParameterSetRecord{});
}

// The file form of the default set, byte for byte.
static const char DefaultFile[] = "[PARA0]\r\n"
                                  "Eval-Mode = 1\r\n"
                                  "Trigger-Mode = 0\r\n"
                                  "Analog-Out-Mode = 0\r\n"
                                  "Hardware-Mode = 1\r\n"
                                  "Average = 1\r\n"
                                  "Polarity = 1\r\n"
                                  "Analog-Out-Zoom = 0\r\n"
                                  "Measurement-Mode = 0\r\n"
                                  "RS-232-Baudrate = 1\r\n"
                                  "um-Lower-Tolerance = 1000\r\n"
                                  "um-Upper-Tolerance = 1000\r\n"
                                  "um-Setpoint = 50000\r\n"
                                  "\r\n"
                                  "[PARA1]\r\n"
                                  "Power = 500\r\n"
                                  "Video-Thd-Fix = 25\r\n"
                                  "Video-Thd-Auto = 75\r\n"
                                  "Teach-Value [pix] = 512\r\n"
                                  "Eval-Begin [pix] = 1\r\n"
                                  "Eval-End [pix] = 4096\r\n"
                                  "Operation-Mode = 0\r\n"
                                  "Video-Thd-Mode = 0\r\n"
                                  "Video-Smooth = 0\r\n"
                                  "RS-232-Mode = 0\r\n"
                                  "Para10 = 0\r\n"
                                  "Para11 = 0\r\n"
                                  "Para12 = 0\r\n"
                                  "um-Teach-Value = 55000\r\n"
                                  "\r\n"
                                  "[PARA2]\r\n"
                                  "Power = 500\r\n"
                                  "Video-Thd-Fix = 25\r\n"
                                  "Video-Thd-Auto = 75\r\n"
                                  "Teach-Value [pix] = 512\r\n"
                                  "Eval-Begin [pix] = 1\r\n"
                                  "Eval-End [pix] = 4096\r\n"
                                  "Operation-Mode = 0\r\n"
                                  "Video-Thd-Mode = 0\r\n"
                                  "Video-Smooth = 0\r\n"
                                  "Para9 = 0\r\n"
                                  "Para10 = 0\r\n"
                                  "Para11 = 0\r\n"
                                  "Para12 = 0\r\n"
                                  "um-Teach-Value = 55000\r\n"
                                  "\r\n";

TEST_F(ParameterModule, WritesTheDefaultSetByteForByte) {
    TempDir dir;
    const std::string path = dir.file(ParameterFileDefaultName);
    // WriteParameterFile reports success with 1, while ReadWholeFile reports success with 0.
    ASSERT_EQ(WriteParameterFile(path), 1);
    std::string text;
    ASSERT_EQ(ReadWholeFile(path, &text), 0);
    // The expected text uses CRLF line ends and a blank line after each section, and names the
    // tenth field RS-232-Mode in PARA1 but Para9 in PARA2.
    EXPECT_EQ(text, DefaultFile);
}

TEST_F(ParameterModule, FileRoundTripKeepsEveryBit) {
    TempDir dir;
    const std::string path = dir.file("set.ini");
    ParameterSet = distinctSet();
    // 3000000000 does not fit a signed 32-bit value, so the file holds 3000000000 − 2^32 =
    // −1294967296, while the 16-bit Average of 32768 is written unsigned.
    ParameterSet.PARA0.umSetpoint = 3000000000u;
    ASSERT_EQ(WriteParameterFile(path), 1);

    std::string text;
    ASSERT_EQ(ReadWholeFile(path, &text), 0);
    EXPECT_NE(text.find("\r\num-Setpoint = -1294967296\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nAverage = 32768\r\n"), std::string::npos);

    const ParameterSetRecord written = ParameterSet;
    SetParameterDefaults();
    ASSERT_EQ(ReadParameterFile(path), 1);
    // Reading restores the exact bits, so the signed text form loses nothing.
    EXPECT_EQ(ParameterSet, written);
}

TEST_F(ParameterModule, ReadsKeyByKeyAndKeepsWhatIsMissingOrBad) {
    TempDir dir;
    const std::string path = dir.file("hand-made.ini");
    // Section and key names are matched regardless of case and surrounding spaces, LF-only lines
    // and a missing final newline are accepted; an unsigned 3000000000 for the setpoint, a word,
    // and an empty value are all rejected and leave the default.
    spit(path, "[ para0 ]\n"
               "  EVAL-MODE   =  7  \n"
               "um-Setpoint = 3000000000\n"
               "Trigger-Mode = two\n"
               "Average =\n"
               "um-Upper-Tolerance = -1\n"
               "[PARA1]\n"
               "Power = -1\n"
               "rs-232-mode = 65537\n"
               "Para9 = 5\n"
               "[PARA2]\n"
               "Teach-Value [pix] = 3000");
    ASSERT_EQ(ReadParameterFile(path), 1);

    ParameterSetRecord expected;
    expected.PARA0.EvalMode = 7;                   // not range-checked while reading
    expected.PARA0.umUpperTolerance = 0xFFFFFFFFu; // the bits of -1
    expected.PARA1.Power = 65535;                  // low 16 bits of -1
    // Para9 is not a PARA1 key, so it is ignored; had it reached the same slot, RS-232-Mode would
    // read 5 instead of 1.
    expected.PARA1.RS232Mode = 1;                  // low 16 bits of 65537
    expected.PARA2.TeachValuePix = 3000;
    EXPECT_EQ(ParameterSet, expected);

    // Showing the set validates it.
    ValidateParameterSet(2048);
    // Validation replaces the out-of-range EvalMode 7 and Power 65535 with 1 and 500, and
    // Teach-Value [pix] 3000 with 1024.
    EXPECT_EQ(ParameterSet.PARA0.EvalMode, 1);
    EXPECT_EQ(ParameterSet.PARA1.Power, 500);
    EXPECT_EQ(ParameterSet.PARA2.TeachValuePix, 1024);
}

TEST_F(ParameterModule, FileWithOnlyMasterPowerChangesOnlyThat) {
    TempDir dir;
    const std::string path = dir.file("power.ini");
    spit(path, "[PARA1]\r\nPower = 800\r\n\r\n");
    // Keys absent from the file keep whatever the set held before, non-default values included.
    ParameterSet = distinctSet();
    ParameterSetRecord expected = ParameterSet;
    expected.PARA1.Power = 800;
    ASSERT_EQ(ReadParameterFile(path), 1);
    EXPECT_EQ(ParameterSet, expected);
}

TEST_F(ParameterModule, UnreadableFileChangesNothing) {
    TempDir dir;
    ParameterSet = distinctSet();
    EXPECT_EQ(ReadParameterFile(dir.file("missing.ini")), 0);
    // Both a missing file and a folder return 0 and leave the set as it was; writing into a folder
    // that does not exist returns 0.
    EXPECT_EQ(ReadParameterFile(dir.file("")), 0); // the folder itself
    EXPECT_EQ(ParameterSet, distinctSet());

    EXPECT_EQ(WriteParameterFile(dir.file("no/folder.ini")), 0);
}

// Every stored input (seeds and any input the fuzzer once found troublesome) must read
// without harm, and whatever the reader made of it must survive a write and a read.
TEST(ParameterCorpus, EveryStoredInputReadsSafely) {
    int count = 0;
    // HX_PARAMETER_CORPUS names a folder of stored input files; each is parsed and checked on its
    // own.
    for (const auto &entry : fs::directory_iterator(HX_PARAMETER_CORPUS)) {
        std::string bytes;
        ASSERT_EQ(ReadWholeFile(entry.path().string(), &bytes), 0);
        IniText ini;
        ini.parse(bytes);
        IniText again;
        again.parse(ini.serialize());
        // Serializing must be a fixed point: text parsed from a serialization serializes to the
        // same text.
        EXPECT_EQ(again.serialize(), ini.serialize()) << entry.path();

        ParameterSetRecord set;
        ApplyParameterIni(ini, set);
        ParameterSetRecord back;
        back.PARA1.Power = 1; // the file must overwrite every field, whatever was there
        ApplyParameterIni(ParameterSetToIni(set), back);
        EXPECT_EQ(back, set) << entry.path();
        ++count;
    }
    // Guards against an empty or misplaced corpus folder letting the test pass without checking
    // anything.
    EXPECT_GT(count, 0);
}
