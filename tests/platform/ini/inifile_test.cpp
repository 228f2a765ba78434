// INI text: the exact file form, tolerant reading, and safe replacement of the file on disk.
#include "inifile.h"
#include "utility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class TempDir {
  public:
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "hx-ini-XXXXXX").string();
        path_ = mkdtemp(tmpl.data());
    }
    ~TempDir() { fs::remove_all(path_); }
    std::string file(const std::string &name) const { return (fs::path(path_) / name).string(); }
    const std::string &path() const { return path_; }
    // Names in the folder, to see that no temporary file is left behind.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto &e : fs::directory_iterator(path_))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

  private:
    std::string path_;
};

std::string slurp(const std::string &path) {
    std::string data;
    EXPECT_EQ(ReadWholeFile(path, &data), 0) << path;
    return data;
}

void spit(const std::string &path, const std::string &data) {
    std::ofstream(path, std::ios::binary) << data;
}

} // namespace

TEST(IniText, SerializesTheExactFileForm) {
    IniText ini;
    ini.putInt("CONNECTION", "COM Port", 3);
    ini.putInt("APPLICATION", "Panel width ", 1024);
    ini.putInt("APPLICATION", "Panel pos. x", -12);
    // A later write to an earlier section keeps that section in its place, and replacing a
    // value keeps the key's place and its original spelling.
    ini.putInt("connection", " BAUDRATE", 2);
    ini.putInt("APPLICATION", "panel WIDTH", 800);
    ini.putInt("LIMITS", "min", INT_MIN);
    ini.putString("LIMITS", "text", "a = b");

    EXPECT_EQ(ini.serialize(), "[CONNECTION]\r\n"
                               "COM Port = 3\r\n"
                               " BAUDRATE = 2\r\n"
                               "\r\n"
                               "[APPLICATION]\r\n"
                               "Panel width  = 800\r\n"
                               "Panel pos. x = -12\r\n"
                               "\r\n"
                               "[LIMITS]\r\n"
                               "min = -2147483648\r\n"
                               "text = a = b\r\n"
                               "\r\n");
    EXPECT_EQ(IniText().serialize(), "");
}

TEST(IniText, ParsesWhatItWritesBackToTheSameBytes) {
    IniText ini;
    ini.putString("S", "Panel width ", "7");
    ini.putString("S", "\tlead", "  two leading blanks");
    ini.putString("S", "empty", "");
    ini.putString("[odd", "k", "v ");
    const std::string text = ini.serialize();

    IniText back;
    back.parse(text);
    EXPECT_EQ(back.serialize(), text);
    std::string value;
    ASSERT_EQ(back.getString("s", "lead", &value), 1);
    EXPECT_EQ(value, "  two leading blanks");
    ASSERT_EQ(back.getString("[odd", "k", &value), 1);
    EXPECT_EQ(value, "v ");
}

struct IntCase {
    const char *text;
    const char *section;
    const char *key;
    int found;
    int value;
};

const IntCase IntCases[] = {
    // Names: case and surrounding blanks do not matter, inner blanks do.
    {"[PARA0]\r\nEval-Mode = 3\r\n", "para0", "EVAL-MODE", 1, 3},
    {"  [ PARA0 ]  \r\n   Eval-Mode    =3\r\n", "PARA0", " Eval-Mode ", 1, 3},
    {"[APP]\r\nPanel width  = 640\r\n", "app", "Panel width", 1, 640},
    {"[APP]\r\nPanelwidth = 640\r\n", "APP", "Panel width", 0, 0},
    {"[A]\r\nx = 1\r\n[B]\r\ny = 2\r\n", "A", "y", 0, 0},
    {"[A]\r\nx = 1\r\n", "B", "x", 0, 0},
    {"x = 1\r\n[A]\r\n", "A", "x", 0, 0},
    // Line ends: LF only, CR only, none at the end.
    {"[A]\nx = 1\ny = 2\n", "A", "y", 1, 2},
    {"[A]\rx = 1\ry = 2", "A", "y", 1, 2},
    {"[A]\r\ny = -5", "A", "y", 1, -5},
    // A byte-order mark in front of the first section line.
    {"\xEF\xBB\xBF[A]\r\nx = 1\r\n", "A", "x", 1, 1},
    // Repeats: the first key wins; a repeated section continues the first one.
    {"[A]\r\nx = 1\r\nX = 2\r\n", "A", "x", 1, 1},
    {"[A]\r\nx = 1\r\n[B]\r\n[a]\r\ny = 2\r\n", "A", "y", 1, 2},
    // A broken section line does not let its entries fall into the section above.
    {"[A]\r\nx = 1\r\n[B\r\ny = 2\r\n", "A", "y", 0, 0},
    // Integer values.
    {"[A]\r\nx = \t+7 \t\r\n", "A", "x", 1, 7},
    {"[A]\r\nx = 007\r\n", "A", "x", 1, 7},
    {"[A]\r\nx = -0\r\n", "A", "x", 1, 0},
    {"[A]\r\nx = 2147483647\r\n", "A", "x", 1, INT_MAX},
    {"[A]\r\nx = -2147483648\r\n", "A", "x", 1, INT_MIN},
    {"[A]\r\nx = 2147483648\r\n", "A", "x", 0, 0},
    {"[A]\r\nx = -2147483649\r\n", "A", "x", 0, 0},
    {"[A]\r\nx = 99999999999999999999999\r\n", "A", "x", 0, 0},
    {"[A]\r\nx = \r\n", "A", "x", 0, 0},
    {"[A]\r\nx = -\r\n", "A", "x", 0, 0},
    {"[A]\r\nx = 12a\r\n", "A", "x", 0, 0},
    {"[A]\r\nx = 1 2\r\n", "A", "x", 0, 0},
    {"[A]\r\nx = 0x10\r\n", "A", "x", 0, 0},
    {"[A]\r\nx = 1.5\r\n", "A", "x", 0, 0},
    {"[A]\r\nx = --1\r\n", "A", "x", 0, 0},
};

TEST(IniText, FindsIntegersAsTheReaderShould) {
    for (const IntCase &c : IntCases) {
        SCOPED_TRACE(c.text);
        IniText ini;
        ini.parse(c.text);
        int value = 4711;
        EXPECT_EQ(ini.getInt(c.section, c.key, &value), c.found);
        EXPECT_EQ(value, c.found ? c.value : 4711);
    }
}

TEST(IniText, ParsesHugeAndOddInputWithoutTrouble) {
    IniText ini;
    std::string huge = "[A]\r\nkey = " + std::string(4 << 20, '9') + "\r\nok = 1";
    ini.parse(huge);
    int value = 0;
    EXPECT_EQ(ini.getInt("A", "key", &value), 0);
    EXPECT_EQ(ini.getInt("A", "ok", &value), 1);

    const char withNul[] = "[A]\r\nz\0z = 1\r\ny\0 = 2\r\nw = 3";
    ini.parse(std::string(withNul, sizeof withNul - 1));
    EXPECT_EQ(ini.getInt("A", std::string("z\0z", 3), &value), 1);
    EXPECT_EQ(ini.getInt("A", "w", &value), 1);
    EXPECT_EQ(value, 3);

    std::string noise;
    std::mt19937 rng(7);
    for (int i = 0; i < 200000; ++i)
        noise.push_back(static_cast<char>("[]= \r\n\t\0aZ9-"[rng() % 13]));
    ini.parse(noise);
    // Whatever it made of the noise must be stable when written and read again.
    IniText again;
    again.parse(ini.serialize());
    EXPECT_EQ(again.serialize(), ini.serialize());
}

TEST(IniFile, WritesAndReadsBack) {
    TempDir dir;
    const std::string path = dir.file("settings.ini");
    IniText ini;
    ini.putInt("CONNECTION", "COM Port", 4);
    ASSERT_EQ(ini.writeToFile(path), 0);
    EXPECT_EQ(slurp(path), "[CONNECTION]\r\nCOM Port = 4\r\n\r\n");

    ini.putInt("CONNECTION", "COM Port", 5);
    ASSERT_EQ(ini.writeToFile(path), 0);
    IniText back;
    ASSERT_EQ(back.readFromFile(path), 0);
    int value = 0;
    EXPECT_EQ(back.getInt("connection", "com port", &value), 1);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"settings.ini"});
}

TEST(IniFile, FailedReadKeepsTheContent) {
    TempDir dir;
    IniText ini;
    ini.putInt("A", "x", 1);
    EXPECT_LT(ini.readFromFile(dir.file("missing.ini")), 0);
    EXPECT_LT(ini.readFromFile(dir.path()), 0);
    const std::string big = dir.file("big.ini");
    spit(big, "[A]\r\nx = 2\r\n");
    fs::resize_file(big, IniText::MaxFileSize + 1);
    EXPECT_LT(ini.readFromFile(big), 0);
    int value = 0;
    EXPECT_EQ(ini.getInt("A", "x", &value), 1);
}

TEST(IniFile, FailedWriteLeavesNoTraces) {
    TempDir dir;
    IniText ini;
    ini.putInt("A", "x", 1);
    // A folder that does not exist, and a target that is a folder.
    EXPECT_LT(ini.writeToFile(dir.file("no/such/folder.ini")), 0);
    fs::create_directory(dir.file("sub"));
    EXPECT_LT(ini.writeToFile(dir.file("sub")), 0);
    EXPECT_TRUE(fs::is_directory(dir.file("sub")));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"sub"});
}

// A write that fails half-way (here: the file size limit, which holds even for root) must
// leave the old file as it was and remove its temporary file.
TEST(IniFile, WriteFailingHalfWayKeepsTheOldFile) {
    TempDir dir;
    const std::string path = dir.file("params.ini");
    spit(path, "[OLD]\r\nx = 1\r\n\r\n");

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        IniText big;
        big.putString("NEW", "x", std::string(100000, 'y'));
        _exit(big.writeToFile(path) < 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the oversized write should have failed";
    EXPECT_EQ(slurp(path), "[OLD]\r\nx = 1\r\n\r\n");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"params.ini"});
}

// Killing the writer at any moment leaves either the old or the new complete file, never a
// mix or a truncated one.
TEST(IniFile, KillDuringWriteNeverLeavesAHalfFile) {
    TempDir dir;
    const std::string path = dir.file("params.ini");
    IniText a, b;
    a.putString("A", "fill", std::string(1 << 20, 'a'));
    b.putString("B", "fill", std::string(1 << 20, 'b'));
    const std::string textA = a.serialize(), textB = b.serialize();
    ASSERT_EQ(a.writeToFile(path), 0);

    std::mt19937 rng(12345);
    for (int round = 0; round < 25; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0;; ++i)
                (i % 2 ? a : b).writeToFile(path);
        }
        usleep(1000 + rng() % 40000);
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        const std::string now = slurp(path);
        ASSERT_TRUE(now == textA || now == textB)
            << "round " << round << ": " << now.size() << " bytes";
    }
}
