// libFuzzer target: arbitrary bytes as a settings or parameter file.
//
// The readers take hand-edited files, so any bytes must parse without a crash, and what
// they make of the bytes must be stable: writing the parsed text and reading it again gives
// the same text, and a parameter set read from any file survives a write and a read.
#include "inifile.h"
#include "parameterset.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void checkIniIsStable(const IniText &ini) {
    const std::string text = ini.serialize();
    IniText again;
    again.parse(text);
    if (again.serialize() != text) std::abort();
}

void checkParametersSurviveAWrite(const IniText &ini) {
    ParameterSetRecord set;
    ApplyParameterIni(ini, set);
    ValidateParameterSet(set, 2048); // must not trip over any value either

    ParameterSetRecord back;
    back.PARA2.umTeachValue = 1;
    ApplyParameterIni(ParameterSetToIni(set), back);
    if (!(back == set)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    IniText ini;
    ini.parse(std::string(reinterpret_cast<const char *>(data), size));
    checkIniIsStable(ini);
    checkParametersSurviveAWrite(ini);

    // The integer reader on the raw bytes, as a value could hold them.
    int value = 0;
    ParseIniInt(std::string(reinterpret_cast<const char *>(data), size), &value);
    return 0;
}
