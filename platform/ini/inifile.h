// INI text unit: reads and writes the settings and parameter files.
//
// Text form: lines end in CR LF; "[Section]" starts a section; each entry is
// "key = value"; each section ends with one empty line; sections and keys keep the order in
// which they were first written. Reading matches sections and keys without regard to case or
// to blanks around them. Writing goes to a temporary file that replaces the old one.
//
// Reading is tolerant because the files are edited by hand: LF-only or CR-only line ends, a
// missing last line end, a UTF-8 byte-order mark, NUL bytes and stray lines are all accepted.
// When a section name appears twice, the later block continues the earlier section; when a
// key appears twice in one section, the first entry wins and later ones are dropped (as the
// classic profile-file readers do), so a lookup never depends on how far the reader got.
#pragma once

#include <string>
#include <vector>

class IniText {
  public:
    // Entries in the order written.
    struct Entry {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };

    // Parses any bytes; never fails; replaces the whole content. Lines that are neither a
    // section nor an entry are ignored, entries before the first section are ignored, entries
    // with an empty key are ignored. A section line is "[" name "]" (blanks around allowed,
    // anything after the first "]" ignored). An entry line is split at its first "="; the one
    // blank that the writer puts before and after "=" is removed, further blanks stay part of
    // key and value, so that a file this class wrote parses back to the same content.
    void parse(const std::string &text);
    // The file form (CR LF, " = ", one empty line after each section).
    std::string serialize() const;

    // 0 on success, negative when the file cannot be read / written. A failed read leaves the
    // content unchanged; a failed write leaves the old file unchanged. Files larger than
    // MaxFileSize count as unreadable, and so does anything that is not a regular file (a
    // FIFO, a device), without waiting on it. The settings, port and parameter files are a
    // few kB; the limit keeps the memory a damaged file takes within a few MB. A write to
    // anything but a regular file (also through a link) returns WriteRefusedNotRegular and
    // leaves it untouched.
    static constexpr long MaxFileSize = 256L << 10;
    int readFromFile(const std::string &path);
    int writeToFile(const std::string &path) const;

    // Adds or replaces an entry; a new section goes to the end, a new key to the end of its
    // section. The key is stored exactly as given; section and key are matched as on reading.
    // Keys must not contain "=" and no text may contain line ends, or the file would read
    // back differently.
    void putString(const std::string &section, const std::string &key, const std::string &value);
    void putInt(const std::string &section, const std::string &key, int value);

    // 1 when found, 0 when absent. Strings come back as stored (after the separator blank).
    // Integers: decimal, optional sign, optional blanks around, within the signed 32-bit
    // range; anything else counts as absent. Outputs are left untouched when absent.
    int getString(const std::string &section, const std::string &key, std::string *value) const;
    int getInt(const std::string &section, const std::string &key, int *value) const;

    const std::vector<Section> &sections() const { return sections_; }
    void clear() { sections_.clear(); }

  private:
    const Entry *findEntry(const std::string &section, const std::string &key) const;
    Section &sectionFor(const std::string &name);

    std::vector<Section> sections_;
};

// Parses an integer value as the reader does: optional blanks, optional sign, decimal digits,
// optional blanks, within the signed 32-bit range. 1 and *value on success, 0 otherwise.
int ParseIniInt(const std::string &text, int *value);
