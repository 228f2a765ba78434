// Opening the serial port for the sensor, the echo check, and the CONNECT popups of both front
// ends, in which the operator picks port and baud rate, tries the connection, switches the
// sensor to another baud rate, and accepts or discards the new settings.
#pragma once

#include <cstdint>
#include <string>

// Baud-rate index (the values of the ring DROPBaudRate) and the copies DISCARD returns to.
// ComPort, the number of the open port, belongs to the link (com232.h).
extern std::uint16_t BaudIndex;      // start value 1
extern std::uint16_t SavedComPort;   // start value 1
extern std::uint16_t SavedBaudIndex; // start value 1

// Start values of the connection state above and of ComPort.
void ResetConnectionState();

// 0 = 9600, 1 = 19200, 2 = 38400, 3 = 57600, 4 = 115200; any other index runs at 19200.
long BaudRateOfIndex(int index);
// The operator's text for a negative result of opening a port.
const char *ComErrorMessage(int code);
// The same, naming what the operator can do about it where the system tells: for a device
// the operator may not open, the group to join; for a busy one, the program holding it.
std::string ComOpenErrorText(std::uint16_t port, int code);

// Opens `port` at the rate of `baudIndex` with the fixed line settings and installs the
// receive notification. Shows the port number on both panels and the outcome on all four
// status lines. Returns the result of opening: 0 or more open, negative the port error.
int OpenSensorPort(std::uint16_t port, std::uint16_t baudIndex);

// Sends the echo request (command 5 with the PARA0 record) and waits for the answer:
// 1 line good, 0 answer without the sync word (or a measurement response), -1 time-out.
int EchoCheck(std::uint16_t port);

// The baud-rate change handshake of the CHANGE BAUD RATE button: asks the sensor at the old
// rate to switch to the index shown on the front popup and, once it acknowledged, reopens
// the port at the new rate. 1 changed (port reopened), 0 no acknowledge, negative: the port
// did not reopen.
int ChangeSensorBaudRate();

// The failure path of an identification: both CONNECT popups open with ACCEPT dimmed, and the
// command buttons of both front ends are dimmed until a connection is accepted.
void OpenConnectPopupsAfterFailure();

// Opens one CONNECT popup (the touch-screen one when `touchScreen` is 1): DISCARD will return
// to the port and rate it shows now, ACCEPT waits for a good TRY TO CONNECT. The caller sets
// the popup's toggle.
void OpenConnectPopup(int touchScreen);

// Shows beside the port number of both popups which device port number `port` opens and
// what that device is (for a USB adapter its product, maker, serial number and by-id name).
void ShowComPortDevice(std::uint16_t port);

// Big-endian word `word` of the frame last read into ReceiveBuffer.
std::uint16_t ReceivedFrameWord(int word);
// Waits, processing events, until any response has arrived (ResponseCode no longer 0) or the
// link time-out has passed since `start`. 1 when a response came, 0 on time-out.
int AwaitAnyResponse(double start);

// Control callbacks of the CONNECT toggle and of the CONNECT popups (both popups share them).
int CC_TOGGBTNConnect(int panel, int control, int event, void *callbackData, int eventData1,
                      int eventData2);
int CC_NUMrs232comport(int panel, int control, int event, void *callbackData, int eventData1,
                       int eventData2);
int CC_DROPBaudRate(int panel, int control, int event, void *callbackData, int eventData1,
                    int eventData2);
int CC_CBTNTryToConnect(int panel, int control, int event, void *callbackData, int eventData1,
                        int eventData2);
int CC_CBTNAcceptComSetting(int panel, int control, int event, void *callbackData, int eventData1,
                            int eventData2);
int CC_CBTNDiscardComSetting(int panel, int control, int event, void *callbackData, int eventData1,
                             int eventData2);
int CC_CBTNChangeBaudRate(int panel, int control, int event, void *callbackData, int eventData1,
                          int eventData2);
