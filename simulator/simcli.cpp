/*
 * Turns hxms-sim's arguments into a CommandLine: a first pass applies --family, whose defaults
 * replace the whole Options, then a second pass walks every argument in order, handling switches,
 * string and real-valued flags directly and whole-number flags through a table of ranges and
 * setters. The result is 1, or 0 with a message in error.
 */
#include "simcli.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>

namespace hxsim {

namespace {

// Base 0 accepts decimal, 0x hex and leading-zero octal, so "0x1000" gives 4096 and "010" gives 8;
// empty text, trailing characters, ERANGE overflow and values outside low..high are refused,
// though value may already have been written.
bool toNumber(const char *text, long long low, long long high, long long &value) {
    if (text == nullptr || *text == '\0') return false;
    char *end = nullptr;
    errno = 0;
    value = std::strtoll(text, &end, 0);
    return errno == 0 && *end == '\0' && value >= low && value <= high;
}

} // namespace

const char *usageText() {
    return "Usage: hxms-sim [options]\n"
           "Simulates the evaluation electronics of a MASTER/SLAVE CCD line sensor pair behind a\n"
           "pseudo-terminal. Prints the terminal's path (one line) and runs until SIGINT/SIGTERM.\n"
           "\n"
           "  --family N          sensor family 1, 4 or 104 (sets the defaults below; default 1)\n"
           "  --master-head N     MASTER head type code (family 1: 10080, 4: 10064, 104: 11000)\n"
           "  --slave-head N      SLAVE head type code\n"
           "  --pixels N          pixel count word of the hardware information (4096/2048/8192)\n"
           "  --firmware N        firmware version word, e.g. 318 for V3.18 (default 318)\n"
           "  --video-res N       video resolution word: 1024, anything else means 256\n"
           "  --baud-index N      line rate index 0-4 (9600..115200; default 1 = 19200)\n"
           "  --paced             deliver bytes at the speed of the baud rate (8N1)\n"
           "  --turnaround-ms X   pause between request and answer when paced (default 1)\n"
           "  --seed N            seed of the edge motion (default 1)\n"
           "  --motion-step-ms N  advance the motion N ms per measurement instead of with the "
           "clock\n"
           "  --trigger-ms N      external-trigger sample period when PARA1 RS-232-Mode is 1\n"
           "                      (default 1000; 0 = never)\n"
           "  --ext-trigger       send external-trigger samples whatever PARA1 says\n"
           "  --fault SPEC        inject a fault; repeatable. SPEC = KIND[:ARG][@COMMAND][#COUNT]\n"
           "                      KIND: noanswer, late (ARG ms, 2500), partial (ARG bytes, 35),\n"
           "                      surplus (ARG bytes, 4), garbage (ARG bytes, 36),\n"
           "                      wrongcode (ARG code, 99), hangup, flashfail (the flash does not\n"
           "                      erase or write and does not answer; ARG = word address, 0 any).\n"
           "                      Without @COMMAND any answered request, without #COUNT every\n"
           "                      one. E.g. --fault late:2500@10#1, --fault flashfail:4608@180#1\n"
           "  --link PATH         also make PATH a symlink to the terminal\n"
           "  --verbose           log every request on stderr\n"
           "  --help              this text\n"
           "  --version           print the version and exit\n";
}

int parseCommandLine(int argc, const char *const *argv, CommandLine &out, std::string &error) {
    // The family chooses the defaults, so it is applied before every other flag.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--family") == 0) {
            long long family = 0;
            if (!toNumber(argv[i + 1], -32768, 32767, family)) {
                error = "bad value for --family";
                return 0;
            }
            out.options = optionsForFamily(static_cast<int>(family));
        }
    }
    Options &o = out.options;
    using Setter = std::function<void(long long)>;
    struct NumberFlag {
        long long low, high;
        Setter set;
    };
    const std::map<std::string, NumberFlag> numbers = {
        {"--family", {-32768, 32767, [](long long) {}}},
        {"--master-head",
         {-32768, 32767, [&](long long v) { o.masterHead = static_cast<std::int16_t>(v); }}},
        {"--slave-head",
         {-32768, 32767, [&](long long v) { o.slaveHead = static_cast<std::int16_t>(v); }}},
        {"--pixels", {0, 65535, [&](long long v) { o.pixelWord = static_cast<std::uint16_t>(v); }}},
        {"--firmware",
         {0, 65535, [&](long long v) { o.firmwareVersion = static_cast<std::uint16_t>(v); }}},
        {"--video-res",
         {0, 65535, [&](long long v) { o.videoResolution = static_cast<std::uint16_t>(v); }}},
        {"--baud-index", {0, 65535, [&](long long v) { o.baudIndex = static_cast<int>(v); }}},
        {"--seed", {0, INT64_MAX, [&](long long v) { o.seed = static_cast<std::uint64_t>(v); }}},
        {"--motion-step-ms",
         {0, 3600000, [&](long long v) { o.motionStepMs = static_cast<int>(v); }}},
        {"--trigger-ms",
         {0, 3600000, [&](long long v) { o.triggerPeriodMs = static_cast<int>(v); }}},
    };
    // Flags taking a value consume argv[i + 1] with ++i; such a flag in last place falls through
    // to the unknown-option error. --help and --version do not stop parsing, so a later bad flag
    // still returns 0.
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (flag == "--help" || flag == "-h") {
            out.help = true;
        } else if (flag == "--version") {
            out.version = true;
        } else if (flag == "--paced") {
            o.paced = true;
        } else if (flag == "--ext-trigger") {
            o.forceExternalTrigger = true;
        } else if (flag == "--verbose") {
            out.verbose = true;
        } else if (flag == "--link" && value) {
            o.linkPath = value;
            ++i;
        } else if (flag == "--turnaround-ms" && value) {
            char *end = nullptr;
            o.turnaroundMs = std::strtod(value, &end);
            // The whole text must be a real number of at least 0, so "1.5" is taken and "1ms" or
            // "-1" are refused.
            if (*value == '\0' || *end != '\0' || o.turnaroundMs < 0) {
                error = "bad value for --turnaround-ms";
                return 0;
            }
            ++i;
        } else if (flag == "--fault" && value) {
            const auto rule = parseFaultRule(value, error);
            // parseFaultRule() fills in error itself.
            if (!rule) return 0;
            o.faults.push_back(*rule);
            ++i;
        } else if (const auto it = numbers.find(flag); it != numbers.end() && value) {
            long long number = 0;
            if (!toNumber(value, it->second.low, it->second.high, number)) {
                error = "bad value for " + flag;
                return 0;
            }
            it->second.set(number);
            ++i;
        } else {
            error = "unknown option or missing value: " + flag;
            return 0;
        }
    }
    return 1;
}

} // namespace hxsim
