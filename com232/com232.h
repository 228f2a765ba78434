// The serial link to the sensor electronics: the 36-byte frame, the link state shared by every
// sequence, the receive notification and the waiting patterns the sequences are built from.
//
// Exactly one request is in flight at a time. A sequence flushes both port queues, builds a
// request, writes its 36 bytes and waits at most LinkTimeout for the answer, processing events
// on every turn so that the panels stay alive; the answer reaches the link state through
// OnComReceive, which runs inside that event processing. Nothing is retried.
#pragma once

#include <cstdint>

// ---- constants ------------------------------------------------------------------------------
inline constexpr int FrameBytes = 36;        // every request and every framed response
inline constexpr int LinkBufferBytes = 1024; // request and receive buffer
inline constexpr int PayloadWords = 16;      // FramePayload
inline constexpr int RequestDataWords = 15;  // data words a request carries
inline constexpr double LinkTimeout = 2.0;   // seconds; the only time-out of an exchange
// The receive notification as installed on the open port.
inline constexpr int RxEventMask = 0x8006;
inline constexpr int RxNotifyCount = FrameBytes;
inline constexpr int RxEventChar = 0x55;
// The header word the electronics put in front of every framed answer (word 0).
inline constexpr std::uint16_t ResponseSyncWord = 0x00AA;

// ---- link state, module-level ---------------------------------------------------------------
extern std::uint16_t ComPort;     // number of the open port (start value 1)
extern std::uint16_t CommandWord; // command of the request being built
extern std::uint16_t ArgumentWord;
// 0: no response since it was last cleared; 8, 18, 19: a measurement response; 1: any other.
extern std::int32_t ResponseCode;
extern std::int32_t FrameReceived; // 1: a frame was read and decoded (cleared by the cycles)
extern std::int32_t LinkTimedOut;  // 1: the last exchange ended by time-out
// Stop request and end state of the acquisition cycles: 0 running, 1 stopped or idle (start
// value), -1 measurement time-out, 2 to 4 the main-panel recorder's end states.
extern std::int32_t StopFlag;
// Room for the longest text of ours with a cause behind it; the status lines show them whole.
inline constexpr int StatusTextMax = 255;
extern char StatusText[StatusTextMax + 1];           // message of the last exchange
extern unsigned char RequestBuffer[LinkBufferBytes]; // the request in its first 36 bytes
extern unsigned char ReceiveBuffer[LinkBufferBytes]; // a response frame or a raw answer
extern std::uint16_t FramePayload[PayloadWords];     // shared by building and decoding

// Copies text into StatusText, cut to StatusTextMax characters.
void SetStatusText(const char *text);

// After a hang-up (the sensor's USB adapter unplugged, the line closed) nothing will answer
// any more: the time-out texts then give way to this one, which says what to do.
inline constexpr const char DeviceGoneText[] =
    "Device gone - plug it in, then CONNECT and TRY TO CONNECT!";
// `usual` while the port is alive, DeviceGoneText once it has hung up.
const char *LinkFailureText(const char *usual);

// ---- status lines ---------------------------------------------------------------------------
// The exchanges report on the status lines of the front ends. The panels belong to the shell,
// which installs the display hook; until then the texts go nowhere. Line ids are bits so that
// a sequence can name several lines at once.
enum StatusLine : int {
    STATUS_MAIN = 0x01,     // TEXTStatus on the main panel
    STATUS_TSD = 0x02,      // TSDTEXTStatus on the touch-screen panel
    STATUS_COM_MAIN = 0x04, // TEXTComStatus on the main panel's CONNECT popup
    STATUS_COM_TSD = 0x08,  // TEXTComStatus on the touch-screen CONNECT popup
    // The status line of the front end in use: STATUS_TSD while the touch-screen panel is the
    // front end, STATUS_MAIN otherwise. Never handed to the hook as such.
    STATUS_FRONT = 0x100,
};
using StatusDisplayFn = void (*)(int line, const char *text);
// Installs the hook that puts a text on one status line (null: texts go nowhere).
void SetStatusDisplay(StatusDisplayFn show);
// Installs the query that says whether the touch-screen panel is the front end (TsdMode).
using FrontEndFn = int (*)();
void SetFrontEndQuery(FrontEndFn touchScreenInFront);
// 1 while the touch-screen panel is the front end.
int TouchScreenInFront();
// Shows text on every line named in `lines` (bits of StatusLine).
void ShowStatus(int lines, const char *text);

// ---- frames ---------------------------------------------------------------------------------
// Fills the first 36 bytes of RequestBuffer: 0x00 0x55, command, argument, then payload words
// 0-14, every word high byte first. Word 15 of a 16-word payload is never sent.
void BuildTxFrame(std::uint16_t command, std::uint16_t argument, const std::uint16_t *payload);
// Decodes the frame in ReceiveBuffer into FramePayload. Codes 8, 18, 19 (measurement
// responses): words 0-15 from frame words 2-17, result the code. Any other code: words 0-14
// from frame words 3-17, word 15 kept, result 1.
int DecodeRxFrame();

// ---- receive notification -------------------------------------------------------------------
// Reads the 36 queued bytes, decodes them (ResponseCode, FrameReceived = 1, LinkTimedOut = 0)
// and flushes the input queue so that surplus bytes are dropped. Acts on COM_EVENT_COUNT only.
void OnComReceive(int port, int eventMask, void *callbackData);
// Installs OnComReceive on `port` (mask 0x8006, count 36, character 0x55) / switches it off.
int InstallReceiveNotification(int port);
int RemoveReceiveNotification(int port);

// ---- exchanges ------------------------------------------------------------------------------
// Where an exchange flushes both port queues: before it fills FramePayload (and builds), after
// it has built the request, or not at all.
enum LinkFlush { FLUSH_BEFORE_FILL, FLUSH_AFTER_BUILD, FLUSH_NONE };

struct AckRequest {
    std::uint16_t command = 0;
    std::uint16_t argument = 0;
    // 15 words copied into FramePayload 0-14 before building; null sends FramePayload as it
    // stands (the "current content" commands).
    const std::uint16_t *payload = nullptr;
    LinkFlush flush = FLUSH_BEFORE_FILL;
    const char *progressText = nullptr; // shown once the request is written (null: none)
    int progressLines = STATUS_FRONT;
    const char *successText = "";
    const char *timeoutText = nullptr; // null: "Timeout-RS-232..."
    int statusLines = STATUS_FRONT;    // where StatusText is shown at the end (0: nowhere)
    // Only an answer of the electronics to this command ends the wait (see FrameAnswers);
    // noise and late answers to other requests are passed over. For reads whose data words
    // are kept (calibration records), so that nothing else is taken for them.
    bool ownAnswerOnly = false;
};
// The acknowledged exchange: writes the request and waits up to LinkTimeout for a response
// with ResponseCode 1. Returns 1 on acknowledge (StatusText = success text; the answer's data
// words are in FramePayload 0-14), 0 on time-out (StatusText = time-out text, LinkTimedOut = 1).
int AcknowledgedExchange(const AckRequest &request);

enum PolledEnd {
    POLL_COMPLETE = 0, // the expected number of bytes arrived
    POLL_TIMEOUT = 1,  // LinkTimeout passed first
    POLL_STOPPED = 2,  // StopFlag became 1 (only when the request asks for it)
};
struct PolledRequest {
    std::uint16_t command = 0;
    std::uint16_t argument = 0;
    const std::uint16_t *payload = nullptr; // as for AckRequest
    // The request already stands in RequestBuffer (written byte by byte by the sequence);
    // command, argument and payload are then not used for building.
    bool prebuilt = false;
    int expectedBytes = FrameBytes;
    bool endOnStop = false; // StopFlag = 1 ends the wait
    // Switch the receive notification off before and on again after. A caller that reads
    // several answers in a row switches it itself and passes false.
    bool switchNotification = true;
    const char *progressText = nullptr;
    int progressLines = STATUS_FRONT;
};
// Marks, for its lifetime, a request that waits for its answer. A timer tick that would make
// an exchange of its own (the touch-screen recorder) leaves the line alone while one is marked:
// its request would flush the awaited answer, or the answer would land in the wrong wait.
class AwaitedAnswer {
  public:
    AwaitedAnswer();
    ~AwaitedAnswer();
    AwaitedAnswer(const AwaitedAnswer &) = delete;
    AwaitedAnswer &operator=(const AwaitedAnswer &) = delete;
};
// 1 while some request waits for its answer (an AwaitedAnswer lives).
int AnswerAwaited();

// The polled read: flushes both queues, writes the request and waits, processing events,
// until the input queue holds expectedBytes, LinkTimeout passes or (if asked) StopFlag is 1.
// Then reads what is queued, at most LinkBufferBytes, into ReceiveBuffer. Returns the number
// of bytes read (the sequence checks it) or a negative port error; *end tells why the wait
// ended.
int PolledRead(const PolledRequest &request, int *end = nullptr);
// For a sequence that runs nested inside a polled read's wait and wants the line: waits,
// processing events, until the raw answer that read asked for has arrived whole or its time-out
// has passed, so that a flush removes all of it and none of it is taken for a frame later.
void AwaitPolledAnswer();

// 1 when the frame last read into ReceiveBuffer is an answer of the electronics to `command`:
// the sync word 0x00AA in word 0 and the command in the response code word. Noise, a
// measurement response and the answer to another request are not.
int FrameAnswers(std::uint16_t command);
// Waits up to LinkTimeout from `start`, processing events, for an answer to `command`. Frames
// that are not one (FrameAnswers) are dropped and the wait goes on; `*rejected` (if given)
// counts them. The caller clears ResponseCode before it writes the request. 1 when the answer
// came (it stands decoded in FramePayload and raw in ReceiveBuffer), 0 on time-out.
int AwaitOwnAnswer(std::uint16_t command, double start, int *rejected = nullptr);

// The unanswered request: builds and writes the 36 bytes, no wait. Returns the bytes written
// or a negative port error. payload as for AckRequest.
int UnansweredRequest(std::uint16_t command, std::uint16_t argument, const std::uint16_t *payload);
// Writes the 36 bytes that stand in RequestBuffer to ComPort.
int WriteRequestBuffer();

// The dummy frame (command 0, all words 0; it also zeroes FramePayload). The sensor does not
// answer. Returns 1 when 36 bytes were written, else 0; "Writing RS-232 dummy frame ok!" or
// "Error transmit dummy frame!" on the front end's status line.
int SendDummyFrame(int port);

// The first request of a measurement or video cycle: sends `command` with the words that stand
// in FramePayload and waits up to LinkTimeout for response 8 or 18. Returns that code, or 0 on
// time-out ("Timeout RS232-Line!" on both status lines, StopFlag = 1).
int StartMeasurementExchange(std::uint16_t command);
// For a sequence that runs nested inside that wait and ends the cycle to use the line itself:
// waits, processing events, until the answer already asked for is in or its time-out has
// passed, so that it cannot arrive on top of the sequence's own answer; the receive
// notification keeps only the first frame of what arrives together. The cycle's wait then ends
// with 0 as soon as the sequence returns, without a time-out. Nothing happens outside that wait.
void AbandonMeasurementExchange();

// For a sequence that ran nested inside a measurement cycle's wait (StopFlag 0) and used the
// link meanwhile: its flushes took the answer the cycle waited for, so the cycle is told to go
// on as if that answer had come (ResponseCode 8) and sends its next request. Whatever frame the
// sequence itself received is no measurement and is not drawn as one (FrameReceived 0).
void HandLinkBackToCycle();
