// Service commands: short acknowledged exchanges that act on the electronics without moving
// measurement data — resetting the held maximum and minimum (request 11) and storing the
// automatic video threshold of the MASTER (13) or the SLAVE (14) in the sensor's EEPROM.
#pragma once

#include <cstdint>

inline constexpr std::uint16_t ResetMaxMinRequest = 11;
inline constexpr std::uint16_t SaveThresholdMasterRequest = 13;
inline constexpr std::uint16_t SaveThresholdSlaveRequest = 14;
// The mode word the threshold saves carry in data word 0.
inline constexpr std::uint16_t AutoThresholdModeWord = 2;

inline constexpr const char ResetMaxMinWaitText[] = "Reset Max/Min values...";
inline constexpr const char ResetMaxMinOkText[] = "Reset Max/Min OK!";
inline constexpr const char SaveThresholdMasterText[] = "Save auto-video-threshold MASTER...";
inline constexpr const char SaveThresholdSlaveText[] = "Save auto-video-threshold SLAVE...";
inline constexpr const char ThresholdSavedText[] = "Auto video-threshold saved in EEPROM!";

// A measurement cycle suspended underneath a service command (StopFlag 0) may still have its
// request in flight (ResponseCode 0). Its answer would arrive just ahead of the command's
// acknowledge, and the receive notification drops whatever follows the first frame it reads:
// the acknowledge would be lost and a command the sensor carried out reported as timed out.
// Waits, sleeping until a byte, an event or the limit, for that answer to come in; at most
// CycleAnswerGrace (an answer in flight is on the line well within it even at 9600 baud), so
// that an answer lost before (a dummy frame flushes the queues) costs little.
inline constexpr double CycleAnswerGrace = 0.25;
void AwaitSuspendedCycleAnswer();

// Request 11 with the current content of FramePayload; "Reset Max/Min OK!" or the time-out
// text on the front end's status line. May run nested inside a measurement cycle's wait: when
// a cycle is suspended underneath (StopFlag 0) the link is handed back to it afterwards, as if
// its own answer had come, even after a time-out.
void ResetMaxMin();

// Request 13 (MASTER) or 14 (SLAVE) with the threshold in percent as argument and the mode
// word in data word 0. Reports on the front end's status line; always returns 0 (a time-out
// shows "Timeout-RS-232..." and sets LinkTimedOut).
int SaveVideoThresholdMaster(std::uint16_t threshold, std::uint16_t modeWord);
int SaveVideoThresholdSlave(std::uint16_t threshold, std::uint16_t modeWord);
