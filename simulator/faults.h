// Fault injection: how the simulated electronics misbehave on chosen requests.
//
// Faults only ever hit requests that the sensor answers (a dummy frame or a parameter SEND has no
// answer to spoil), so "the next N requests" means the next N answered ones and the program's
// habit of sending a dummy frame before a command does not use up a fault.
#pragma once

#include "simwire.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace hxsim {

enum class FaultKind {
    NoAnswer,  // swallow the answer
    Late,      // answer after arg ms (default 2500)
    Partial,   // send only the first arg bytes (default 35)
    Surplus,   // append arg extra bytes (default 4)
    Garbage,   // replace the answer by arg noise bytes (default 36), never containing 0x00
    WrongCode, // response code word = arg (default 99); raw answers are left alone
    HangUp,    // close the master side of the line instead of answering
    // The external flash does not carry out an erase or a word write (commands 100, 102, 180,
    // 182) and nothing answers; arg = the word address it fails at (0: any address).
    FlashFail,
};

struct Fault {
    FaultKind kind = FaultKind::NoAnswer;
    int arg = 0;
};

inline constexpr int AnyCommand = -1;
inline constexpr int Forever = -1;

struct FaultRule {
    Fault fault;
    int command = AnyCommand; // only requests with this command word, or any
    int remaining = Forever;  // requests left to spoil, or forever
};

int defaultFaultArg(FaultKind kind);
// Erase and word-write commands of both sensors' flash.
bool isFlashChangeCommand(std::uint16_t command);
const char *faultKindName(FaultKind kind);

// Parses "KIND[:ARG][@COMMAND][#COUNT]", e.g. "late:2500", "partial:35@10", "noanswer#3",
// "flashfail:4928@182#1". Kinds: noanswer, late, partial, surplus, garbage, wrongcode, hangup,
// flashfail. Without #COUNT the rule lasts forever. Returns nullopt and sets error on a malformed
// text.
std::optional<FaultRule> parseFaultRule(const std::string &text, std::string &error);

// The rules in force; the first rule that matches a request and still has requests left
// applies. Thread-safe.
class FaultTable {
  public:
    void add(const FaultRule &rule);
    void clear();
    // The answer fault for a request with this command. Flash failures are not answer faults.
    std::optional<Fault> take(std::uint16_t command);
    // True (and the rule used up) when a flash failure rule hits this erase or write request.
    bool takeFlashFailure(std::uint16_t command, std::uint16_t address);

  private:
    std::mutex mutex_;
    std::vector<FaultRule> rules_;
};

// Result of applying a fault to one answer.
struct SpoiledAnswer {
    Bytes bytes;          // what goes on the wire (may be empty)
    int extraDelayMs = 0; // added to the answer's send time
    bool hangUp = false;  // close the line at the answer's send time instead
};

// Applies fault to answer. noiseSeed makes garbage bytes reproducible.
SpoiledAnswer spoilAnswer(const Bytes &answer, const std::optional<Fault> &fault,
                          std::uint64_t noiseSeed);

} // namespace hxsim
