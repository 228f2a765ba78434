// Serial port layer on a real pseudo-terminal: queues, the receive notification, flushing,
// error codes, the port mapping file and hang-up handling.
#include "ptypair.h"
#include "serialport.h"
#include "utility.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

const int kPort = 1;
const int kOtherPort = 2;

// Runs the event loop for `seconds`: the notifiers move bytes only while events are processed.
void Pump(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000.0), &loop, &QEventLoop::quit);
    loop.exec();
}

bool PumpUntil(const std::function<bool()> &done, double timeoutSeconds) {
    double deadline = Timer() + timeoutSeconds;
    while (!done()) {
        if (Timer() > deadline) return false;
        Pump(0.01);
    }
    return true;
}

// Waits without processing events, for bytes still travelling through the kernel.
bool WaitUntil(const std::function<bool()> &done, double timeoutSeconds) {
    double deadline = Timer() + timeoutSeconds;
    while (!done()) {
        if (Timer() > deadline) return false;
        Delay(0.005);
    }
    return true;
}

double CpuSeconds() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
}

// Records every notification.
struct CallbackLog {
    std::vector<int> events;
    int readPerCall = 0; // bytes the callback takes from the queue each time
    bool closeOnCall = false;

    int count(int bit) const {
        int n = 0;
        for (int e : events)
            if (e & bit) ++n;
        return n;
    }
    static void record(int port, int eventMask, void *data) {
        auto *log = static_cast<CallbackLog *>(data);
        log->events.push_back(eventMask);
        if (log->readPerCall > 0) {
            std::vector<char> buf(static_cast<size_t>(log->readPerCall));
            ComRd(port, buf.data(), log->readPerCall);
        }
        if (log->closeOnCall) CloseCom(port);
    }
};

std::string Bytes(size_t n, char first = 0) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(first + static_cast<char>(i));
    return s;
}

// The result of opening `device` in a child process that runs as the unprivileged user
// "nobody" (as the operator would without the device's group).
int OpenResultAsNobody(const std::string &device) {
    const pid_t child = fork();
    if (child == 0) {
        if (getuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(100);
        const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd >= 0) _exit(0);
        const int rc = OpenComConfig(kOtherPort, device.c_str(), 9600, 0, 8, 1, 4096, 4096);
        _exit(-rc);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? -WEXITSTATUS(status) : 1;
}

class SerialPortTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ok());
        SetComPortDevice(kPort, pty.slavePath());
        ASSERT_EQ(OpenComConfig(kPort, "", 115200, 0, 8, 1, 4096, 4096), 0);
    }
    void TearDown() override {
        CloseCom(kPort);
        CloseCom(kOtherPort);
        SetComPortDevice(kPort, "");
        SetComPortDevice(kOtherPort, "");
    }
    PtyPair pty;
};

TEST_F(SerialPortTest, BytesTravelBothWaysAndAreCountedWithOrWithoutNotification) {
    std::string frame = Bytes(36, 1);
    EXPECT_EQ(ComWrt(kPort, frame.data(), 36), 36);
    EXPECT_EQ(pty.receive(1000), frame);

    // Without events processed the bytes are still in the OS; they count all the same.
    ASSERT_TRUE(pty.send(Bytes(10)));
    EXPECT_TRUE(WaitUntil([] { return GetInQLen(kPort) == 10; }, 2.0));
    Pump(0.05);
    EXPECT_EQ(GetInQLen(kPort), 10);

    CallbackLog log;
    ASSERT_EQ(InstallComCallback(kPort, COM_EVENT_COUNT, 36, 0x55, CallbackLog::record, &log), 0);
    ASSERT_TRUE(pty.send(Bytes(5, 10)));
    EXPECT_TRUE(PumpUntil([] { return GetInQLen(kPort) == 15; }, 2.0));
    char buf[15];
    ASSERT_EQ(ComRd(kPort, buf, 15), 15);
    EXPECT_EQ(std::string(buf, 15), Bytes(15));
    EXPECT_EQ(GetInQLen(kPort), 0);
    EXPECT_TRUE(log.events.empty());
}

TEST_F(SerialPortTest, CountNotificationFiresOnceWhenTheCountIsReached) {
    struct Case {
        std::vector<size_t> chunks; // bytes sent, with events processed between chunks
        int readPerCall;
        int expectedCalls;
    };
    const Case cases[] = {
        {{35}, 0, 0},     {{36}, 0, 1},  {{40}, 0, 1},    {{20, 20}, 0, 1},
        {{36, 36}, 0, 1}, {{72}, 36, 2}, {{35, 1}, 0, 1},
    };
    for (const Case &c : cases) {
        FlushInQ(kPort);
        CallbackLog log;
        log.readPerCall = c.readPerCall;
        ASSERT_EQ(InstallComCallback(kPort, COM_EVENT_COUNT, 36, 0x55, CallbackLog::record, &log),
                  0);
        for (size_t n : c.chunks) {
            ASSERT_TRUE(pty.send(Bytes(n, 0x10)));
            Pump(0.15);
        }
        Pump(0.1);
        EXPECT_EQ(log.count(COM_EVENT_COUNT), c.expectedCalls)
            << "chunks " << c.chunks.size() << " first " << c.chunks[0];
        InstallComCallback(kPort, 0, 36, 0x55, nullptr, nullptr);
    }
}

// Once part of a frame is in, the line waits for the rest without waking for every byte (9600
// baud: 15 ms for the missing 15). A flush in that time drops the part; the next whole frame
// notifies once, and an event character in it is still reported.
TEST_F(SerialPortTest, APartFrameFlushedWhileTheRestIsAwaitedStartsAfresh) {
    CloseCom(kPort);
    ASSERT_EQ(OpenComConfig(kPort, "", 9600, 0, 8, 1, 4096, 4096), 0);
    CallbackLog log;
    log.readPerCall = 36;
    ASSERT_EQ(InstallComCallback(kPort, COM_EVENT_COUNT | COM_EVENT_CHAR, 36, 0x55,
                                 CallbackLog::record, &log),
              0);
    ASSERT_TRUE(pty.send(Bytes(20, 0x10)));
    ASSERT_TRUE(PumpUntil([] { return GetInQLen(kPort) == 20; }, 2.0));
    EXPECT_EQ(FlushInQ(kPort), 0);
    ASSERT_TRUE(pty.send("\x55" + Bytes(35, 0x20)));
    ASSERT_TRUE(PumpUntil([&log] { return log.count(COM_EVENT_COUNT) == 1; }, 2.0));
    Pump(0.1);
    EXPECT_EQ(log.count(COM_EVENT_COUNT), 1);
    EXPECT_GE(log.count(COM_EVENT_CHAR), 1);
    EXPECT_EQ(GetInQLen(kPort), 0);
}

// A far end that answers each 36-byte request with 36 bytes. Paced, both take their time on a
// 9600-baud wire (1.04 ms a byte), the far end thinks for `turnaround` in between (answer
// `slowOne` much longer) and the answer comes byte by byte, as from a UART.
class Responder {
  public:
    static constexpr std::chrono::microseconds kByte{1042};
    Responder(PtyPair &pty, bool paced, int answers,
              std::chrono::microseconds turnaround = std::chrono::microseconds(0),
              int slowOne = -1)
        : thread_([&pty, paced, answers, turnaround, slowOne] {
              for (int i = 0; i < answers; ++i) {
                  std::string request;
                  while (request.size() < 36) {
                      const std::string got = pty.receive(2000);
                      if (got.empty()) return;
                      request += got;
                  }
                  const std::string answer = Bytes(36, static_cast<char>(i));
                  if (!paced) {
                      pty.send(answer);
                      continue;
                  }
                  auto due = std::chrono::steady_clock::now() + 36 * kByte + turnaround;
                  if (i == slowOne) due += std::chrono::milliseconds(150);
                  for (char c : answer) {
                      std::this_thread::sleep_until(due);
                      pty.send(std::string(1, c));
                      due += kByte;
                  }
              }
          }) {}
    ~Responder() { thread_.join(); }

  private:
    std::thread thread_;
};

// Runs `count` request/answer exchanges through the count notification; returns the answers.
std::vector<std::string> Exchange(int count) {
    struct State {
        std::vector<std::string> answers;
        QEventLoop *loop = nullptr;
    } state;
    auto onCount = [](int port, int, void *data) {
        auto *st = static_cast<State *>(data);
        char buf[36];
        st->answers.emplace_back(buf, static_cast<size_t>(std::max(0, ComRd(port, buf, 36))));
        st->loop->quit();
    };
    InstallComCallback(kPort, COM_EVENT_COUNT, 36, -1, onCount, &state);
    const std::string request = Bytes(36, 0x40);
    for (int i = 0; i < count; ++i) {
        QEventLoop loop;
        state.loop = &loop;
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        if (ComWrt(kPort, request.data(), 36) != 36) break;
        loop.exec();
    }
    InstallComCallback(kPort, 0, 36, -1, nullptr, nullptr);
    return state.answers;
}

long Sleeps() {
    rusage ru{};
    getrusage(RUSAGE_THREAD, &ru);
    return ru.ru_nvcsw;
}

// On a line that keeps its baud rate the program sleeps while request and answer cross the
// wire and the far end thinks, instead of waking for each of the answer's bytes, and every
// answer arrives whole, also after one that took far longer than the others.
TEST_F(SerialPortTest, AnswersOnAPacedLineAreAwaitedWithoutAWakeUpPerByte) {
    CloseCom(kPort);
    ASSERT_EQ(OpenComConfig(kPort, "", 9600, 0, 8, 1, 4096, 4096), 0);
    const int n = 12;
    Responder peer(pty, true, n, std::chrono::microseconds(3000), 6);
    ASSERT_EQ(Exchange(2).size(), 2U); // the line learns its pace from the first
    const long before = Sleeps();
    const std::vector<std::string> answers = Exchange(n - 2);
    const long sleeps = Sleeps() - before;
    ASSERT_EQ(answers.size(), static_cast<size_t>(n - 2));
    for (int i = 0; i < n - 2; ++i)
        EXPECT_EQ(answers[static_cast<size_t>(i)], Bytes(36, static_cast<char>(i + 2)));
    EXPECT_LE(sleeps, 8 * (n - 2)) << "a wake-up per byte would be 36 per answer";
}

// A peer that answers at once (a pseudo-terminal without a paced simulator) is not made to
// wait for a wire that is not there.
TEST_F(SerialPortTest, APeerThatAnswersAtOnceIsNotHeldToTheWireTime) {
    CloseCom(kPort);
    ASSERT_EQ(OpenComConfig(kPort, "", 9600, 0, 8, 1, 4096, 4096), 0);
    const int n = 20;
    Responder peer(pty, false, n);
    const double start = Timer();
    const std::vector<std::string> answers = Exchange(n);
    const double took = Timer() - start;
    ASSERT_EQ(answers.size(), static_cast<size_t>(n));
    EXPECT_EQ(answers.back(), Bytes(36, static_cast<char>(n - 1)));
    const double wirePerExchange = 72 * 1.042e-3;
    EXPECT_LT(took, 5 * wirePerExchange) << "20 exchanges were held to the wire time";
}

TEST_F(SerialPortTest, BytesThatArrivedWhileSwitchedOffNotifyOnReinstallFromTheEventLoop) {
    CallbackLog log;
    InstallComCallback(kPort, 0, 36, 0x55, nullptr, nullptr);
    ASSERT_TRUE(pty.send(Bytes(36)));
    ASSERT_TRUE(PumpUntil([] { return GetInQLen(kPort) == 36; }, 2.0));
    Pump(0.05);

    ASSERT_EQ(InstallComCallback(kPort, COM_EVENT_COUNT, 36, 0x55, CallbackLog::record, &log), 0);
    EXPECT_TRUE(log.events.empty()) << "the notification must not run inside the install call";
    Pump(0.1);
    EXPECT_EQ(log.count(COM_EVENT_COUNT), 1);
}

TEST_F(SerialPortTest, FlushInQDropsQueuedBytesAndBytesTheOsStillHolds) {
    ASSERT_TRUE(pty.send(Bytes(20)));
    ASSERT_TRUE(PumpUntil([] { return GetInQLen(kPort) == 20; }, 2.0));
    Pump(0.05); // these are in our queue now
    ASSERT_TRUE(pty.send(Bytes(30)));
    ASSERT_TRUE(WaitUntil([] { return GetInQLen(kPort) == 50; }, 2.0)); // these in the OS

    EXPECT_EQ(FlushInQ(kPort), 0);
    EXPECT_EQ(GetInQLen(kPort), 0);
    Pump(0.1);
    EXPECT_EQ(GetInQLen(kPort), 0);

    // Only what arrives afterwards is read.
    ASSERT_TRUE(pty.send("ok"));
    SetComTime(kPort, 1.0);
    char buf[2];
    ASSERT_EQ(ComRd(kPort, buf, 2), 2);
    EXPECT_EQ(std::string(buf, 2), "ok");
}

TEST_F(SerialPortTest, FlushOutQKeepsTheRestOfAPartlySentWriteAndDropsWritesNotStarted) {
    CloseCom(kPort);
    ASSERT_EQ(OpenComConfig(kPort, "", 115200, 0, 8, 1, 4096, COM_MAX_QUEUE), 0);
    // The pty takes far less than this at once, so the write is cut by the OS.
    std::string first = Bytes(64 * 1024, 3);
    std::string second(100, 'X');
    ASSERT_EQ(ComWrt(kPort, first.data(), static_cast<int>(first.size())),
              static_cast<int>(first.size()));
    ASSERT_GT(GetOutQLen(kPort), 0);
    ASSERT_EQ(ComWrt(kPort, second.data(), static_cast<int>(second.size())),
              static_cast<int>(second.size()));

    EXPECT_EQ(FlushOutQ(kPort), 0);

    std::string seen;
    double deadline = Timer() + 10.0;
    while (seen.size() < first.size() && Timer() < deadline) {
        Pump(0.01);
        seen += pty.receive(10);
    }
    Pump(0.1);
    seen += pty.receive(100);
    EXPECT_EQ(seen.size(), first.size());
    EXPECT_TRUE(seen == first) << "the line must carry the first write whole and nothing else";
}

TEST_F(SerialPortTest, ComRdWaitsAtMostThePortTimeOut) {
    SetComTime(kPort, 0.3);
    ASSERT_TRUE(pty.send(Bytes(5)));
    char buf[10];
    double t0 = Timer();
    EXPECT_EQ(ComRd(kPort, buf, 10), 5);
    double waited = Timer() - t0;
    EXPECT_GE(waited, 0.25);
    EXPECT_LT(waited, 5.0);

    // Bytes that arrive during the wait complete the read.
    SetComTime(kPort, 5.0);
    std::thread late([this] {
        Delay(0.1);
        pty.send(Bytes(4));
    });
    EXPECT_EQ(ComRd(kPort, buf, 4), 4);
    late.join();
}

TEST_F(SerialPortTest, ErrorCodes) {
    SetComPortDevice(kOtherPort, "/dev/ttyHX-absent");
    EXPECT_EQ(OpenComConfig(kOtherPort, "", 9600, 0, 8, 1, 4096, 4096), COM_ERR_NO_PORT);

    // The pty is held by kPort already.
    SetComPortDevice(kOtherPort, pty.slavePath());
    EXPECT_EQ(OpenComConfig(kOtherPort, "", 9600, 0, 8, 1, 4096, 4096), COM_ERR_CANNOT_OPEN);

    // Not a terminal: a device, a folder, a plain file.
    char folder[] = "/tmp/hx-not-a-port-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string plain = std::string(folder) + "/file";
    std::ofstream(plain) << "x";
    for (const std::string &path : {std::string("/dev/null"), std::string(folder), plain}) {
        SetComPortDevice(kOtherPort, path);
        EXPECT_EQ(OpenComConfig(kOtherPort, "", 9600, 0, 8, 1, 4096, 4096), COM_ERR_NOT_SERIAL)
            << path;
    }
    std::filesystem::remove_all(folder);

    // No permission: a terminal of group tty, opened by a user outside that group.
    PtyPair foreign;
    ASSERT_TRUE(foreign.ok());
    chmod(foreign.slavePath().c_str(), 0660);
    EXPECT_EQ(OpenResultAsNobody(foreign.slavePath()), COM_ERR_ACCESS_DENIED);
    SetComPortDevice(kOtherPort, foreign.slavePath());
    struct stat st {};
    ASSERT_EQ(stat(foreign.slavePath().c_str(), &st), 0);
    const group *owner = getgrgid(st.st_gid);
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(ComPortDeviceGroup(kOtherPort), owner->gr_name);

    for (int port : {0, -1, COM_MAX_PORT + 1, 200})
        EXPECT_EQ(OpenComConfig(port, "", 9600, 0, 8, 1, 4096, 4096), COM_ERR_INVALID_PORT) << port;

    struct Params {
        long baud;
        int parity, bits, stop, inQ, outQ;
    };
    const Params bad[] = {{12345, 0, 8, 1, 4096, 4096}, {9600, 5, 8, 1, 4096, 4096},
                          {9600, 0, 9, 1, 4096, 4096},  {9600, 0, 8, 3, 4096, 4096},
                          {9600, 0, 8, 1, 10, 4096},    {9600, 0, 8, 1, 4096, -1}};
    for (const Params &p : bad)
        EXPECT_EQ(OpenComConfig(kOtherPort, "", p.baud, p.parity, p.bits, p.stop, p.inQ, p.outQ),
                  COM_ERR_INVALID_PARAM)
            << p.baud << " " << p.parity << " " << p.bits << " " << p.stop;

    char c;
    EXPECT_EQ(ComRd(kOtherPort, &c, 1), COM_ERR_NOT_OPEN);
    EXPECT_EQ(GetInQLen(kOtherPort), COM_ERR_NOT_OPEN);
    EXPECT_EQ(CloseCom(kOtherPort), COM_ERR_NOT_OPEN);
    EXPECT_EQ(ComWrt(0, &c, 1), COM_ERR_INVALID_PORT);

    // Reopening an open port number reconfigures it.
    EXPECT_EQ(OpenComConfig(kPort, "", 19200, 0, 8, 1, 4096, 4096), 0);
}

TEST_F(SerialPortTest, HangUpIsReportedOnceAndCostsNoCpuAfterwards) {
    int warnings = 0;
    static int *warningCount = nullptr;
    warningCount = &warnings;
    QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &msg) {
            if (msg.contains("hung up")) ++*warningCount;
        });

    CallbackLog log;
    InstallComCallback(kPort, COM_EVENT_COUNT | COM_EVENT_HANGUP, 36, 0x55, CallbackLog::record,
                       &log);
    ASSERT_TRUE(pty.send(Bytes(5)));
    ASSERT_TRUE(PumpUntil([] { return GetInQLen(kPort) == 5; }, 2.0));
    Pump(0.05);
    pty.closeMaster();
    EXPECT_TRUE(PumpUntil([] { return ComHungUp(kPort) == 1; }, 2.0));
    Pump(0.1);

    double cpu0 = CpuSeconds();
    double t0 = Timer();
    Pump(0.5);
    double cpu = CpuSeconds() - cpu0;
    double wall = Timer() - t0;
    qInstallMessageHandler(previous);

    EXPECT_EQ(log.count(COM_EVENT_HANGUP), 1);
    EXPECT_EQ(warnings, 1);
    EXPECT_LT(cpu, 0.5 * wall) << "a hung-up line must not keep the event loop busy";
    char c = 0;
    EXPECT_EQ(ComWrt(kPort, &c, 1), COM_ERR_IO);
    EXPECT_EQ(GetInQLen(kPort), 5);
    EXPECT_EQ(ComHungUp(kPort), 1);
    EXPECT_EQ(CloseCom(kPort), 0);
}

TEST_F(SerialPortTest, ACallbackMayCloseItsOwnPort) {
    CallbackLog log;
    log.closeOnCall = true;
    InstallComCallback(kPort, COM_EVENT_COUNT, 36, 0x55, CallbackLog::record, &log);
    ASSERT_TRUE(pty.send(Bytes(72)));
    Pump(0.3);
    EXPECT_EQ(log.count(COM_EVENT_COUNT), 1);
    EXPECT_EQ(GetInQLen(kPort), COM_ERR_NOT_OPEN);
    // The port number is usable again at once.
    EXPECT_EQ(OpenComConfig(kPort, "", 115200, 0, 8, 1, 4096, 4096), 0);
}

// ---- the mapping file ----------------------------------------------------------------------

class PortMapTest : public ::testing::Test {
  protected:
    void TearDown() override {
        std::remove(ComPortMapFile().c_str());
        CloseCom(7);
    }
    static void writeMap(const std::string &text) {
        std::ofstream(ComPortMapFile(), std::ios::binary) << text;
    }
};

TEST_F(PortMapTest, DefaultMapping) {
    std::remove(ComPortMapFile().c_str());
    EXPECT_EQ(ComPortDevice(1), "/dev/ttyS0");
    EXPECT_EQ(ComPortDevice(16), "/dev/ttyS15");
    EXPECT_EQ(ComPortDevice(17), "/dev/ttyUSB0");
    EXPECT_EQ(ComPortDevice(32), "/dev/ttyUSB15");
    EXPECT_EQ(ComPortDevice(33), "/dev/ttyACM0");
    EXPECT_EQ(ComPortDevice(48), "/dev/ttyACM15");
    EXPECT_EQ(ComPortDevice(49), "");
    EXPECT_EQ(ComPortDevice(0), "");
    EXPECT_EQ(ComPortDevice(256), "");
}

TEST_F(PortMapTest, FileEntriesOverrideTheDefaultAndEditsApplyAtOnce) {
    writeMap("; ports of the test bench\r\n[Other]\r\nCOM1 = /dev/wrong\r\n"
             "[ports]\r\nCOM1 = /dev/pts/7\r\n  com3=ttyUSB4  \r\n"
             "COM5 = \"/dev/serial/by-id/usb-FTDI_X-if00-port0\"\r\nCOM200 = /dev/ttyS4\r\n"
             "COM9 =\r\ngarbage line\r\n");
    EXPECT_EQ(ComPortDevice(1), "/dev/pts/7");
    EXPECT_EQ(ComPortDevice(2), "/dev/ttyS1");
    EXPECT_EQ(ComPortDevice(3), "/dev/ttyUSB4");
    EXPECT_EQ(ComPortDevice(5), "/dev/serial/by-id/usb-FTDI_X-if00-port0");
    EXPECT_EQ(ComPortDevice(9), "/dev/ttyS8");
    EXPECT_EQ(ComPortDevice(200), "/dev/ttyS4");

    writeMap("[Ports]\nCOM1 = /dev/pts/9\n");
    EXPECT_EQ(ComPortDevice(1), "/dev/pts/9");

    // An in-process override wins over the file.
    SetComPortDevice(1, "/dev/pts/1");
    EXPECT_EQ(ComPortDevice(1), "/dev/pts/1");
    SetComPortDevice(1, "");
    EXPECT_EQ(ComPortDevice(1), "/dev/pts/9");
}

TEST_F(PortMapTest, OpenComConfigReadsTheFileEveryTime) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    writeMap("[Ports]\nCOM7 = /dev/ttyHX-absent\n");
    EXPECT_EQ(OpenComConfig(7, "", 9600, 0, 8, 1, 4096, 4096), COM_ERR_NO_PORT);
    writeMap("[Ports]\nCOM7 = " + pty.slavePath() + "\n");
    ASSERT_EQ(OpenComConfig(7, "", 9600, 0, 8, 1, 4096, 4096), 0);
    ASSERT_EQ(ComWrt(7, "hi", 2), 2);
    EXPECT_EQ(pty.receive(1000), "hi");
}

TEST_F(PortMapTest, AnyBytesInTheFileAreHarmless) {
    std::srand(7);
    for (int round = 0; round < 50; ++round) {
        std::string junk;
        for (int i = 0; i < 300; ++i)
            junk += static_cast<char>(std::rand() & 0xFF);
        if (round % 2) junk = "[Ports]\nCOM1=" + junk;
        writeMap(junk);
        std::string device = ComPortDevice(1);
        EXPECT_FALSE(device.empty());
    }
}

} // namespace

int main(int argc, char **argv) {
    // Settings and the mapping file go to a private folder, never the user's own.
    char tmpl[] = "/tmp/hx-serial-test-XXXXXX";
    const char *dir = mkdtemp(tmpl);
    if (!dir) return 1;
    setenv("HOME", dir, 1);
    setenv("XDG_CONFIG_HOME", dir, 1);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return rc;
}
