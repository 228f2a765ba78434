// INI text: parsing, serialising and the lookups of the settings and parameter files.
#include "inifile.h"

#include "utility.h"

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Names compare without regard to ASCII case or surrounding blanks; the folded form is the
// lookup key. Bytes above 127 are compared as they are (no locale is involved).
std::string foldName(std::string_view s) {
    s = trimBlanks(s);
    std::string out(s);
    for (char &c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool sameName(std::string_view a, std::string_view b) {
    a = trimBlanks(a);
    b = trimBlanks(b);
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Splits the text at CR LF, LF or a lone CR; the last line needs no line end.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// Collects parsed lines into sections, merging repeated sections and keeping the first of
// repeated keys.
class SectionBuilder {
  public:
    explicit SectionBuilder(std::vector<IniText::Section> &out) : out_(out) {}

    void beginSection(std::string_view name) {
        std::string folded = foldName(name);
        auto it = index_.find(folded);
        if (it == index_.end()) {
            it = index_.emplace(folded, out_.size()).first;
            out_.push_back(IniText::Section{std::string(name), {}});
            keys_.emplace_back();
        }
        current_ = it->second;
    }
    // A broken section line ends the current section, so that its entries do not slip into
    // the section before it.
    void endSection() { current_ = npos; }

    void addEntry(std::string_view key, std::string_view value) {
        if (current_ == npos || trimBlanks(key).empty()) return;
        if (!keys_[current_].insert(foldName(key)).second) return;
        out_[current_].entries.push_back(IniText::Entry{std::string(key), std::string(value)});
    }

  private:
    static constexpr size_t npos = static_cast<size_t>(-1);
    std::vector<IniText::Section> &out_;
    std::unordered_map<std::string, size_t> index_;
    std::vector<std::unordered_set<std::string>> keys_;
    size_t current_ = npos;
};

void parseLine(std::string_view line, SectionBuilder &builder) {
    std::string_view trimmed = trimBlanks(line);
    if (trimmed.empty()) return;
    if (trimmed.front() == '[') {
        size_t close = trimmed.find(']');
        if (close == std::string_view::npos)
            builder.endSection();
        else
            builder.beginSection(trimBlanks(trimmed.substr(1, close - 1)));
        return;
    }
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) return;
    std::string_view key = line.substr(0, eq);
    std::string_view value = line.substr(eq + 1);
    // Drop exactly the blanks the writer puts around "="; a key written with a trailing blank
    // ("Panel width ") keeps it.
    if (!key.empty() && key.back() == ' ') key.remove_suffix(1);
    if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    builder.addEntry(key, value);
}

} // namespace

int ParseIniInt(const std::string &text, int *value) {
    std::string_view s = trimBlanks(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return 0;
    // Accumulate as a negative number so that INT32_MIN fits; stop as soon as the range is
    // left, so any number of digits is safe.
    int64_t acc = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return 0;
        acc = acc * 10 + (c - '0');
        if (acc > int64_t{INT32_MAX} + 1) return 0;
    }
    if (!negative && acc > INT32_MAX) return 0;
    if (value) *value = static_cast<int>(negative ? -acc : acc);
    return 1;
}

void IniText::parse(const std::string &text) {
    std::vector<Section> parsed;
    SectionBuilder builder(parsed);
    // Editors on other systems like to put a UTF-8 byte-order mark in front; without this the
    // first section line would not be recognised and the whole first section would be lost.
    std::string_view body = text;
    if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
    for (std::string_view line : splitLines(body))
        parseLine(line, builder);
    sections_ = std::move(parsed);
}

std::string IniText::serialize() const {
    std::string out;
    for (const Section &section : sections_) {
        out += "[" + section.name + "]\r\n";
        for (const Entry &entry : section.entries)
            out += entry.key + " = " + entry.value + "\r\n";
        out += "\r\n";
    }
    return out;
}

int IniText::readFromFile(const std::string &path) {
    // Settings and parameter files are a few hundred bytes; a file chosen by mistake that is
    // far larger is refused before it is pulled into memory.
    std::string data;
    if (ReadWholeFile(path, &data, MaxFileSize) != 0) return -1;
    parse(data);
    return 0;
}

int IniText::writeToFile(const std::string &path) const {
    const int written = WriteFileAtomically(path, serialize());
    return written == 0 || written == WriteRefusedNotRegular ? written : -1;
}

IniText::Section &IniText::sectionFor(const std::string &name) {
    for (Section &section : sections_) {
        if (sameName(section.name, name)) return section;
    }
    sections_.push_back(Section{name, {}});
    return sections_.back();
}

void IniText::putString(const std::string &section, const std::string &key,
                        const std::string &value) {
    Section &target = sectionFor(section);
    for (Entry &entry : target.entries) {
        if (sameName(entry.key, key)) {
            entry.value = value;
            return;
        }
    }
    target.entries.push_back(Entry{key, value});
}

void IniText::putInt(const std::string &section, const std::string &key, int value) {
    putString(section, key, std::to_string(value));
}

const IniText::Entry *IniText::findEntry(const std::string &section, const std::string &key) const {
    for (const Section &s : sections_) {
        if (!sameName(s.name, section)) continue;
        for (const Entry &entry : s.entries) {
            if (sameName(entry.key, key)) return &entry;
        }
        return nullptr;
    }
    return nullptr;
}

int IniText::getString(const std::string &section, const std::string &key,
                       std::string *value) const {
    const Entry *entry = findEntry(section, key);
    if (!entry) return 0;
    if (value) *value = entry->value;
    return 1;
}

int IniText::getInt(const std::string &section, const std::string &key, int *value) const {
    const Entry *entry = findEntry(section, key);
    if (!entry) return 0;
    return ParseIniInt(entry->value, value);
}
