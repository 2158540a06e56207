// The settings file: sections of key=value lines read and written with the Windows profile rules.
#include "ini_file.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

// Holds a settings file as a list of lines, answers lookups from it and replaces the file on disk
// when something changed. The constructor reads the file and parse turns it into lines_, where
// each Line keeps its full text beside the fields parsed from it. Lookups go through findSection
// and findKey and use the fields, while UpdateFile writes only the text, so code that changes a
// line must set both alike. modified_ decides whether there is anything to write, and readFailed_
// blocks writing for the life of the object.
std::string trim(const std::string& s)
{
    const char* blanks = " \t\r\n\f\v";
    const auto first = s.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(blanks);
    return s.substr(first, last - first + 1);
}

// Folds only the ASCII letters, whatever the locale; other bytes, such as those of UTF-8 letters,
// must match exactly.
bool sameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = x - 'A' + 'a';
        if (y >= 'A' && y <= 'Z')
            y = y - 'A' + 'a';
        if (x != y)
            return false;
    }
    return true;
}

std::string unquote(const std::string& v)
{
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// Sets out only on success. Sign and base prefix are taken off by hand because from_chars accepts
// neither a leading '+' nor "0x" or "$".
bool parseInteger(const std::string& raw, int& out)
{
    std::string s = trim(raw);
    bool negative = false;
    size_t pos = 0;
    if (pos < s.size() && (s[pos] == '-' || s[pos] == '+')) {
        negative = s[pos] == '-';
        ++pos;
    }
    int base = 10;
    if (pos < s.size() && s[pos] == '$') {
        base = 16;
        ++pos;
    } else if (pos + 1 < s.size() && s[pos] == '0' && (s[pos + 1] == 'x' || s[pos + 1] == 'X')) {
        base = 16;
        pos += 2;
    }
    // Nothing is left after the sign or prefix, as in "", "-", "$" or "0x".
    if (pos >= s.size())
        return false;
    long long value = 0;
    const char* begin = s.data() + pos;
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(begin, end, value, base);
    // The whole text must be digits: "12abc" stops at 'a' and is refused.
    if (ec != std::errc() || ptr != end)
        return false;
    if (negative)
        value = -value;
    // Hexadecimal spells the 32-bit pattern, so $FFFFFFFF is -1.
    if (base == 16 && !negative && value > INT_MAX && value <= 0xFFFFFFFFLL)
        value -= 0x100000000LL;
    // The wider type lets 99999999999 parse and be refused here. Decimal 4294967295 is refused
    // too, while $80000000 has already become -2147483648 above.
    if (value < INT_MIN || value > INT_MAX)
        return false;
    out = static_cast<int>(value);
    return true;
}

// Each break character becomes one blank, so CR LF leaves two.
std::string oneLine(const std::string& s)
{
    std::string out = s;
    for (char& c : out)
        if (c == '\r' || c == '\n')
            c = ' ';
    return out;
}

} // namespace

IniFile::IniFile(std::string fileName) : fileName_(std::move(fileName))
{
    std::FILE* f = std::fopen(fileName_.c_str(), "rb");
    if (!f) {
        // A missing file is the first start: every read gives its default.
        if (errno != ENOENT)
            error_ = "Cannot read \"" + fileName_ + "\": " + std::strerror(errno);
        readFailed_ = !error_.empty();
        return;
    }
    std::string data;
    char chunk[8192];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        data.append(chunk, n);
    // fread returns 0 both at the end and on an error, so the stream is asked before it is closed.
    // On Linux a directory opens without complaint and fails only here.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        error_ = "Cannot read \"" + fileName_ + "\"";
        readFailed_ = true;
        return;
    }
    parse(data);
}

IniFile::~IniFile()
{
    if (modified_)
        UpdateFile();
}

void IniFile::parse(const std::string& dataIn)
{
    std::string data = dataIn;
    // With the UTF-8 byte order mark left on, a header in the first line would not begin with '['
    // and its section would be lost.
    if (data.compare(0, 3, "\xEF\xBB\xBF") == 0)
        data.erase(0, 3);
    std::string current;
    size_t start = 0;
    while (start < data.size()) {
        size_t end = data.find('\n', start);
        if (end == std::string::npos)
            end = data.size();
        std::string text = data.substr(start, end - start);
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        // Steps over the '\n'. A file ending in one gets no extra empty line, so rewriting does
        // not make it grow.
        start = end + 1;

        Line line;
        line.text = text;
        const std::string t = trim(text);
        if (!t.empty() && t.front() == '[') {
            // The first ']' ends the name and text after it is ignored. Without one the line stays
            // Other and the entries below still belong to the section before.
            const auto close = t.find(']');
            if (close != std::string::npos) {
                line.kind = Line::Section;
                line.section = trim(t.substr(1, close - 1));
                current = line.section;
            }
        } else if (!t.empty() && t.front() != ';') {
            const auto eq = t.find('=');
            // The first '=' splits the line, so a value may contain more of them. A line that
            // starts with '=' has no key and stays Other.
            if (eq != std::string::npos && eq > 0) {
                line.kind = Line::Entry;
                line.section = current;
                line.key = trim(t.substr(0, eq));
                line.value = trim(t.substr(eq + 1));
            }
        }
        lines_.push_back(std::move(line));
    }
}

std::ptrdiff_t IniFile::findSection(const std::string& section) const
{
    const std::string name = trim(section);
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Line::Section && sameName(lines_[i].section, name))
            return static_cast<std::ptrdiff_t>(i);
    return -1;
}

// Searches only from the first matching header to the next header of any name. Keys in a later
// section of the same name are not found, nor are entries above the first header.
std::ptrdiff_t IniFile::findKey(const std::string& section, const std::string& key) const
{
    const std::ptrdiff_t head = findSection(section);
    if (head < 0)
        return -1;
    const std::string name = trim(key);
    for (size_t i = head + 1; i < lines_.size() && lines_[i].kind != Line::Section; ++i)
        if (lines_[i].kind == Line::Entry && sameName(lines_[i].key, name))
            return static_cast<std::ptrdiff_t>(i);
    return -1;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key, const std::string& def) const
{
    const std::ptrdiff_t i = findKey(section, key);
    // The default stands for a missing key only; a key with an empty value gives an empty string.
    return i < 0 ? def : unquote(lines_[i].value);
}

int IniFile::ReadInteger(const std::string& section, const std::string& key, int def) const
{
    const std::ptrdiff_t i = findKey(section, key);
    int value = def;
    if (i < 0 || !parseInteger(unquote(lines_[i].value), value))
        return def;
    return value;
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool IniFile::SectionExists(const std::string& section) const { return findSection(section) >= 0; }

bool IniFile::ValueExists(const std::string& section, const std::string& key) const
{
    return findKey(section, key) >= 0;
}

void IniFile::WriteString(const std::string& section, const std::string& key, const std::string& valueIn)
{
    const std::string k = trim(oneLine(key));
    const std::string value = oneLine(valueIn);
    Line entry;
    entry.kind = Line::Entry;
    entry.key = k;
    // Trimmed as parse would do it, so a read before the file is saved gives the same as one after
    // it is loaded again.
    entry.value = trim(value);
    entry.text = k + "=" + value;

    const std::ptrdiff_t existing = findKey(section, k);
    if (existing >= 0) {
        entry.section = lines_[existing].section;
        // Writing the text already there leaves modified_ alone and causes no rewrite. "Highlight
        // = 1" does differ from "Highlight=1" and is replaced.
        if (lines_[existing].text != entry.text) {
            lines_[existing] = std::move(entry);
            modified_ = true;
        }
        return;
    }
    modified_ = true;
    const std::ptrdiff_t head = findSection(section);
    if (head < 0) {
        // A new section goes at the end, after a blank line when the file has content.
        if (!lines_.empty() && !trim(lines_.back().text).empty())
            lines_.push_back(Line{});
        Line header;
        header.kind = Line::Section;
        header.section = trim(oneLine(section));
        header.text = "[" + header.section + "]";
        entry.section = header.section;
        lines_.push_back(std::move(header));
        lines_.push_back(std::move(entry));
        return;
    }
    // After the section's last entry, so keys stay in the order they were written.
    size_t at = head + 1;
    // Blank lines and comments after the last entry stay below the new one: with [A], x=1, an
    // empty line and [B], it goes in at index 2. In a section without entries it follows the
    // header.
    for (size_t i = head + 1; i < lines_.size() && lines_[i].kind != Line::Section; ++i)
        if (lines_[i].kind == Line::Entry)
            at = i + 1;
    entry.section = lines_[head].section;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, int value)
{
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(const std::string& section, const std::string& key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

bool IniFile::UpdateFile()
{
    if (!modified_)
        return true;
    if (readFailed_) {
        // Writing now would replace a file we could not read with only what we hold.
        error_ = "\"" + fileName_ + "\" was not written because it could not be read";
        return false;
    }
    std::string data;
    for (const Line& line : lines_) {
        data += line.text;
        data += "\r\n";
    }

    // A file the player may not write stays as it is, even where the directory would let us replace it.
    struct stat old {};
    const bool exists = ::stat(fileName_.c_str(), &old) == 0;
    if (exists && ::access(fileName_.c_str(), W_OK) != 0) {
        error_ = "Cannot write \"" + fileName_ + "\": " + std::strerror(errno);
        return false;
    }
    // One temporary name per file: a close interrupted before the rename leaves at most this one
    // behind, and the next write replaces it.
    const std::string tmp = fileName_ + ".tmp";
    const char* name = tmp.c_str();
    ::unlink(name);
    // O_EXCL makes the open fail if the name exists again after the unlink, even as a link, so the
    // data goes only into a file created here. Mode 0600 keeps it private until the final mode is
    // set.
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error_ = "Cannot write \"" + fileName_ + "\": " + std::strerror(errno);
        return false;
    }
    // Takes the error as an argument because close and unlink may change errno before the message
    // is built.
    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(name);
        error_ = "Cannot write \"" + fileName_ + "\": " + std::strerror(err);
        return false;
    };
    size_t done = 0;
    // write may take only part of the data, so the loop goes on from what was done; a signal
    // before any byte was written just means another try.
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        done += static_cast<size_t>(n);
    }
    // The new file keeps the old one's mode; a new file is readable like any other.
    mode_t mode = old.st_mode & 07777;
    if (!exists) {
        // umask can only be read by setting it, so it is put back at once. A mask of 022 gives
        // 0666 & ~022 = 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0)
        return fail(errno);
    // The data must reach the disk before the rename, or a crash could leave the real name on an
    // incomplete file.
    if (::fsync(fd) != 0)
        return fail(errno);
    // Does not use fail, which would close the descriptor a second time.
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(name);
        error_ = "Cannot write \"" + fileName_ + "\": " + std::strerror(err);
        return false;
    }
    if (std::rename(name, fileName_.c_str()) != 0) {
        const int err = errno;
        ::unlink(name);
        error_ = "Cannot write \"" + fileName_ + "\": " + std::strerror(err);
        return false;
    }
    // Cleared only after the rename. After a failure the change stays pending, and the next call
    // or the destructor tries again.
    modified_ = false;
    error_.clear();
    return true;
}

} // namespace plat
