// Reading calibration files: parsed whole into scratch, applied only when valid.
#include "calibfile.h"

#include "utility.h"

#include <cstring>

namespace {

constexpr int HeaderItems = 5;
// The header items in file order and what each may hold. Nothing is wrapped into its field: a
// value that does not fit is a fault of the file, and would reach the sensor as another value.
// CalWord1 above 65000 is how the sensor marks a page without a record, so a record written
// with it would read back as none.
struct HeaderItem {
    const char *name;
    long long max;
    const char *unit;
};
constexpr HeaderItem kHeaderItems[HeaderItems] = {
    {"CalWord1", CalWord1Max, ""}, {"CalWord0", 0xFFFF, ""},    {"range", 0xFFFFFFFFLL, " um"},
    {"CalWord2", 0xFFFF, ""},      {"value count", 0xFFFF, ""},
};
constexpr int MaxDigits = 18; // fits a 64-bit integer with room to spare

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}
// Between the values of the table section, commas and semicolons separate as blanks do.
bool isValueSeparator(char c) {
    return isBlank(c) || c == ',' || c == ';';
}

// Walks the text line by line and keeps the line number for the messages.
class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") text_.remove_prefix(3); // an editor's BOM
    }
    // The next line that is not blank, without its line end and trailing blanks.
    bool nextFilledLine(std::string_view *line) {
        while (pos_ < text_.size()) {
            const std::size_t end = text_.find('\n', pos_);
            std::string_view raw = text_.substr(
                pos_, end == std::string_view::npos ? std::string_view::npos : end - pos_);
            pos_ = end == std::string_view::npos ? text_.size() : end + 1;
            ++line_;
            while (!raw.empty() && isBlank(raw.back()))
                raw.remove_suffix(1);
            while (!raw.empty() && isBlank(raw.front()))
                raw.remove_prefix(1);
            if (!raw.empty()) {
                *line = raw;
                return true;
            }
        }
        return false;
    }
    // Everything after the current line.
    std::string_view rest() const { return text_.substr(pos_); }
    int line() const { return line_; }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 0;
};

// A decimal integer with an optional sign, nothing else.
bool parseInteger(std::string_view token, long long *value) {
    bool negative = false;
    if (!token.empty() && (token.front() == '+' || token.front() == '-')) {
        negative = token.front() == '-';
        token.remove_prefix(1);
    }
    if (token.empty() || token.size() > MaxDigits) return false;
    long long v = 0;
    for (char c : token) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    *value = negative ? -v : v;
    return true;
}

bool startsWith(std::string_view text, std::string_view head) {
    return text.substr(0, head.size()) == head;
}

std::string lineText(int line, const std::string &what) {
    return "line " + std::to_string(line) + ": " + what;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The value of an item line: the text after the tab that follows the name, which must be one
// whole number. A value written with a blank inside ("10 000") is refused rather than guessed
// at: taking its last group would give 0, taking it as grouped digits may not be what the
// file's maker meant either. A line without a tab must be exactly a name and a value.
bool itemValue(std::string_view line, long long *value, std::string *fault) {
    const std::size_t tab = line.find('\t');
    std::string_view text;
    if (tab != std::string_view::npos) {
        text = trimmed(line.substr(tab + 1));
    } else {
        std::size_t cut = line.find_first_of(" \f\v");
        if (cut == std::string_view::npos) {
            *fault = "no value after the name";
            return false;
        }
        text = trimmed(line.substr(cut));
    }
    if (text.find_first_of(" \t\f\v") != std::string_view::npos) {
        *fault = "value \"" + std::string(text) + "\" is not one whole number";
        return false;
    }
    if (!parseInteger(text, value)) {
        *fault = "bad number";
        return false;
    }
    return true;
}

int fail(std::string *why, std::string text) {
    if (why) *why = std::move(text);
    return 0;
}

} // namespace

int ParseCalibrationText(std::string_view text, CalibrationFileData *out, std::string *why) {
    CalibrationFileData data;
    Reader reader(text);
    std::string_view line;
    if (!reader.nextFilledLine(&line) || !startsWith(line, "[HEADER]"))
        return fail(why, "no [HEADER] at the start");

    long long items[HeaderItems] = {};
    for (int i = 0; i < HeaderItems; ++i) {
        if (!reader.nextFilledLine(&line)) return fail(why, "header ends early");
        std::string fault;
        if (!itemValue(line, &items[i], &fault)) return fail(why, lineText(reader.line(), fault));
        const HeaderItem &item = kHeaderItems[i];
        if (items[i] < 0 || items[i] > item.max)
            return fail(why, lineText(reader.line(),
                                      std::string(item.name) + " " + std::to_string(items[i]) +
                                          " outside 0 to " + std::to_string(item.max) + item.unit));
    }
    data.CalWord1 = static_cast<std::uint16_t>(items[0]);
    data.CalWord0 = static_cast<std::uint16_t>(items[1]);
    data.Range = static_cast<std::uint32_t>(items[2]);
    data.CalWord2 = static_cast<std::uint16_t>(items[3]);
    data.LinValueCount = static_cast<std::uint16_t>(items[4]);
    data.valueCount = data.LinValueCount == ShortLinTableWords ? ShortLinTableWords : LinTableWords;

    if (!reader.nextFilledLine(&line) || !startsWith(line, "[XFLASH]"))
        return fail(why, "no [XFLASH] after the header");
    // Values may follow the section word on its own line.
    std::size_t word = 0;
    while (word < line.size() && !isBlank(line[word]))
        ++word;
    const std::string first(line.substr(word));
    const std::string_view rest = reader.rest();
    int lineNo = reader.line();
    int count = 0;
    const auto takeValues = [&](std::string_view values) -> int {
        std::size_t i = 0;
        while (i < values.size()) {
            if (isValueSeparator(values[i])) {
                if (values[i] == '\n') ++lineNo;
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < values.size() && !isValueSeparator(values[end]))
                ++end;
            long long value = 0;
            if (!parseInteger(values.substr(i, end - i), &value))
                return fail(why, lineText(lineNo, "bad number"));
            if (count == data.valueCount)
                return fail(why, lineText(lineNo, "more values than the header announces"));
            if (value < 0 || value > 0xFFFF)
                return fail(why, lineText(lineNo, "value " + std::to_string(value) +
                                                      " outside 0 to 65535"));
            data.table[count++] = static_cast<std::uint16_t>(value);
            i = end;
        }
        return 1;
    };
    if (!takeValues(first)) return 0;
    ++lineNo;
    if (!takeValues(rest)) return 0;
    if (count < data.valueCount)
        return fail(why, "too few values: " + std::to_string(count) + " of " +
                             std::to_string(data.valueCount));
    *out = data;
    return 1;
}

int LoadCalibrationFile(const std::string &path, CalibrationFileData *out, std::string *why) {
    std::string text;
    long size = 0;
    if (GetFileInfo(path, &size) == 1 && size > CalibFileMaxBytes)
        return fail(why, "file of " + std::to_string(size) + " bytes, more than the " +
                             std::to_string(CalibFileMaxBytes) +
                             " bytes a calibration file may have");
    if (ReadWholeFile(path, &text, CalibFileMaxBytes) < 0)
        return fail(why, "cannot read the file (not a readable regular file)");
    return ParseCalibrationText(text, out, why);
}

void ApplyCalibrationFile(const CalibrationFileData &data, CalibrationRecord *record,
                          std::uint16_t table[LinTableWords]) {
    record->CalWord1 = data.CalWord1;
    record->CalWord0 = data.CalWord0;
    record->Range = data.Range;
    record->CalWord2 = data.CalWord2;
    record->LinValueCount = data.LinValueCount;
    std::memcpy(table, data.table, sizeof data.table);
}
