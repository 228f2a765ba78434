// The recorder file read back: the encodings and line ends the program and editors write,
// and every kind of damage, by table.
#include "recording.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <string>

namespace {

// A header as the program writes it, µ as `micro`, lines ending in `eol`.
std::string header(const std::string &micro, const std::string &eol, bool samples = true) {
    std::string h =
        "Date:\t12-17-2026" + eol + "Time:\t10:15:45" + eol + "Time-Increment[s]:\t0.500000" + eol;
    if (samples) h += "Number of Samples:\t3" + eol;
    h += "Setpoint-Value [" + micro + "m]:\t50000" + eol + "Slope-MA [" + micro +
         "m/pix]:\t1.000000" + eol + "Slope-SL [" + micro + "m/pix]:\t1.000000" + eol +
         "Range-Master [" + micro + "m]:\t10000" + eol + "Range-Slave [" + micro + "m]:\t10000" +
         eol + "MA[" + micro + "m]\tSL[" + micro + "m]\tVAL[" + micro +
         "m]\tMA-E\tSL-E\tMA-PIX\tSL-PIX\tVAL-PIX" + eol;
    return h;
}
// B5 is µ as the single Latin-1 byte; U8 is µ in UTF-8.
const std::string B5 = "\xB5", U8 = "\xC2\xB5";
std::string rows(const std::string &eol) {
    // The second row ends VAL-PIX at 65535, the largest 16-bit value; the table shows that 65536
    // is refused.
    return "1\t2\t50001\t1\t1\t100\t200\t300" + eol + "-3\t4\t49999\t2\t2\t101\t201\t65535" + eol;
}

// Result 0 means a clean file. Result 1 keeps the rows before the damaged line. Result -1 means
// the header failed and no rows were kept.
TEST(RecordingReader, GoodAndDamagedFilesByTable) {
    struct Case {
        const char *name;
        std::string bytes;
        int result;
        std::size_t rows;
        long problemLine; // 0: no problem
        const char *problemPart;
    } cases[] = {
        {"0xB5, CR LF", header(B5, "\r\n") + rows("\r\n"), 0, 2, 0, ""},
        {"UTF-8, LF", header(U8, "\n") + rows("\n"), 0, 2, 0, ""},
        {"UTF-8, CR LF, no samples line", header(U8, "\r\n", false) + rows("\r\n"), 0, 2, 0, ""},
        {"torn last line", header(B5, "\r\n") + rows("\r\n") + "7\t8\t500", 1, 2, 13, "torn"},
        {"text in a number field",
         header(B5, "\r\n") + rows("\r\n") + "1\t2\tabc\t1\t1\t1\t1\t1\r\n", 1, 2, 13,
         "VAL[\xC2\xB5m]: \"abc\""},
        {"seven fields", header(B5, "\r\n") + "1\t2\t3\t4\t5\t6\t7\r\n", 1, 0, 11, "7 fields"},
        {"16-bit field out of range", header(B5, "\r\n") + "1\t2\t3\t4\t5\t6\t7\t65536\r\n", 1, 0,
         11, "out of range"},
        {"damaged header value",
         "Date:\t12-17-2026\r\nTime:\t10:15:45\r\nTime-Increment[s]:\tx\r\n", -1, 0, 3,
         "damaged header"},
        {"unknown header line", "Date:\t12-17-2026\r\nSomething else\r\n", -1, 0, 2,
         "no header line"},
        {"missing setpoint line",
         "Date:\t1\r\nTime:\t2\r\nTime-Increment[s]:\t0\r\nMA[\xB5m]\tSL[\xB5m]\tVAL[\xB5m]\tMA-"
         "E\tSL-E\t"
         "MA-PIX\tSL-PIX\tVAL-PIX\r\n",
         -1, 0, 4, "Setpoint"},
        {"header only, ends early", "Date:\t12-17-2026\r\n", -1, 0, 2, "before the column line"},
        {"binary", header(B5, "\r\n") + std::string("1\t2\t3\t4\0\x01\x02", 10), 1, 0, 11,
         "binary"},
        {"endless line", header(B5, "\n") + std::string(5000, '1'), 1, 0, 11, "longer than"},
        {"empty file", "", -1, 0, 1, "before the column line"},
    };
    // The binary case builds its string with an explicit length, so the embedded NUL byte is part
    // of the input.
    for (const Case &c : cases) {
        Recording r;
        const int result = ParseRecording(c.bytes.data(), c.bytes.size(), &r);
        EXPECT_EQ(result, c.result) << c.name << ": " << r.problem;
        EXPECT_EQ(r.rows.Rows(), c.rows) << c.name;
        EXPECT_EQ(r.problemLine, c.problemLine) << c.name << ": " << r.problem;
        if (c.problemLine) {
            EXPECT_NE(r.problem.find(c.problemPart), std::string::npos)
                << c.name << ": " << r.problem;
        }
        EXPECT_EQ(r.problem.rfind("line " + std::to_string(c.problemLine), 0) == 0,
                  c.problemLine != 0)
            << c.name << ": " << r.problem;
    }
}

TEST(RecordingReader, HeaderValuesColumnsAndTimeAxis) {
    Recording r;
    const std::string bytes = header(U8, "\n") + rows("\n");
    ASSERT_EQ(ParseRecording(bytes.data(), bytes.size(), &r), 0);
    EXPECT_EQ(r.header.setpoint, 50000);
    EXPECT_EQ(r.header.increment, 0.5);
    // plannedSamples is set only when the "Number of Samples" line is present, here 3.
    EXPECT_EQ(r.header.plannedSamples.value_or(0), 3);
    EXPECT_EQ(r.header.rangeSlave, 10000);
    ASSERT_TRUE(r.HasTimeAxis());
    EXPECT_EQ(r.rows.ma[1], -3);
    EXPECT_EQ(r.rows.val[0], 50001);
    // 65535 is accepted in the 16-bit VAL-PIX field.
    EXPECT_EQ(r.rows.valPix[1], 65535);
    // External trigger: increment 0, no time axis.
    std::string trig = header(B5, "\r\n");
    trig.replace(trig.find("0.500000"), 8, "0.0");
    ASSERT_EQ(ParseRecording(trig.data(), trig.size(), &r), 0);
    EXPECT_FALSE(r.HasTimeAxis());
}

TEST(RecordingReader, RowLimitKeepsTheRowsBefore) {
    // Two hundred rows after a ten-line header.
    std::string bytes = header(B5, "\r\n");
    for (int i = 0; i < 100; ++i)
        bytes += rows("\r\n");
    Recording r;
    RecordingLimits limits;
    limits.maxRows = 150;
    EXPECT_EQ(ParseRecording(bytes.data(), bytes.size(), &r, limits), 1);
    EXPECT_EQ(r.rows.Rows(), 150u);
    EXPECT_EQ(r.problemLine, 11 + 150);
    EXPECT_NE(r.problem.find("more than 150 rows"), std::string::npos);
}

TEST(RecordingReader, FilesFifosAndFolders) {
    TempDir dir;
    Recording r;
    // write returns the path of the file it wrote.
    EXPECT_EQ(ReadRecording(dir.write("a.dat", header(B5, "\r\n") + rows("\r\n")), &r), 0);
    EXPECT_EQ(r.rows.Rows(), 2u);
    EXPECT_EQ(ReadRecording(dir.file("missing.dat"), &r), -1);
    EXPECT_NE(r.problem.find("cannot open"), std::string::npos);
    // A folder is refused before any read.
    EXPECT_EQ(ReadRecording(dir.path, &r), -1);
    EXPECT_EQ(r.problem, "not a regular file");
    // A FIFO with no writer: refused at once instead of waiting for a writer.
    const std::string fifo = dir.file("fifo.dat");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ReadRecording(fifo, &r), -1);
    EXPECT_EQ(r.problem, "not a regular file");
    // The five-second bound shows the FIFO is refused without blocking on an open.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

} // namespace
