// The settings file: sections of key=value lines read and written with the Windows profile rules.
#pragma once

#include <string>
#include <vector>

namespace plat {

// The whole file is held in memory. Reads look up the first section and then the first key of that
// name, ignoring case. Writes change the first matching key in place, or add the key after the last
// entry of its section, or add the section at the end; every other line of the file (comments, lines
// that are not entries) is kept as it was. UpdateFile writes the whole file to "<file>.tmp" beside it
// and renames that over the old one with the old one's mode, so a failed or interrupted write leaves
// the old file whole; a file the user may not write is not replaced. The destructor writes pending
// changes too, ignoring errors: call UpdateFile to learn of them.
class IniFile {
public:
    explicit IniFile(std::string fileName);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    const std::string& FileName() const { return fileName_; }

    // Values are trimmed of blanks; a value wholly in double or single quotes loses them.
    std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
    // Decimal, or hexadecimal written "$1F" or "0x1F"; anything else (or out of range) gives def.
    int ReadInteger(const std::string& section, const std::string& key, int def) const;
    // The stored integer, true when not 0; a value that is not an integer gives def.
    bool ReadBool(const std::string& section, const std::string& key, bool def) const;

    // A value holding a line break would split into lines of its own: breaks are written as blanks.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int value);
    void WriteBool(const std::string& section, const std::string& key, bool value); // "1" or "0"

    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& key) const;

    // Writes the file when something changed. False, with Error() saying why, when it could not.
    bool UpdateFile();
    bool Modified() const { return modified_; }
    // Why the file could not be read (it then reads as empty) or written; empty when all went well.
    const std::string& Error() const { return error_; }

private:
    struct Line {
        std::string text;    // the line as read, or as written by us
        std::string section; // for section headers: the name
        std::string key;     // for entries: the key, trimmed
        std::string value;   // for entries: the raw value, trimmed
        enum Kind { Other, Section, Entry } kind = Other;
    };

    void parse(const std::string& data);
    std::ptrdiff_t findSection(const std::string& section) const;
    std::ptrdiff_t findKey(const std::string& section, const std::string& key) const;

    std::string fileName_;
    std::vector<Line> lines_;
    bool modified_ = false;
    bool readFailed_ = false; // the file exists but could not be read: never overwrite it
    std::string error_;
};

} // namespace plat
