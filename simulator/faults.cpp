/*
 * Parses fault rules written as text, such as "partial:12@52#3", keeps them in a FaultTable
 * guarded by one mutex, and applies a chosen Fault to an answer. take hands out the ordinary
 * faults for a command and takeFlashFailure hands out only the FlashFail rules. In both, each use
 * counts down the rule's remaining uses, and the rule is erased when that count runs out.
 * spoilAnswer works on a copy of the answer bytes and returns it with an extra delay and a hang-up
 * flag.
 */
#include "faults.h"

#include <algorithm>
#include <cstdlib>

namespace hxsim {

namespace {

// Maps each FaultKind to its rule text. faultKindName and parseFaultRule both search this table,
// so a new kind needs one row here.
struct KindName {
    FaultKind kind;
    const char *name;
};

constexpr KindName KindNames[] = {
    {FaultKind::NoAnswer, "noanswer"}, {FaultKind::Late, "late"},
    {FaultKind::Partial, "partial"},   {FaultKind::Surplus, "surplus"},
    {FaultKind::Garbage, "garbage"},   {FaultKind::WrongCode, "wrongcode"},
    {FaultKind::HangUp, "hangup"},     {FaultKind::FlashFail, "flashfail"},
};

// Strict decimal: the whole text must be digits and fit an int.
bool parseCount(const std::string &text, int &value) {
    // Nine digits at most is 999999999, which is below INT_MAX, so atoi cannot overflow. Signs and
    // spaces are refused, as in "+5", "-1" or " 7".
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    value = std::atoi(text.c_str());
    return true;
}

// Cuts "<sep>value" off the end of text, if present.
bool cutSuffix(std::string &text, char sep, int &value, bool &found, std::string &error) {
    // find takes the first separator, so everything after it must be digits. "late#2@52" fails
    // because "2@52" is not a number, which is why the parts must come as kind, ":arg",
    // "@command", "#count".
    const auto pos = text.find(sep);
    found = pos != std::string::npos;
    if (!found) return true;
    if (!parseCount(text.substr(pos + 1), value)) {
        error = std::string("bad number after '") + sep + "' in fault";
        return false;
    }
    text.erase(pos);
    return true;
}

// Adds a fixed step to state and mixes a copy of it, so one seed always gives the same byte
// sequence and a Garbage answer is repeatable.
std::uint64_t nextNoise(std::uint64_t &state) {
    state += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

} // namespace

// The argument used when a rule has no ":value". spoilAnswer reads it as the extra delay in ms for
// Late, the bytes kept for Partial, the bytes added for Surplus, the length for Garbage and the
// word written for WrongCode. For FlashFail, 0 matches any address.
int defaultFaultArg(FaultKind kind) {
    switch (kind) {
    case FaultKind::Late:
        return 2500;
    case FaultKind::Partial:
        return 35;
    case FaultKind::Surplus:
        return 4;
    case FaultKind::Garbage:
        return 36;
    case FaultKind::WrongCode:
        return 99;
    default:
        return 0;
    }
}

bool isFlashChangeCommand(std::uint16_t command) {
    return command == 100 || command == 102 || command == 180 || command == 182;
}

const char *faultKindName(FaultKind kind) {
    for (const auto &entry : KindNames)
        if (entry.kind == kind) return entry.name;
    return "?";
}

// "partial:12@52#3" gives kind Partial, arg 12, command 52 and 3 uses. A rule without "@" or "#"
// keeps FaultRule's defaults for those parts. A bad number or an unknown kind returns nullopt with
// error set.
std::optional<FaultRule> parseFaultRule(const std::string &input, std::string &error) {
    std::string text = input;
    FaultRule rule;
    bool found = false;
    int count = 0;
    if (!cutSuffix(text, '#', count, found, error)) return std::nullopt;
    if (found) rule.remaining = count;
    int command = 0;
    if (!cutSuffix(text, '@', command, found, error)) return std::nullopt;
    if (found) rule.command = command;
    int arg = 0;
    bool hasArg = false;
    if (!cutSuffix(text, ':', arg, hasArg, error)) return std::nullopt;
    for (const auto &entry : KindNames) {
        if (text == entry.name) {
            rule.fault.kind = entry.kind;
            rule.fault.arg = hasArg ? arg : defaultFaultArg(entry.kind);
            return rule;
        }
    }
    error = "unknown fault kind '" + text + "'";
    return std::nullopt;
}

void FaultTable::add(const FaultRule &rule) {
    std::lock_guard lock(mutex_);
    rules_.push_back(rule);
}

void FaultTable::clear() {
    std::lock_guard lock(mutex_);
    rules_.clear();
}

std::optional<Fault> FaultTable::take(std::uint16_t command) {
    std::lock_guard lock(mutex_);
    for (auto it = rules_.begin(); it != rules_.end(); ++it) {
        // FlashFail rules are skipped here, so only takeFlashFailure consumes them.
        if (it->fault.kind == FaultKind::FlashFail) continue;
        if (it->command != AnyCommand && it->command != command) continue;
        const Fault fault = it->fault;
        // The first matching rule in the order they were added wins. The function returns right
        // after erase, so the invalidated iterator is never used. A rule with "#2" serves two
        // matching requests and is then gone.
        if (it->remaining != Forever && --it->remaining <= 0) rules_.erase(it);
        return fault;
    }
    return std::nullopt;
}

bool FaultTable::takeFlashFailure(std::uint16_t command, std::uint16_t address) {
    // Commands that change no flash return before the lock and never touch the table.
    if (!isFlashChangeCommand(command)) return false;
    std::lock_guard lock(mutex_);
    for (auto it = rules_.begin(); it != rules_.end(); ++it) {
        if (it->fault.kind != FaultKind::FlashFail) continue;
        if (it->command != AnyCommand && it->command != command) continue;
        // An arg of 0 fails on any address.
        if (it->fault.arg != 0 && it->fault.arg != address) continue;
        if (it->remaining != Forever && --it->remaining <= 0) rules_.erase(it);
        return true;
    }
    return false;
}

SpoiledAnswer spoilAnswer(const Bytes &answer, const std::optional<Fault> &fault,
                          std::uint64_t noiseSeed) {
    SpoiledAnswer out{answer, 0, false};
    if (!fault) return out;
    // Negative arguments act as 0: Partial:-5 empties the answer and Late:-5 adds no delay.
    const int arg = std::max(0, fault->arg);
    switch (fault->kind) {
    case FaultKind::NoAnswer:
        out.bytes.clear();
        break;
    case FaultKind::Late:
        out.extraDelayMs = arg;
        break;
    case FaultKind::Partial:
        // A 20-byte answer under Partial:35 stays 20 bytes, because the answer is only ever
        // shortened.
        out.bytes.resize(std::min<std::size_t>(out.bytes.size(), static_cast<std::size_t>(arg)));
        break;
    case FaultKind::Surplus:
        out.bytes.insert(out.bytes.end(), static_cast<std::size_t>(arg), 0xEE);
        break;
    case FaultKind::Garbage: {
        // Never 0x00, so no garbage word can pass for the 0x00AA sync or for a request sync.
        out.bytes.assign(static_cast<std::size_t>(arg), 0);
        std::uint64_t state = noiseSeed;
        for (auto &byte : out.bytes)
            byte = static_cast<std::uint8_t>(1 + nextNoise(state) % 255);
        break;
    }
    case FaultKind::WrongCode:
        // Only a full frame that starts with ResponseSync is changed. The unclamped arg is cast to
        // 16 bits, so -1 is written as 0xFFFF.
        if (out.bytes.size() == FrameBytes && getWord(out.bytes.data(), 0) == ResponseSync)
            putWord(out.bytes.data(), 1, static_cast<std::uint16_t>(fault->arg));
        break;
    case FaultKind::HangUp:
        out.bytes.clear();
        // The answer is empty as for NoAnswer, and the flag tells the caller to drop the line as
        // well.
        out.hangUp = true;
        break;
    case FaultKind::FlashFail: // acts before the request is handled, never on an answer
        break;
    }
    return out;
}

} // namespace hxsim
