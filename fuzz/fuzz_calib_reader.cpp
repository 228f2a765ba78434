// libFuzzer target: arbitrary bytes as a calibration file.
//
// Calibration files come from outside (made per sensor, edited by hand), so any bytes must
// parse without a crash, and a file the reader takes must mean exactly what it says: the same
// items and values written out again read back the same, and the table holds nothing beyond
// the values the file announces.
#include "calibfile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

std::string writeOut(const CalibrationFileData &data) {
    std::string text = "[HEADER]\nA\t" + std::to_string(data.CalWord1) + "\nB\t" +
                       std::to_string(data.CalWord0) + "\nC\t" + std::to_string(data.Range) +
                       "\nD\t" + std::to_string(data.CalWord2) + "\nE\t" +
                       std::to_string(data.LinValueCount) + "\n[XFLASH]\n";
    for (int k = 0; k < data.valueCount; ++k)
        text += std::to_string(data.table[k]) + (k % 8 == 7 ? "\n" : " ");
    return text;
}

bool same(const CalibrationFileData &a, const CalibrationFileData &b) {
    return a.CalWord1 == b.CalWord1 && a.CalWord0 == b.CalWord0 && a.Range == b.Range &&
           a.CalWord2 == b.CalWord2 && a.LinValueCount == b.LinValueCount &&
           a.valueCount == b.valueCount && std::memcmp(a.table, b.table, sizeof a.table) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    CalibrationFileData parsed;
    std::string why;
    if (!ParseCalibrationText(text, &parsed, &why)) {
        if (why.empty()) std::abort(); // a refused file always says why
        return 0;
    }
    if (parsed.valueCount != (parsed.LinValueCount == 1024 ? 1024 : 2048)) std::abort();
    for (int k = parsed.valueCount; k < LinTableWords; ++k)
        if (parsed.table[k] != 0) std::abort();

    CalibrationFileData again;
    if (!ParseCalibrationText(writeOut(parsed), &again) || !same(parsed, again)) std::abort();
    return 0;
}
