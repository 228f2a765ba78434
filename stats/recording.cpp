/*
 * Reads a recorder file into a Recording, stopping at the first line it cannot take. Parser
 * gathers bytes into line_ up to the line limit and hands each complete line to takeLine. takeLine
 * sends header lines to takeHeader until the column line sets inRows_, and every later line to
 * takeRow. The first problem sets stopped_, problem and problemLine, and nothing after it is read,
 * though rows already taken stay. ParseRecording feeds a memory buffer in one call and
 * ReadRecording feeds 64 KiB reads of a regular file; each then leaves the return value to finish.
 */
#include "recording.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class HeaderKey {
    Date,
    Time,
    Increment,
    Samples,
    Setpoint,
    SlopeMa,
    SlopeSl,
    RangeMa,
    RangeSl
};

// The header labels as written, µ as the byte 0xB5 (lines are normalised to that first).
struct HeaderLabel {
    const char *label;
    HeaderKey key;
    bool required;
};
// The index k of each entry is its bit in seen_, so this array and kHeaderKeys must stay the same
// length.
const HeaderLabel kHeaderLabels[] = {
    {"Date:", HeaderKey::Date, true},
    {"Time:", HeaderKey::Time, true},
    {"Time-Increment[s]:", HeaderKey::Increment, true},
    {"Number of Samples:", HeaderKey::Samples, false},
    {"Setpoint-Value [\xB5m]:", HeaderKey::Setpoint, true},
    {"Slope-MA [\xB5m/pix]:", HeaderKey::SlopeMa, true},
    {"Slope-SL [\xB5m/pix]:", HeaderKey::SlopeSl, true},
    {"Range-Master [\xB5m]:", HeaderKey::RangeMa, true},
    {"Range-Slave [\xB5m]:", HeaderKey::RangeSl, true},
};
constexpr int kHeaderKeys = 9;
// Compared whole against the header line after the CR is stripped and µ is normalised, so a
// trailing space or tab makes it no column line.
const char kColumnLine[] = "MA[\xB5m]\tSL[\xB5m]\tVAL[\xB5m]\tMA-E\tSL-E\tMA-PIX\tSL-PIX\tVAL-PIX";
// Indexed by field number 0..7 in row order, for error messages only.
const char *const kColumnNames[8] = {"MA[\xC2\xB5m]", "SL[\xC2\xB5m]", "VAL[\xC2\xB5m]", "MA-E",
                                     "SL-E",          "MA-PIX",        "SL-PIX",         "VAL-PIX"};

// µ in UTF-8 (U+00B5 micro sign, U+03BC Greek mu) becomes the single byte 0xB5.
std::string normaliseMicro(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        // A two-byte µ becomes one byte and the second byte is skipped; a lead byte as the line's
        // last byte is copied unchanged.
        if (i + 1 < line.size() && ((line[i] == '\xC2' && line[i + 1] == '\xB5') ||
                                    (line[i] == '\xCE' && line[i + 1] == '\xBC'))) {
            out += '\xB5';
            ++i;
        } else {
            out += line[i];
        }
    }
    return out;
}

std::string trimmed(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    return std::string(s);
}

// Succeeds only when from_chars takes every byte: leading spaces, a '+', trailing text or a value
// beyond T fail, so "12 " is rejected.
template <typename T> bool parseWhole(std::string_view s, T *value) {
    if (s.empty()) return false;
    const char *end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, *value);
    return ec == std::errc() && ptr == end;
}

bool parseDouble(std::string_view s, double *value) {
    return parseWhole(s, value);
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

std::optional<std::int64_t> startSeconds(const std::string &date, const std::string &time) {
    int mo = 0, d = 0, y = 0, h = 0, mi = 0, s = 0;
    // Only fixed positions are accepted, MM-DD-YYYY and HH:MM:SS; anything else leaves the start
    // time unset.
    if (date.size() != 10 || time.size() != 8 || date[2] != '-' || date[5] != '-' ||
        time[2] != ':' || time[5] != ':')
        return std::nullopt;
    const std::string_view dv(date), tv(time);
    if (!parseWhole(dv.substr(0, 2), &mo) || !parseWhole(dv.substr(3, 2), &d) ||
        !parseWhole(dv.substr(6, 4), &y) || !parseWhole(tv.substr(0, 2), &h) ||
        !parseWhole(tv.substr(3, 2), &mi) || !parseWhole(tv.substr(6, 2), &s))
        return std::nullopt;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59 || y < 1970)
        return std::nullopt;
    // No time zone is applied: the local clock reading is counted as if it were UTC.
    return daysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
}

class Parser {
  public:
    Parser(Recording *out, const RecordingLimits &limits) : out_(out), limits_(limits) {}

    // Feeds bytes; false once the reading has stopped.
    bool feed(const char *data, std::size_t size) {
        const char *end = data + size;
        // line_ persists between feed calls, so a line split across two reads is joined.
        while (data < end && !stopped_) {
            const char *eol = static_cast<const char *>(std::memchr(data, '\n', end - data));
            const char *stopAt = eol ? eol : end;
            const std::size_t piece = static_cast<std::size_t>(stopAt - data);
            const char *zero = static_cast<const char *>(std::memchr(data, '\0', piece));
            const std::size_t room = limits_.maxLineBytes - line_.size();
            // A zero byte is reported only if it falls within the room left; past it, the length
            // message is given instead.
            if (zero && static_cast<std::size_t>(zero - data) <= room) {
                line_.append(data, static_cast<std::size_t>(zero - data));
                return stop("binary data (a zero byte)");
            }
            // Example: limit 1024, 1000 bytes already gathered and a piece of 30 bytes: room is
            // 24, 24 are appended and reading stops. line_ thus never exceeds the limit, so room
            // cannot wrap.
            if (piece > room) {
                line_.append(data, room);
                return stop("line longer than " + std::to_string(limits_.maxLineBytes) + " bytes");
            }
            line_.append(data, piece);
            data = stopAt;
            // Without a newline, the piece stays in line_ to be completed by the next feed.
            if (eol) {
                takeLine();
                line_.clear();
                ++data;
            }
        }
        return !stopped_;
    }

    // End of the file: a last line without its line end was torn off while it was written.
    int finish() {
        // A torn last line is reported before a missing column line; an earlier problem is kept as
        // it is.
        if (!stopped_ && !line_.empty()) {
            stop("the last line has no line end (torn off); it is not read");
        }
        if (!stopped_ && !inRows_) {
            stop("the file ends before the column line");
        }
        // -1 whenever the column line was never reached, and 1 for any problem after it, even when
        // no row was kept.
        if (!inRows_) return -1;
        return out_->problem.empty() ? 0 : 1;
    }

  private:
    bool stop(const std::string &what) {
        // Only the first problem is kept; a later call, such as one from finish after a stop in
        // feed, changes nothing.
        if (stopped_) return false;
        stopped_ = true;
        // A line being gathered has not been counted yet.
        out_->problemLine = lineTaken_ ? lineNo_ : lineNo_ + 1;
        out_->problem = "line " + std::to_string(out_->problemLine) + ": " + what;
        return false;
    }

    void takeLine() {
        ++lineNo_;
        lineTaken_ = true;
        std::string_view raw(line_);
        // One trailing CR is dropped, so CR LF and LF files read alike.
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        // Only header lines get µ normalised; rows hold numbers alone.
        if (inRows_)
            takeRow(raw);
        else
            takeHeader(normaliseMicro(raw));
        // Cleared so that a stop while the next line is being gathered reports lineNo_ + 1.
        lineTaken_ = false;
    }

    bool stopHere(const std::string &what) {
        // The line being taken is lineNo_ itself.
        stopped_ = true;
        out_->problemLine = lineNo_;
        out_->problem = "line " + std::to_string(lineNo_) + ": " + what;
        return false;
    }

    void takeHeader(const std::string &line) {
        // Required labels may come in any order. A repeated label is accepted and its last value
        // wins. Number of Samples may be absent.
        if (line == kColumnLine) {
            for (int k = 0; k < kHeaderKeys; ++k) {
                if (kHeaderLabels[k].required && !(seen_ & (1u << k))) {
                    stopHere(std::string("damaged header: no \"") + kHeaderLabels[k].label +
                             "\" line before the column line");
                    return;
                }
            }
            RecordingHeader &h = out_->header;
            // Set from the last Date and Time seen; if they do not parse it stays empty without
            // stopping the reading.
            h.startLocalSeconds = startSeconds(h.date, h.time);
            inRows_ = true;
            return;
        }
        // The label is all text before the first tab; a line without a tab gets an empty value,
        // which every key rejects.
        const std::size_t tab = line.find('\t');
        const std::string label = line.substr(0, tab);
        const std::string value = tab == std::string::npos ? "" : trimmed(line.substr(tab + 1));
        for (int k = 0; k < kHeaderKeys; ++k) {
            if (label != kHeaderLabels[k].label) continue;
            if (!headerValue(kHeaderLabels[k].key, value))
                stopHere("damaged header: \"" + printable(value) + "\" is no value for \"" +
                         printable(label) + "\"");
            seen_ |= 1u << k;
            return;
        }
        // Any other line before the column line stops the reading, a blank one included.
        stopHere("damaged header: \"" + printable(line) + "\" is no header line of a recording");
    }

    bool headerValue(HeaderKey key, const std::string &v) {
        RecordingHeader &h = out_->header;
        long n = 0;
        switch (key) {
        case HeaderKey::Date:
            h.date = v;
            return !v.empty();
        case HeaderKey::Time:
            h.time = v;
            return !v.empty();
        case HeaderKey::Increment:
            // The increment must lie in [0, 1e9); 0 is accepted.
            return parseDouble(v, &h.increment) && h.increment >= 0.0 && h.increment < 1e9;
        case HeaderKey::Samples:
            if (!parseWhole(v, &n)) return false;
            h.plannedSamples = n;
            return true;
        case HeaderKey::Setpoint:
            // Setpoint and ranges parse straight into int32_t, so text beyond its range fails.
            return parseWhole(v, &h.setpoint);
        case HeaderKey::SlopeMa:
            return parseDouble(v, &h.slopeMaster);
        case HeaderKey::SlopeSl:
            return parseDouble(v, &h.slopeSlave);
        case HeaderKey::RangeMa:
            return parseWhole(v, &h.rangeMaster);
        case HeaderKey::RangeSl:
            return parseWhole(v, &h.rangeSlave);
        }
        return false;
    }

    void takeRow(std::string_view line) {
        // Blank rows are skipped, though they still count in lineNo_.
        if (line.empty()) return; // a blank line (an editor's last line) carries nothing
        // Checked before parsing, so exactly maxRows rows are kept and the next row stops the
        // reading.
        if (out_->rows.Rows() >= limits_.maxRows) {
            stopHere("more than " + std::to_string(limits_.maxRows) +
                     " rows; the rest of the file is not read");
            return;
        }
        std::int64_t v[8];
        std::size_t field = 0, start = 0;
        // i runs up to line.size() so that the end of the line closes the last field as a tab
        // would.
        for (std::size_t i = 0; i <= line.size(); ++i) {
            if (i < line.size() && line[i] != '\t') continue;
            // A trailing tab after eight fields makes a ninth closer, so
            // "1\t2\t3\t4\t5\t6\t7\t8\t" stops here.
            if (field == 8) {
                stopHere("more than 8 fields");
                return;
            }
            const std::string_view text = line.substr(start, i - start);
            // An empty field, as between two tabs, fails here as text.
            if (!parseWhole(text, &v[field])) {
                stopHere(std::string("text in a number field (") + kColumnNames[field] + ": \"" +
                         printable(std::string(text)) + "\")");
                return;
            }
            const bool wide = field < 3;
            const std::int64_t lo = wide ? INT32_MIN : 0, hi = wide ? INT32_MAX : 65535;
            // Values are parsed as int64_t and checked here, so 70000 in MA-E is reported as out
            // of range, not as text.
            if (v[field] < lo || v[field] > hi) {
                stopHere(std::string("value out of range (") + kColumnNames[field] + ": " +
                         std::to_string(v[field]) + ")");
                return;
            }
            ++field;
            start = i + 1;
        }
        if (field != 8) {
            stopHere(std::to_string(field) + " fields instead of 8");
            return;
        }
        // Pushes happen only after all eight fields passed, so the columns keep one length and
        // Rows() can count val alone.
        RecordingColumns &r = out_->rows;
        r.ma.push_back(static_cast<std::int32_t>(v[0]));
        r.sl.push_back(static_cast<std::int32_t>(v[1]));
        r.val.push_back(static_cast<std::int32_t>(v[2]));
        r.maE.push_back(static_cast<std::uint16_t>(v[3]));
        r.slE.push_back(static_cast<std::uint16_t>(v[4]));
        r.maPix.push_back(static_cast<std::uint16_t>(v[5]));
        r.slPix.push_back(static_cast<std::uint16_t>(v[6]));
        r.valPix.push_back(static_cast<std::uint16_t>(v[7]));
    }

    // A piece of the file fit for a message: control bytes and other bytes beyond ASCII
    // shown as \xNN, at most 40 characters.
    static std::string printable(const std::string &s) {
        std::string out;
        for (unsigned char c : s) {
            // Escapes count four characters, so the text can reach 43 characters before "..." is
            // added.
            if (out.size() >= 40) return out + "...";
            if (c >= 0x20 && c < 0x7F) {
                out += static_cast<char>(c);
            } else {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                out += hex;
            }
        }
        return out;
    }

    Recording *out_;
    RecordingLimits limits_;
    // The line being gathered, without its newline.
    std::string line_;
    // Counts complete lines taken so far.
    long lineNo_ = 0;
    // Bit k is set once kHeaderLabels[k] has been seen.
    unsigned seen_ = 0;
    bool inRows_ = false;
    bool stopped_ = false;
    bool lineTaken_ = false;
};

} // namespace

int ParseRecording(const char *data, std::size_t size, Recording *out,
                   const RecordingLimits &limits) {
    *out = Recording{};
    Parser parser(out, limits);
    parser.feed(data, size);
    return parser.finish();
}

int ReadRecording(const std::string &path, Recording *out, const RecordingLimits &limits) {
    *out = Recording{};
    // Non-blocking: opening a FIFO for reading must not wait for a writer.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        out->problem = std::string("cannot open the file: ") + std::strerror(errno);
        return -1;
    }
    struct stat st {};
    // fstat checks the descriptor already opened, so the file checked is the file read. Anything
    // but a regular file gets -1 before any read.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        out->problem = "not a regular file";
        return -1;
    }
    Parser parser(out, limits);
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            out->problem = std::string("read error: ") + std::strerror(errno);
            close(fd);
            // finish is not called here, so problemLine stays 0, and a torn last line goes
            // unreported.
            return out->rows.Rows() > 0 ? 1 : -1;
        }
        // Reading ends at end of file or as soon as the parser stops; the rest of the file is
        // never read.
        if (got == 0 || !parser.feed(buffer.data(), static_cast<std::size_t>(got))) break;
    }
    close(fd);
    return parser.finish();
}
