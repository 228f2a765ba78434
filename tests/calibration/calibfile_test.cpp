// The calibration file reader: what a file holds, and which files are refused as a whole.
#include "calibfile.h"

#include "utility.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

std::string header(int count, const char *eol = "\n") {
    return std::string("[HEADER]") + eol + "CAL-WORD-1\t1056" + eol + "CAL-WORD-0\t2" + eol +
           "RANGE-UM\t25000" + eol + "CAL-WORD-2\t7" + eol + "LIN-VALUES\t" +
           std::to_string(count) + eol + "[XFLASH]" + eol;
}

// `n` values k * 3, eight a line.
std::string values(int n, const char *eol = "\n") {
    std::string text;
    for (int k = 0; k < n; ++k)
        text += std::to_string(k * 3) + ((k % 8 == 7) ? eol : "\t");
    return text;
}

TEST(CalibFile, ReadsTheHeaderItemsAndTheValues) {
    struct Case {
        const char *what;
        std::string text;
        int valueCount;
        std::uint16_t linValueCount;
    };
    const Case cases[] = {
        {"2048 values", header(2048) + values(2048), 2048, 2048},
        {"1024 values", header(1024) + values(1024), 1024, 1024},
        {"any count but 1024 means 2048", header(4096) + values(2048), 2048, 4096},
        {"CRLF line ends", header(2048, "\r\n") + values(2048, "\r\n"), 2048, 2048},
        {"BOM, blank lines, blanks around",
         "\xEF\xBB\xBF\n  [HEADER]  \n\nA\t1056\nB\t2\nC c\t25000 \nD\t7\nE\t2048\n\n[XFLASH]\n" +
             values(2048),
         2048, 2048},
        {"values on the section line, commas and semicolons",
         header(1024).substr(0, header(1024).size() - 1) + " 0,3;6\n" + values(1024).substr(6),
         1024, 1024},
    };
    for (const Case &c : cases) {
        CalibrationFileData data;
        std::string why;
        ASSERT_EQ(ParseCalibrationText(c.text, &data, &why), 1) << c.what << ": " << why;
        EXPECT_EQ(data.CalWord1, 1056) << c.what;
        EXPECT_EQ(data.CalWord0, 2) << c.what;
        EXPECT_EQ(data.Range, 25000u) << c.what;
        EXPECT_EQ(data.CalWord2, 7) << c.what;
        EXPECT_EQ(data.LinValueCount, c.linValueCount) << c.what;
        EXPECT_EQ(data.valueCount, c.valueCount) << c.what;
        for (int k = 0; k < c.valueCount; ++k)
            ASSERT_EQ(data.table[k], k * 3) << c.what << " value " << k;
        // A 1024-value file leaves the upper half of the table 0, and all 2048 words go out.
        for (int k = c.valueCount; k < LinTableWords; ++k)
            ASSERT_EQ(data.table[k], 0) << c.what << " word " << k;
    }
}

TEST(CalibFile, TakesNumbersModulo65536) {
    const std::string text = "[HEADER]\nA\t70000\nB\t-1\nC\t4294967295\nD\t65536\nE\t1024\n"
                             "[XFLASH]\n70000 -1 65535 131072 +5\n" +
                             values(1019);
    CalibrationFileData data;
    ASSERT_EQ(ParseCalibrationText(text, &data), 1);
    EXPECT_EQ(data.CalWord1, 4464);
    EXPECT_EQ(data.CalWord0, 65535);
    EXPECT_EQ(data.Range, 4294967295u);
    EXPECT_EQ(data.CalWord2, 0);
    EXPECT_EQ(data.table[0], 4464);
    EXPECT_EQ(data.table[1], 65535);
    EXPECT_EQ(data.table[2], 65535);
    EXPECT_EQ(data.table[3], 0);
    EXPECT_EQ(data.table[4], 5);
}

TEST(CalibFile, RefusesAFileThatIsNotValidAsAWhole) {
    const std::string good = header(1024) + values(1024);
    struct Case {
        const char *what;
        std::string text;
        const char *why; // part of the reason given
    };
    const Case cases[] = {
        {"empty", "", "[HEADER]"},
        {"no header", good.substr(9), "[HEADER]"},
        {"header word misspelt", "[HEADR]\n" + good.substr(9), "[HEADER]"},
        {"four items", "[HEADER]\nA\t1\nB\t2\nC\t3\nD\t1024\n[XFLASH]\n" + values(1024),
         "bad number"},
        {"header ends early", "[HEADER]\nA\t1\nB\t2\n", "header ends early"},
        {"bad item number", "[HEADER]\nA\t1x\nB\t2\nC\t3\nD\t4\nE\t1024\n[XFLASH]\n" + values(1024),
         "line 2: bad number"},
        {"range beyond 32 bits",
         "[HEADER]\nA\t1\nB\t2\nC\t4294967296\nD\t4\nE\t1024\n[XFLASH]\n" + values(1024), "range"},
        {"negative range", "[HEADER]\nA\t1\nB\t2\nC\t-5\nD\t4\nE\t1024\n[XFLASH]\n" + values(1024),
         "range"},
        {"no [XFLASH]", header(1024).substr(0, header(1024).size() - 9) + values(1024), "[XFLASH]"},
        {"decimal point", header(1024) + "1.5\n" + values(1023), "line 8: bad number"},
        {"letters in a value", header(1024) + values(1000) + "12a\n" + values(23), "bad number"},
        {"too many digits", header(1024) + "1234567890123456789\n" + values(1023), "bad number"},
        {"one value short", header(1024) + values(1023), "too few values: 1023 of 1024"},
        {"2048 announced, 1024 given", header(2048) + values(1024), "too few values"},
        {"one value more", good + "5\n", "more values"},
        {"2048 values for 1024", header(1024) + values(2048), "more values"},
    };
    for (const Case &c : cases) {
        CalibrationFileData data;
        data.CalWord1 = 4242;
        std::string why;
        EXPECT_EQ(ParseCalibrationText(c.text, &data, &why), 0) << c.what;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": " << why;
        EXPECT_EQ(data.CalWord1, 4242) << c.what << ": nothing handed out";
    }
}

TEST(CalibFile, ApplyChangesTheHeaderItemsAndTheTableOnly) {
    CalibrationFileData data;
    ASSERT_EQ(ParseCalibrationText(header(1024) + values(1024), &data), 1);
    CalibrationRecord record;
    record.VirtualOffset = 1234;
    record.ScaleFactor = 40000;
    record.Reserved[2] = 9;
    std::uint16_t table[LinTableWords];
    for (auto &word : table)
        word = 0xABCD;
    ApplyCalibrationFile(data, &record, table);
    EXPECT_EQ(record.CalWord1, 1056);
    EXPECT_EQ(record.CalWord0, 2);
    EXPECT_EQ(record.CalWord2, 7);
    EXPECT_EQ(record.Range, 25000u);
    EXPECT_EQ(record.LinValueCount, 1024);
    EXPECT_EQ(record.VirtualOffset, 1234u) << "not in the file";
    EXPECT_EQ(record.ScaleFactor, 40000u) << "not in the file";
    EXPECT_EQ(record.Reserved[2], 9);
    EXPECT_EQ(table[1023], 3069);
    EXPECT_EQ(table[1024], 0) << "the upper 1024 words are 0 after a 1024-value file";
    EXPECT_EQ(table[2047], 0);
}

TEST(CalibFile, LoadsRegularFilesOnly) {
    char tmpl[] = "/tmp/hx-calibfile-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::string path = dir + "/XF-LINEAR.DAT";
    ASSERT_EQ(WriteFileAtomically(path, header(2048, "\r\n") + values(2048, "\r\n")), 0);
    CalibrationFileData data;
    std::string why;
    EXPECT_EQ(LoadCalibrationFile(path, &data, &why), 1) << why;
    EXPECT_EQ(data.table[2047], 2047 * 3);
    EXPECT_EQ(LoadCalibrationFile(dir, &data, &why), 0) << "a folder";
    EXPECT_EQ(LoadCalibrationFile(dir + "/missing.dat", &data, &why), 0);
    EXPECT_EQ(LoadCalibrationFile("/dev/zero", &data, &why), 0) << "a device";
    std::system(("rm -rf " + dir).c_str());
}

TEST(CalibFile, TheShippedSampleIsValid) {
    CalibrationFileData data;
    std::string why;
    ASSERT_EQ(LoadCalibrationFile(HX_SAMPLE_CALIB_FILE, &data, &why), 1) << why;
    EXPECT_EQ(data.valueCount, 2048);
    EXPECT_EQ(data.CalWord1, 1056);
    EXPECT_EQ(data.Range, 10000u);
}

} // namespace
