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
    // A tab follows each value except every eighth, which ends its line. values(10) gives one full
    // line and then "24\t27\t", while a multiple of 8 such as 1024 ends on a line end, which the
    // "one value more" case relies on.
    for (int k = 0; k < n; ++k)
        text += std::to_string(k * 3) + ((k % 8 == 7) ? eol : "\t");
    return text;
}

// A file the reader must refuse: what it is, its text, and a part of the reason it gives.
struct Refused {
    const char *what;
    std::string text;
    const char *why;
};

// The reader refuses the file with that reason and hands nothing out.
void ExpectRefused(const Refused &c) {
    // CalWord1 starts at 4242, a value no case's text holds, so a reader that filled the output
    // before refusing would be caught.
    CalibrationFileData data;
    data.CalWord1 = 4242;
    std::string why;
    // 0 is the refusal. The reason is only checked to contain c.why, so each case gives just the
    // part that matters.
    EXPECT_EQ(ParseCalibrationText(c.text, &data, &why), 0) << c.what;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": " << why;
    EXPECT_EQ(data.CalWord1, 4242) << c.what << ": nothing handed out";
}

TEST(CalibFile, ReadsTheHeaderItemsAndTheValues) {
    struct Case {
        const char *what;
        std::string text;
        int valueCount;
        std::uint16_t linValueCount;
    };
    // The third case announces 4096 but gives 2048 values. The last case drops the section line's
    // line end and puts " 0,3;6" there. values(1024).substr(6) then skips the six characters
    // "0\t3\t6\t", so the values continue from 9 and still number 1024.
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
        // LinValueCount is what the header announced and valueCount is how many values were read.
        // They differ only in the 4096 case.
        EXPECT_EQ(data.LinValueCount, c.linValueCount) << c.what;
        EXPECT_EQ(data.valueCount, c.valueCount) << c.what;
        for (int k = 0; k < c.valueCount; ++k)
            ASSERT_EQ(data.table[k], k * 3) << c.what << " value " << k;
        // A 1024-value file leaves the upper half of the table 0, and all 2048 words go out.
        for (int k = c.valueCount; k < LinTableWords; ++k)
            ASSERT_EQ(data.table[k], 0) << c.what << " word " << k;
    }
}

// Nothing is wrapped into its field: 70000 would reach the sensor as 4464, -1 as 65535 and a
// CalWord1 of 65535 is the sensor's own "no record" marker.
TEST(CalibFile, RefusesValuesOutsideTheirFieldNamingLineAndValue) {
    const auto file = [](const char *items, const std::string &table) {
        return std::string("[HEADER]\n") + items + "[XFLASH]\n" + table;
    };
    const char *goodItems = "A\t1\nB\t2\nC\t3\nD\t4\nE\t1024\n";
    const Refused cases[] = {
        {"table value 70000", file(goodItems, "70000 " + values(1023)),
         "line 8: value 70000 outside 0 to 65535"},
        {"table value -1", file(goodItems, values(1000) + "-1\n" + values(23)),
         "value -1 outside 0 to 65535"},
        {"table value 65536 on a later line",
         file(goodItems, values(16) + "65536\n" + values(1007)), "line 10: value 65536"},
        {"CalWord1 -1", file("A\t-1\nB\t2\nC\t3\nD\t4\nE\t1024\n", values(1024)),
         "line 2: CalWord1 -1 outside 0 to 65000"},
        {"CalWord1 65535, the no-record marker",
         file("A\t65535\nB\t2\nC\t3\nD\t4\nE\t1024\n", values(1024)), "CalWord1 65535"},
        {"CalWord0 70000", file("A\t1\nB\t70000\nC\t3\nD\t4\nE\t1024\n", values(1024)),
         "line 3: CalWord0 70000 outside 0 to 65535"},
        {"CalWord2 65536", file("A\t1\nB\t2\nC\t3\nD\t65536\nE\t1024\n", values(1024)),
         "line 5: CalWord2 65536"},
        {"count 66560", file("A\t1\nB\t2\nC\t3\nD\t4\nE\t66560\n", values(1024)),
         "line 6: value count 66560"},
    };
    for (const Refused &c : cases)
        ExpectRefused(c);
    // The edges themselves are values.
    CalibrationFileData data;
    // The largest accepted values: CalWord1 65000, CalWord0 65535 and a range of 4294967295, the
    // largest 32-bit value, with CalWord2 at 0. "+5" shows that a leading plus sign is read. The
    // reason argument is left out here.
    ASSERT_EQ(ParseCalibrationText(file("A\t65000\nB\t65535\nC\t4294967295\nD\t0\nE\t1024\n",
                                        "65535 0 +5 " + values(1021)),
                                   &data),
              1);
    EXPECT_EQ(data.CalWord1, 65000);
    EXPECT_EQ(data.CalWord0, 65535);
    EXPECT_EQ(data.Range, 4294967295u);
    EXPECT_EQ(data.table[0], 65535);
    EXPECT_EQ(data.table[2], 5);
}

// An item's value is the number after the tab, not the last word of its line: "10 000" is not
// read as 0, nor "2 048" as 48.
TEST(CalibFile, AnItemValueIsTheWholeNumberAfterTheTab) {
    struct Case {
        const char *what;
        const char *line3; // the range item
        const char *line5; // the count item
        bool valid;
        const char *why;
        std::uint32_t range;
    };
    // With a tab, the value is what follows the first tab with blanks and tabs trimmed from its
    // ends, and it must be one number; a blank or a second tab inside refuses the line. Without a
    // tab, a name and one number are read, as in "RANGE 12000", while three words are refused
    // rather than taking the last one.
    const Case cases[] = {
        {"range with a blank inside", "RANGE\t10 000", "LIN-VALUES\t1024", false,
         "line 4: value \"10 000\" is not one whole number", 0},
        {"count with a blank inside", "RANGE\t10000", "LIN-VALUES\t2 048", false,
         "line 6: value \"2 048\"", 0},
        {"a second tab inside the value", "RANGE\t10\t000", "LIN-VALUES\t1024", false,
         "line 4: value", 0},
        {"no tab, three words", "RANGE 10 000", "LIN-VALUES\t1024", false, "line 4: value", 0},
        {"no value", "RANGE", "LIN-VALUES\t1024", false, "line 4: no value", 0},
        {"blanks in the name, tabs around the value", "RANGE IN UM \t\t 10000 ", "LIN-VALUES\t1024",
         true, "", 10000},
        {"no tab, name and value", "RANGE 12000", "LIN-VALUES 1024", true, "", 12000},
    };
    for (const Case &c : cases) {
        const std::string text = std::string("[HEADER]\nA\t1\nB\t2\n") + c.line3 + "\nD\t4\n" +
                                 c.line5 + "\n[XFLASH]\n" + values(1024);
        CalibrationFileData data;
        std::string why;
        EXPECT_EQ(ParseCalibrationText(text, &data, &why), c.valid ? 1 : 0)
            << c.what << ": " << why;
        if (c.valid)
            EXPECT_EQ(data.Range, c.range) << c.what;
        else
            EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": " << why;
    }
}

TEST(CalibFile, RefusesAFileThatIsNotValidAsAWhole) {
    const std::string good = header(1024) + values(1024);
    const Refused cases[] = {
        {"empty", "", "[HEADER]"},
        {"no header", good.substr(9), "[HEADER]"},
        {"header word misspelt", "[HEADR]\n" + good.substr(9), "[HEADER]"},
        {"four items", "[HEADER]\nA\t1\nB\t2\nC\t3\nD\t1024\n[XFLASH]\n" + values(1024),
         "line 6: no value"},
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
    for (const Refused &c : cases)
        ExpectRefused(c);
}

TEST(CalibFile, ApplyChangesTheHeaderItemsAndTheTableOnly) {
    CalibrationFileData data;
    ASSERT_EQ(ParseCalibrationText(header(1024) + values(1024), &data), 1);
    CalibrationRecord record;
    // The file has no items for these fields, so the values set here must survive Apply unchanged.
    record.VirtualOffset = 1234;
    record.ScaleFactor = 40000;
    record.Reserved[2] = 9;
    std::uint16_t table[LinTableWords];
    // Each word starts as 0xABCD, so the zeros checked from word 1024 show that the whole table is
    // written, not only the 1024 values read.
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
    // Value 1023 is 1023 * 3 = 3069.
    EXPECT_EQ(table[1023], 3069);
    EXPECT_EQ(table[1024], 0) << "the upper 1024 words are 0 after a 1024-value file";
    EXPECT_EQ(table[2047], 0);
}

TEST(CalibFile, LoadsRegularFilesOnly) {
    // mkdtemp replaces the six X with a unique name and creates the folder, so each run writes
    // into a folder of its own.
    char tmpl[] = "/tmp/hx-calibfile-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::string path = dir + "/XF-LINEAR.DAT";
    ASSERT_EQ(WriteFileAtomically(path, header(2048, "\r\n") + values(2048, "\r\n")), 0);
    CalibrationFileData data;
    std::string why;
    EXPECT_EQ(LoadCalibrationFile(path, &data, &why), 1) << why;
    // The last of 2048 values is 2047 * 3 = 6141.
    EXPECT_EQ(data.table[2047], 2047 * 3);
    // A folder, a missing path and a character device are each refused. Reading /dev/zero would
    // never reach an end.
    EXPECT_EQ(LoadCalibrationFile(dir, &data, &why), 0) << "a folder";
    EXPECT_EQ(LoadCalibrationFile(dir + "/missing.dat", &data, &why), 0);
    EXPECT_EQ(LoadCalibrationFile("/dev/zero", &data, &why), 0) << "a device";
    // A file refused for its size says what the limit is.
    ASSERT_EQ(WriteFileAtomically(path, std::string(CalibFileMaxBytes + 1, '0')), 0);
    EXPECT_EQ(LoadCalibrationFile(path, &data, &why), 0);
    EXPECT_NE(why.find(std::to_string(CalibFileMaxBytes) + " bytes"), std::string::npos) << why;
    // The folder is only removed when no ASSERT above has ended the test early.
    std::system(("rm -rf " + dir).c_str());
}

TEST(CalibFile, TheShippedSampleIsValid) {
    CalibrationFileData data;
    std::string why;
    ASSERT_EQ(LoadCalibrationFile(HX_SAMPLE_CALIB_FILE, &data, &why), 1) << why;
    // The sample holds 2048 values and a range of 10000, not the 25000 that header() writes.
    EXPECT_EQ(data.valueCount, 2048);
    EXPECT_EQ(data.CalWord1, 1056);
    EXPECT_EQ(data.Range, 10000u);
}

} // namespace
