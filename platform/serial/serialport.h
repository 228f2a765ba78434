// Serial port operations of the platform layer, over raw termios.
//
// A port is addressed by its number (1 = the first port). Which device a number opens is
// decided by ComPortDevice(): the mapping file first, then the default mapping (see README).
// Results are non-negative on success and negative COM_ERR_* codes on failure.
#pragma once

#include <string>

enum {
    COM_ERR_UNKNOWN_SYSTEM = -1,
    COM_ERR_INVALID_PORT = -2,  // port number out of range
    COM_ERR_NOT_OPEN = -3,
    COM_ERR_IO = -4,            // I/O error, also after a hang-up of the line
    COM_ERR_NO_PORT = -6,       // device absent
    COM_ERR_CANNOT_OPEN = -7,   // device busy or permission denied
    COM_ERR_INVALID_PARAM = -13,
    COM_ERR_TIMEOUT = -99,
};

enum { COM_MAX_PORT = 255 };

// Event bits of the receive notification.
enum {
    COM_EVENT_CHAR = 0x0002,        // event character received
    COM_EVENT_TX_EMPTY = 0x0004,    // output queue empty
    COM_EVENT_HANGUP = 0x0100,      // the line hung up (reported once)
    COM_EVENT_COUNT = 0x8000,       // notification count reached
};

using ComCallbackPtr = void (*)(int port, int eventMask, void *callbackData);

int OpenComConfig(int port, const char *deviceName, long baudRate, int parity, int dataBits,
                  int stopBits, int inputQueueSize, int outputQueueSize);
int CloseCom(int port);
int SetComTime(int port, double timeoutSeconds);
int SetCTSMode(int port, int mode);
// mask 0 or a null callback switches the notification off.
int InstallComCallback(int port, int eventMask, int notifyCount, int eventCharacter,
                       ComCallbackPtr callback, void *callbackData);
int ComWrt(int port, const char *buffer, int count);   // bytes accepted, or negative
int ComRd(int port, char *buffer, int count);          // bytes read, or negative
int GetInQLen(int port);
int GetOutQLen(int port);
int FlushInQ(int port);
int FlushOutQ(int port);
// 1 once the line has hung up (device gone, peer closed), 0 otherwise, negative if not open.
int ComHungUp(int port);

// The device path that port number `port` opens, or "" when the number is out of range.
std::string ComPortDevice(int port);
// Overrides the mapping for one port in this process (an empty path removes the override).
void SetComPortDevice(int port, const std::string &device);
// Path of the mapping file: <config dir>/ports.ini.
std::string ComPortMapFile();
