// INI text unit: reads and writes the settings and parameter files.
//
// Text form: lines end in CR LF; "[Section]" starts a section; each entry is
// "key = value"; each section ends with one empty line; sections and keys keep the order in
// which they were first written. Reading matches sections and keys without regard to case or
// to blanks around them. Writing goes to a temporary file that replaces the old one.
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

    // Parses any bytes; never fails. Lines that are neither a section nor an entry are
    // ignored, entries before the first section are ignored.
    void parse(const std::string &text);
    // The file form (CR LF, " = ", one empty line after each section).
    std::string serialize() const;

    // 0 on success, negative when the file cannot be read / written.
    int readFromFile(const std::string &path);
    int writeToFile(const std::string &path) const;

    // Adds or replaces an entry; a new section goes to the end, a new key to the end of its
    // section. The key is stored exactly as given.
    void putString(const std::string &section, const std::string &key, const std::string &value);
    void putInt(const std::string &section, const std::string &key, int value);

    // 1 when found, 0 when absent. Integers: decimal, optional sign, optional blanks around,
    // within the signed 32-bit range; anything else counts as absent.
    int getString(const std::string &section, const std::string &key, std::string *value) const;
    int getInt(const std::string &section, const std::string &key, int *value) const;

    const std::vector<Section> &sections() const { return sections_; }

  private:
    std::vector<Section> sections_;
};
