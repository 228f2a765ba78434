// The port-number API of the serial layer: argument checks and the table of open lines.
#include "serialport.h"

#include "serialline.h"

#include <array>
#include <memory>

#include <dirent.h>
#include <fstream>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Indexed directly by port number, so slot 0 is never used and COM_MAX_PORT + 1 entries let port
// 255 fit; reset() on a slot destroys the line held for that number.
std::array<std::unique_ptr<SerialLine>, COM_MAX_PORT + 1> g_lines;

bool validPortNumber(int port) {
    return port >= 1 && port <= COM_MAX_PORT;
}

// The open line of `port`, or nullptr with the error code in *rc.
SerialLine *lineFor(int port, int *rc) {
    // The range check comes before the array index, so an out-of-range number gives
    // COM_ERR_INVALID_PORT rather than reading past the table.
    if (!validPortNumber(port)) {
        *rc = COM_ERR_INVALID_PORT;
        return nullptr;
    }
    SerialLine *line = g_lines[static_cast<size_t>(port)].get();
    *rc = line ? 0 : COM_ERR_NOT_OPEN;
    return line;
}

// Only these nine rates pass; 14400 or 460800, for example, fall to default and make OpenComConfig
// return COM_ERR_INVALID_PARAM.
bool validBaudRate(long baud) {
    switch (baud) {
    case 1200:
    case 2400:
    case 4800:
    case 9600:
    case 19200:
    case 38400:
    case 57600:
    case 115200:
    case 230400:
        return true;
    default:
        return false;
    }
}

bool validQueueSize(int size) {
    return size >= COM_MIN_QUEUE && size <= COM_MAX_QUEUE;
}

} // namespace

int OpenComConfig(int port, const char *deviceName, long baudRate, int parity, int dataBits,
                  int stopBits, int inputQueueSize, int outputQueueSize) {
    if (!validPortNumber(port)) return COM_ERR_INVALID_PORT;
    // All checks run before the old line is reset, so a bad argument such as dataBits 9 returns
    // COM_ERR_INVALID_PARAM and leaves an open line of this number in place.
    if (!validBaudRate(baudRate) || parity < 0 || parity > 4 || dataBits < 5 || dataBits > 8 ||
        stopBits < 1 || stopBits > 2 || !validQueueSize(inputQueueSize) ||
        !validQueueSize(outputQueueSize))
        return COM_ERR_INVALID_PARAM;
    // A null or empty deviceName falls back to the port's mapping; an empty mapping result is
    // reported as an invalid port.
    std::string device = (deviceName && *deviceName) ? deviceName : ComPortDevice(port);
    if (device.empty()) return COM_ERR_INVALID_PORT;
    // Reopening a port number reconfigures it: the old line is closed first, so that a
    // baud-rate change can reopen the same device.
    g_lines[static_cast<size_t>(port)].reset();
    LineSettings settings;
    settings.baudRate = baudRate;
    settings.parity = parity;
    settings.dataBits = dataBits;
    settings.stopBits = stopBits;
    settings.inputQueueSize = inputQueueSize;
    settings.outputQueueSize = outputQueueSize;
    // The previous line is already gone here, so a failed open does not restore it; open writes
    // its result straight into this port's slot.
    return SerialLine::open(port, device, settings, &g_lines[static_cast<size_t>(port)]);
}

int CloseCom(int port) {
    int rc = 0;
    // The line itself is not needed: an invalid number or a port not open returns that code
    // without touching the table.
    if (!lineFor(port, &rc)) return rc;
    g_lines[static_cast<size_t>(port)].reset();
    return 0;
}

int SetComTime(int port, double timeoutSeconds) {
    int rc = 0;
    SerialLine *line = lineFor(port, &rc);
    if (!line) return rc;
    // The negated form also rejects NaN, which fails every comparison; -1, NaN or 2e6 all give
    // COM_ERR_INVALID_PARAM.
    if (!(timeoutSeconds >= 0.0) || timeoutSeconds > 1e6) return COM_ERR_INVALID_PARAM;
    line->setTimeout(timeoutSeconds);
    return 0;
}

int SetCTSMode(int port, int mode) {
    int rc = 0;
    SerialLine *line = lineFor(port, &rc);
    return line ? line->setCtsMode(mode) : rc;
}

int InstallComCallback(int port, int eventMask, int notifyCount, int eventCharacter,
                       ComCallbackPtr callback, void *callbackData) {
    int rc = 0;
    SerialLine *line = lineFor(port, &rc);
    if (!line) return rc;
    // Only the count is range-checked here; mask, event character and callback go to the line
    // unchanged.
    if (notifyCount < 0 || notifyCount > COM_MAX_QUEUE) return COM_ERR_INVALID_PARAM;
    line->installCallback(eventMask, notifyCount, eventCharacter, callback, callbackData);
    return 0;
}

int ComWrt(int port, const char *buffer, int count) {
    int rc = 0;
    SerialLine *line = lineFor(port, &rc);
    return line ? line->write(buffer, count) : rc;
}

int ComRd(int port, char *buffer, int count) {
    int rc = 0;
    SerialLine *line = lineFor(port, &rc);
    return line ? line->read(buffer, count) : rc;
}

int GetInQLen(int port) {
    int rc = 0;
    SerialLine *line = lineFor(port, &rc);
    return line ? line->inQueueLength() : rc;
}

int GetOutQLen(int port) {
    int rc = 0;
    SerialLine *line = lineFor(port, &rc);
    return line ? line->outQueueLength() : rc;
}

int FlushInQ(int port) {
    int rc = 0;
    SerialLine *line = lineFor(port, &rc);
    return line ? line->flushIn() : rc;
}

int FlushOutQ(int port) {
    int rc = 0;
    SerialLine *line = lineFor(port, &rc);
    return line ? line->flushOut() : rc;
}

int ComHungUp(int port) {
    int rc = 0;
    SerialLine *line = lineFor(port, &rc);
    if (!line) return rc;
    // A closed or invalid port yields its negative code instead of 0 or 1.
    return line->hungUp() ? 1 : 0;
}

std::string ComPortDeviceGroup(int port) {
    const std::string device = ComPortDevice(port);
    struct stat st {};
    // An unmapped port and a device that cannot be stat'ed (for example absent) both give "".
    if (device.empty() || stat(device.c_str(), &st) != 0) return "";
    const group *owner = getgrgid(st.st_gid);
    return owner && owner->gr_name ? owner->gr_name : "";
}

std::string ComPortHolder(int port) {
    const std::string device = ComPortDevice(port);
    struct stat target {};
    if (device.empty() || stat(device.c_str(), &target) != 0) return "";
    // Every numeric /proc entry is checked by stat-ing each of its descriptors; the first process
    // holding the device whose comm name reads non-empty is returned.
    DIR *proc = opendir("/proc");
    if (!proc) return "";
    std::string holder;
    // This process is skipped so that its own open line is not reported as another program.
    const std::string self = std::to_string(getpid());
    while (const dirent *entry = readdir(proc)) {
        const std::string pid = entry->d_name;
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos || pid == self)
            continue;
        const std::string fds = "/proc/" + pid + "/fd";
        DIR *fdDir = opendir(fds.c_str()); // other users' processes are not readable: skipped
        if (!fdDir) continue;
        bool holds = false;
        while (const dirent *fd = readdir(fdDir)) {
            struct stat st {};
            // The dot entries and descriptors that cannot be stat'ed (closed meanwhile, or not
            // permitted) are skipped; stat follows the descriptor link to the device itself.
            if (fd->d_name[0] == '.' || stat((fds + "/" + fd->d_name).c_str(), &st) != 0) continue;
            // Both numbers: a pseudo-terminal of another devpts instance (a container) can
            // carry the same device number as ours.
            if (S_ISCHR(st.st_mode) && st.st_rdev == target.st_rdev && st.st_dev == target.st_dev) {
                holds = true;
                break;
            }
        }
        closedir(fdDir);
        if (!holds) continue;
        // If the comm file yields nothing, holder stays empty and the scan goes on to the next
        // process.
        std::ifstream("/proc/" + pid + "/comm") >> holder;
        if (!holder.empty()) break;
    }
    closedir(proc);
    return holder;
}
