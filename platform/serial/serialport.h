// Serial port operations of the platform layer, over raw termios.
//
// A port is addressed by its number (1 = the first port). Which device a number opens is
// decided by ComPortDevice(): an in-process override (SetComPortDevice), then the operator's
// mapping file <config dir>/ports.ini, read anew at every open, then the default mapping
// 1-16 /dev/ttyS0-15, 17-32 /dev/ttyUSB0-15, 33-48 /dev/ttyACM0-15 (see the README).
// Results are non-negative on success and negative COM_ERR_* codes on failure.
//
// Bytes move between the device and the user-space queues only while the Qt event loop runs
// (socket notifiers); the receive notification is therefore called only from inside event
// processing, never from inside one of these functions. ComRd and the queue lengths also see
// bytes the OS still holds. Without a QCoreApplication the port still works by direct reads
// and writes, but no notification fires.
#pragma once

#include <string>

enum {
    COM_ERR_UNKNOWN_SYSTEM = -1,
    COM_ERR_INVALID_PORT = -2, // port number out of range
    COM_ERR_NOT_OPEN = -3,
    COM_ERR_IO = -4,          // I/O error, also after a hang-up of the line
    COM_ERR_NO_PORT = -6,     // device absent
    COM_ERR_CANNOT_OPEN = -7, // device busy (another program, or this one under another number)
    COM_ERR_INVALID_PARAM = -13,
    COM_ERR_ACCESS_DENIED = -20, // no permission to open the device
    COM_ERR_NOT_SERIAL = -21,    // the path is no terminal (a folder, a plain file, /dev/null)
    COM_ERR_TIMEOUT = -99,
};

enum { COM_MAX_PORT = 255 };
// Accepted sizes of the input and output queues.
enum { COM_MIN_QUEUE = 64, COM_MAX_QUEUE = 1 << 20 };

// Event bits of the receive notification.
enum {
    COM_EVENT_CHAR = 0x0002,     // event character received
    COM_EVENT_TX_EMPTY = 0x0004, // output queue empty
    COM_EVENT_HANGUP = 0x0100,   // the line hung up (reported once)
    COM_EVENT_COUNT = 0x8000,    // notification count reached
};

using ComCallbackPtr = void (*)(int port, int eventMask, void *callbackData);

// Opens the device of `port` (or `deviceName` when it is not empty) exclusively, in raw
// mode, without flow control. Baud rates 1200-230400, parity 0 none / 1 odd / 2 even /
// 3 mark / 4 space, 5-8 data bits, 1 or 2 stop bits. An open port number is closed first.
// Returns 0, or COM_ERR_INVALID_PORT, COM_ERR_INVALID_PARAM, COM_ERR_NO_PORT (device absent),
// COM_ERR_NOT_SERIAL (not a terminal), COM_ERR_CANNOT_OPEN (busy, also when this process
// holds it under another number), COM_ERR_ACCESS_DENIED, COM_ERR_UNKNOWN_SYSTEM.
int OpenComConfig(int port, const char *deviceName, long baudRate, int parity, int dataBits,
                  int stopBits, int inputQueueSize, int outputQueueSize);
int CloseCom(int port);
// Longest wait of ComRd (default 10 s).
int SetComTime(int port, double timeoutSeconds);
// 1: RTS/CTS handshake on, 0: off.
int SetCTSMode(int port, int mode);
// The callback gets COM_EVENT_COUNT once at least notifyCount bytes are queued; it fires
// again only after bytes were taken from the queue (ComRd, FlushInQ) or the notification was
// installed anew, so it never repeats for the same bytes. COM_EVENT_CHAR when eventCharacter
// arrived, COM_EVENT_TX_EMPTY when the output queue was handed to the OS, COM_EVENT_HANGUP
// once when the line hangs up; each only when its bit is in eventMask.
// Mask 0 or a null callback switches the notification off.
int InstallComCallback(int port, int eventMask, int notifyCount, int eventCharacter,
                       ComCallbackPtr callback, void *callbackData);
// Hands the bytes to the OS; what it does not take now waits in the output queue.
// Returns the bytes accepted (fewer when the queue is full), COM_ERR_IO after a hang-up.
int ComWrt(int port, const char *buffer, int count);
// Waits at most the port time-out for `count` bytes; returns the bytes read (may be fewer).
int ComRd(int port, char *buffer, int count);
// Bytes that arrived and were not read yet, whether or not the notification is installed.
int GetInQLen(int port);
int GetOutQLen(int port);
// Drops queued input and input the OS still holds.
int FlushInQ(int port);
// Drops writes that have not started; the rest of a write already partly sent still goes
// out, so the peer never sees half a frame.
int FlushOutQ(int port);
// 1 once the line has hung up (device gone, peer closed), 0 otherwise, negative if not open.
int ComHungUp(int port);

// The group that owns the device of port number `port` (e.g. "dialout"), "" when unknown;
// its members may open the device.
std::string ComPortDeviceGroup(int port);
// The name of another program that has the device of port number `port` open (e.g.
// "minicom"), "" when none is found or the system does not tell.
std::string ComPortHolder(int port);

// The device path that port number `port` opens, or "" when the number is out of range.
std::string ComPortDevice(int port);
// Overrides the mapping for one port in this process (an empty path removes the override).
void SetComPortDevice(int port, const std::string &device);
// Path of the mapping file: <config dir>/ports.ini.
std::string ComPortMapFile();
