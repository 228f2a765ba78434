// What a port number opens, told the way an operator recognises it: the device path, whether
// there is a device at all, for a USB adapter its product, maker and serial number, and the
// stable /dev/serial/by-id/ name that survives replugging. Read from sysfs and /dev each
// time, so a freshly plugged adapter shows at once.
#pragma once

#include <string>

struct ComPortInfo {
    std::string device;       // the path the number opens, "" when it maps to none
    std::string kernelDevice; // the device node behind it, e.g. /dev/ttyUSB0 ("" if absent)
    bool present = false;     // a serial device is there
    std::string product;      // USB adapters only
    std::string manufacturer;
    std::string serial;
    std::string byIdName; // /dev/serial/by-id/... naming the same device, "" if none
};

// Fills `info` for `port`; 0, or COM_ERR_INVALID_PORT for a number that maps to no device.
int GetComPortInfo(int port, ComPortInfo *info);
// The description shown beside the port number, one to three lines:
//   /dev/ttyUSB0
//   FT232R USB UART, FTDI, S/N A1B2C3
//   /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0
// "/dev/ttyUSB3: not present" when nothing is there, "" for a number that maps to no device.
std::string ComPortDescription(int port);
// The same in one line for a narrow place, the by-id name left out:
//   /dev/ttyUSB0 - FT232R USB UART, FTDI, S/N A1B2C3
std::string ComPortSummary(int port);
// Where sysfs and /dev are looked for (tests use a tree in a temporary folder); an empty
// path restores /sys or /dev. Device paths under /dev are looked up under the /dev root.
void SetComPortInfoRoots(const std::string &sysRoot, const std::string &devRoot);
