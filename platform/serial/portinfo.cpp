// Describes the device behind a port number from sysfs and /dev/serial/by-id.
#include "portinfo.h"

#include "serialport.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string g_sysRoot = "/sys";
std::string g_devRoot = "/dev";

// Where a path under /dev really is (the /dev root may be a test's folder).
fs::path hostPath(const std::string &device) {
    if (device.rfind("/dev/", 0) == 0) return fs::path(g_devRoot) / device.substr(5);
    return device;
}

// The name under /dev that a host path under the /dev root stands for.
std::string devName(const fs::path &host) {
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(g_devRoot, ec);
    const std::string rel = host.lexically_relative(root).string();
    if (rel.empty() || rel.rfind("..", 0) == 0) return host.string();
    return "/dev/" + rel;
}

// The first line of a sysfs attribute, "" when it is not there.
std::string attribute(const fs::path &file) {
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line)) return "";
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

// The tty's entry in sysfs, e.g. /sys/class/tty/ttyUSB0.
fs::path ttyClassDir(const std::string &kernelName) {
    return fs::path(g_sysRoot) / "class" / "tty" / kernelName;
}

// An 8250-style port whose UART type is 0 has no hardware behind the device node (Linux makes
// ttyS0-ttyS3 whether or not the machine has serial ports).
bool uartMissing(const std::string &kernelName) {
    return attribute(ttyClassDir(kernelName) / "type") == "0";
}

// Walks up from the tty's device to the USB device, which carries idVendor and the strings.
void readUsbStrings(const std::string &kernelName, ComPortInfo *info) {
    std::error_code ec;
    fs::path dir = fs::canonical(ttyClassDir(kernelName) / "device", ec);
    if (ec) return;
    const fs::path top = fs::canonical(g_sysRoot, ec);
    if (ec) return;
    for (; dir != top && dir.has_relative_path(); dir = dir.parent_path()) {
        if (!fs::exists(dir / "idVendor", ec)) continue;
        info->product = attribute(dir / "product");
        info->manufacturer = attribute(dir / "manufacturer");
        info->serial = attribute(dir / "serial");
        return;
    }
}

// The by-id link that leads to the same device node.
std::string byIdNameOf(const fs::path &node) {
    std::error_code ec;
    const fs::path folder = fs::path(g_devRoot) / "serial" / "by-id";
    for (const auto &entry : fs::directory_iterator(folder, ec)) {
        std::error_code linkEc;
        if (fs::canonical(entry.path(), linkEc) == node && !linkEc)
            return "/dev/serial/by-id/" + entry.path().filename().string();
    }
    return "";
}

} // namespace

void SetComPortInfoRoots(const std::string &sysRoot, const std::string &devRoot) {
    g_sysRoot = sysRoot.empty() ? "/sys" : sysRoot;
    g_devRoot = devRoot.empty() ? "/dev" : devRoot;
}

int GetComPortInfo(int port, ComPortInfo *info) {
    if (!info) return COM_ERR_INVALID_PARAM;
    *info = ComPortInfo{};
    info->device = ComPortDevice(port);
    if (info->device.empty()) return COM_ERR_INVALID_PORT;
    std::error_code ec;
    const fs::path node = fs::canonical(hostPath(info->device), ec);
    if (ec) return 0; // nothing there
    const std::string kernelName = node.filename().string();
    info->kernelDevice = devName(node);
    info->present = !uartMissing(kernelName);
    if (!info->present) return 0;
    readUsbStrings(kernelName, info);
    info->byIdName = byIdNameOf(node);
    return 0;
}

namespace {

// "FT232R USB UART, FTDI, S/N A1B2C3", or "" for a device that is no USB adapter.
std::string usbText(const ComPortInfo &info) {
    std::string usb;
    for (const std::string *part : {&info.product, &info.manufacturer})
        if (!part->empty()) usb += (usb.empty() ? "" : ", ") + *part;
    if (!info.serial.empty()) usb += (usb.empty() ? "S/N " : ", S/N ") + info.serial;
    return usb;
}

} // namespace

std::string ComPortSummary(int port) {
    ComPortInfo info;
    if (GetComPortInfo(port, &info) < 0) return "";
    if (!info.present) return info.device + ": not present";
    const std::string usb = usbText(info);
    return usb.empty() ? info.device : info.device + " - " + usb;
}

std::string ComPortDescription(int port) {
    ComPortInfo info;
    if (GetComPortInfo(port, &info) < 0) return "";
    if (!info.present) return info.device + ": not present";
    std::string text = info.device;
    const std::string usb = usbText(info);
    if (!usb.empty()) text += "\n" + usb;
    // The other name of the same device: the stable one, or the node a link leads to.
    if (!info.byIdName.empty() && info.byIdName != info.device)
        text += "\n" + info.byIdName;
    else if (info.kernelDevice != info.device)
        text += "\n" + info.kernelDevice;
    return text;
}
