// Port number to device path: in-process overrides, the operator's mapping file, then the
// default mapping. The file is read on every lookup so that an edit applies at the next
// connection attempt without a restart.
#include "serialport.h"

#include "inifile.h"
#include "utility.h"

#include <map>

namespace {

std::map<int, std::string> g_overrides;

std::string trimmed(const std::string &s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// "/dev/pts/7", "\"/dev/pts/7\"" or the short form "ttyUSB0" (taken as /dev/ttyUSB0).
std::string devicePathFromValue(const std::string &value) {
    std::string v = trimmed(value);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = trimmed(v.substr(1, v.size() - 2));
    if (v.empty()) return "";
    if (v.front() != '/') v = "/dev/" + v;
    return v;
}

std::string deviceFromMapFile(int port) {
    std::string path = ComPortMapFile();
    if (path.empty()) return "";
    IniText ini;
    if (ini.readFromFile(path) != 0) return "";
    std::string value;
    if (ini.getString("Ports", "COM" + std::to_string(port), &value) != 1) return "";
    return devicePathFromValue(value);
}

std::string defaultDevice(int port) {
    if (port >= 1 && port <= 16) return "/dev/ttyS" + std::to_string(port - 1);
    if (port >= 17 && port <= 32) return "/dev/ttyUSB" + std::to_string(port - 17);
    if (port >= 33 && port <= 48) return "/dev/ttyACM" + std::to_string(port - 33);
    return "";
}

} // namespace

std::string ComPortMapFile() {
    std::string dir;
    if (GetConfigDir(&dir) != 0) return "";
    return MakePathname(dir, "ports.ini");
}

std::string ComPortDevice(int port) {
    if (port < 1 || port > COM_MAX_PORT) return "";
    auto it = g_overrides.find(port);
    if (it != g_overrides.end()) return it->second;
    std::string mapped = deviceFromMapFile(port);
    return mapped.empty() ? defaultDevice(port) : mapped;
}

void SetComPortDevice(int port, const std::string &device) {
    if (port < 1 || port > COM_MAX_PORT) return;
    if (device.empty())
        g_overrides.erase(port);
    else
        g_overrides[port] = device;
}
