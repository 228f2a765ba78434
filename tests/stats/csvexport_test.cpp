// The CSV export read back, and what it refuses to replace.
#include "csvexport.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Strips one trailing CR from each line, so the checks hold whether the export ends lines in LF or
// in CR LF.
std::vector<std::string> lines(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

// Parses five rows behind a header that writes µ as the single byte 0xB5. With timed set, the
// increment is 0.25 s; without it, it is 0.0.
Recording twoRows(bool timed) {
    const std::string bytes =
        std::string("Date:\t12-31-2026\r\nTime:\t23:59:59\r\nTime-Increment[s]:\t") +
        (timed ? "0.25" : "0.0") +
        "\r\nSetpoint-Value [\xB5m]:\t50000\r\nSlope-MA [\xB5m/pix]:\t1.0\r\n"
        "Slope-SL [\xB5m/pix]:\t1.0\r\nRange-Master [\xB5m]:\t10000\r\n"
        "Range-Slave [\xB5m]:\t10000\r\nMA[\xB5m]\tSL[\xB5m]\tVAL[\xB5m]\tMA-E\tSL-E\tMA-PIX\t"
        "SL-PIX\tVAL-PIX\r\n"
        "1\t-2\t50001\t1\t1\t100\t200\t300\r\n"
        "3\t4\t49999\t2\t2\t101\t201\t301\r\n"
        "5\t6\t-7\t3\t3\t102\t202\t302\r\n"
        "7\t8\t9\t4\t4\t103\t203\t303\r\n"
        "9\t10\t11\t5\t5\t104\t204\t304\r\n";
    Recording r;
    EXPECT_EQ(ParseRecording(bytes.data(), bytes.size(), &r), 0) << r.problem;
    return r;
}

TEST(CsvExport, ReadBackWithTimeStampsAcrossMidnight) {
    TempDir dir;
    const std::string path = dir.file("out.csv");
    std::string why;
    ASSERT_EQ(ExportRecordingCsv(twoRows(true), path, &why), 0) << why;
    const auto l = lines(path);
    // One column line plus five data rows.
    ASSERT_EQ(l.size(), 6u);
    // The input used the byte 0xB5 for µ, but the export writes µ in UTF-8 as C2 B5.
    EXPECT_EQ(l[0], "sample,time,elapsed [s],MA [\xC2\xB5m],SL [\xC2\xB5m],VAL [\xC2\xB5m],MA-E,"
                    "SL-E,MA-PIX [pixel],SL-PIX [pixel],VAL-PIX [pixel]");
    EXPECT_EQ(l[1], "1,2026-12-31T23:59:59.000,0.000,1,-2,50001,1,1,100,200,300");
    // The fifth sample is 4 × 0.25 = 1.0 s after 23:59:59, so it crosses midnight into the next
    // year.
    EXPECT_EQ(l[5], "5,2027-01-01T00:00:00.000,1.000,9,10,11,5,5,104,204,304");
    // Fields parse back to the numbers read.
    std::stringstream row(l[3]);
    std::vector<std::string> f;
    for (std::string x; std::getline(row, x, ',');)
        f.push_back(x);
    ASSERT_EQ(f.size(), 11u);
    EXPECT_EQ(std::stoi(f[5]), -7);
    // Row 3 is sample 3, at 0.5 s. Field 5 is VAL, after sample, time, elapsed, MA and SL.
    EXPECT_EQ(f[1], "2026-12-31T23:59:59.500");
}

TEST(CsvExport, WithoutTimeAxisAndNeverOverANonRegularFile) {
    TempDir dir;
    std::string why;
    const std::string path = dir.file("plain.csv");
    ASSERT_EQ(ExportRecordingCsv(twoRows(false), path, &why), 0) << why;
    const auto l = lines(path);
    // With an increment of 0.0 there is no time axis, so the time and elapsed columns are left
    // out.
    EXPECT_EQ(l[0].rfind("sample,MA [", 0), 0u);
    EXPECT_EQ(l[2], "2,3,4,49999,2,2,101,201,301");

    const std::string fifo = dir.file("fifo.csv");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Export to a FIFO must fail with a reason, and the lstat check below shows the FIFO was left
    // in place rather than replaced.
    EXPECT_EQ(ExportRecordingCsv(twoRows(false), fifo, &why), -1);
    EXPECT_NE(why.find("not a regular file"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // A path inside a missing folder also fails.
    EXPECT_EQ(ExportRecordingCsv(twoRows(false), dir.file("no/such/folder.csv"), &why), -1);
}

} // namespace
