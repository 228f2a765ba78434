/*
 * Turns a recording into CSV text and writes it to a file. RecordingCsv builds the text row by
 * row, IsoLocalTime formats each time stamp through civilFromDays, and ExportRecordingCsv checks
 * the target before handing the text to WriteFileAtomically. Rows carry a 1-based sample number
 * and end in CR LF.
 */
#include "csvexport.h"

#include "utility.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

namespace {

// Civil date from days since 1970-01-01 (proleptic Gregorian).
void civilFromDays(std::int64_t z, int *y, unsigned *m, unsigned *d) {
    // The shift puts day zero on 1 March of year 0, so each internal year runs from March to
    // February and ends on the leap day. 146097 is the number of days in 400 Gregorian years.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March, so 10 and 11 are January and February; for those two the year
    // is raised by one below.
    const unsigned mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *m = mp < 10 ? mp + 3 : mp - 9;
    *y = static_cast<int>(yoe + era * 400 + (*m <= 2));
}

} // namespace

std::string IsoLocalTime(double localSeconds) {
    const double whole = std::floor(localSeconds);
    // Rounding can reach 1000 ms: 10.9996 gives 1000, which carries into the seconds as 11 s and 0
    // ms.
    int ms = static_cast<int>(std::lround((localSeconds - whole) * 1000.0));
    std::int64_t secs = static_cast<std::int64_t>(whole);
    if (ms >= 1000) {
        ms -= 1000;
        ++secs;
    }
    std::int64_t days = secs / 86400, rest = secs % 86400;
    // The remainder takes the dividend's sign, so a negative time moves into the previous day: -1
    // s becomes day -1 at 86399 s, that is 1969-12-31T23:59:59.
    if (rest < 0) rest += 86400, --days;
    int y = 0;
    unsigned mo = 0, d = 0;
    civilFromDays(days, &y, &mo, &d);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03d", y, mo, d,
                  static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60),
                  static_cast<int>(rest % 60), ms);
    return text;
}

std::string RecordingCsv(const Recording &recording, std::size_t first, std::size_t count) {
    const RecordingColumns &r = recording.rows;
    // A first row past the end gives the header only. Otherwise count is cut to the rows left, so
    // the all-ones default cannot overflow first + count.
    const std::size_t end = first >= r.Rows() ? first : first + std::min(count, r.Rows() - first);
    const bool timed = recording.HasTimeAxis();
    std::string out = timed ? "sample,time,elapsed [s]," : "sample,";
    out += "MA [\xC2\xB5m],SL [\xC2\xB5m],VAL [\xC2\xB5m],MA-E,SL-E,MA-PIX [pixel],SL-PIX [pixel],"
           "VAL-PIX [pixel]\r\n";
    out.reserve(out.size() + (end - first) * (timed ? 80 : 48));
    char line[200];
    for (std::size_t i = first; i < end; ++i) {
        int n = std::snprintf(line, sizeof line, "%zu,", i + 1);
        out.append(line, static_cast<std::size_t>(n));
        if (timed) {
            const double elapsed = static_cast<double>(i) * recording.header.increment;
            // Each time is the start plus row number times increment, not a running sum, so
            // rounding does not build up over a long recording.
            out += IsoLocalTime(static_cast<double>(*recording.header.startLocalSeconds) + elapsed);
            n = std::snprintf(line, sizeof line, ",%.3f,", elapsed);
            out.append(line, static_cast<std::size_t>(n));
        }
        n = std::snprintf(line, sizeof line, "%d,%d,%d,%u,%u,%u,%u,%u\r\n", r.ma[i], r.sl[i],
                          r.val[i], r.maE[i], r.slE[i], r.maPix[i], r.slPix[i], r.valPix[i]);
        out.append(line, static_cast<std::size_t>(n));
    }
    return out;
}

int ExportRecordingCsv(const Recording &recording, const std::string &path, std::string *why) {
    struct stat st {};
    // lstat does not follow links, so a symbolic link at path is refused too. A path that does not
    // exist yet passes on to the write.
    if (lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (why) *why = "not replaced: " + path + " is not a regular file";
        return -1;
    }
    if (WriteFileAtomically(path, RecordingCsv(recording)) != 0) {
        if (why) *why = "cannot write " + path + ": " + std::strerror(errno);
        return -1;
    }
    return 0;
}
