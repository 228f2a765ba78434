// libFuzzer target: arbitrary bytes as a recorder file.
//
// Recordings come back from disks, editors and other tools, so any bytes must parse without a
// crash; a refusal or a stop always says which line and why; and the rows taken, written out
// again in the recorder's own format, read back the same.
#include "recording.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::string writeOut(const Recording &r) {
    std::string text = "Date:\t" + r.header.date + "\r\nTime:\t" + r.header.time +
                       "\r\nTime-Increment[s]:\t0\r\nSetpoint-Value [\xB5m]:\t" +
                       std::to_string(r.header.setpoint) +
                       "\r\nSlope-MA [\xB5m/pix]:\t1\r\nSlope-SL [\xB5m/pix]:\t1\r\n"
                       "Range-Master [\xB5m]:\t0\r\nRange-Slave [\xB5m]:\t0\r\n"
                       "MA[\xB5m]\tSL[\xB5m]\tVAL[\xB5m]\tMA-E\tSL-E\tMA-PIX\tSL-PIX\tVAL-PIX\r\n";
    const RecordingColumns &c = r.rows;
    for (std::size_t i = 0; i < c.Rows(); ++i)
        text += std::to_string(c.ma[i]) + "\t" + std::to_string(c.sl[i]) + "\t" +
                std::to_string(c.val[i]) + "\t" + std::to_string(c.maE[i]) + "\t" +
                std::to_string(c.slE[i]) + "\t" + std::to_string(c.maPix[i]) + "\t" +
                std::to_string(c.slPix[i]) + "\t" + std::to_string(c.valPix[i]) + "\r\n";
    return text;
}

bool sameRows(const RecordingColumns &a, const RecordingColumns &b) {
    return a.ma == b.ma && a.sl == b.sl && a.val == b.val && a.maE == b.maE && a.slE == b.slE &&
           a.maPix == b.maPix && a.slPix == b.slPix && a.valPix == b.valPix;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    RecordingLimits limits;
    limits.maxRows = 20000;
    Recording parsed;
    const int rc = ParseRecording(reinterpret_cast<const char *>(data), size, &parsed, limits);
    if (rc < -1 || rc > 1) std::abort();
    if (rc != 0 && (parsed.problem.rfind("line ", 0) != 0 || parsed.problemLine < 1)) std::abort();
    if (rc == 0 && !parsed.problem.empty()) std::abort();
    if (rc == -1 && parsed.rows.Rows() != 0) std::abort();
    if (parsed.rows.Rows() > limits.maxRows) std::abort();
    if (rc < 0 || parsed.header.date.find_first_of("\r\n\t") != std::string::npos ||
        parsed.header.time.find_first_of("\r\n\t") != std::string::npos)
        return 0;
    Recording again;
    if (ParseRecording(writeOut(parsed).data(), writeOut(parsed).size(), &again, limits) != 0 ||
        !sameRows(parsed.rows, again.rows))
        std::abort();
    return 0;
}
