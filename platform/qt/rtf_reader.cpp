// Reader for the rich text our help file is written in, into a QTextDocument.
#include "rtf_reader.h"

#include <QColor>
#include <QFile>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <map>
#include <vector>

namespace plat {

namespace {

// Code page 1252 at 0x80..0x9F; the rest of the upper half is Latin-1. Unassigned places give U+FFFD.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

// Takes an unsigned char because a negative value would miss the table range. 0x93 gives entry 19,
// U+201C; bytes outside 0x80..0x9F are their own code point.
QChar fromCp1252(unsigned char c)
{
    if (c >= 0x80 && c < 0xA0)
        return QChar(kCp1252High[c - 0x80]);
    return QChar(c);
}

// Where the characters of a group go. It is part of State, so nested groups inherit it and the
// closing brace ends it.
enum class Dest { Text, FontTable, ColorTable, Skip };

// What a group saves at its opening brace and gets back at its closing one. The defaults are also
// what \plain returns to: 24 half-points is 12 pt, font -1 matches no table entry, and color 0
// leaves the document's own color.
struct State {
    Dest dest = Dest::Text;
    bool bold = false, italic = false, underline = false;
    int halfPoints = 24;
    int font = -1;
    int color = 0;
    int unicodeSkip = 1;
};

// Held by the parser and not in State, so braces neither save nor restore it; \pard resets it.
struct Paragraph {
    Qt::Alignment align = Qt::AlignLeft;
    int left = 0, first = 0, before = 0, after = 0; // twips
};

double twipsToPixels(int twips) { return twips / 15.0; } // 1440 twips an inch at 96 pixels an inch

// Makes one forward pass over the input, writing each shown character at the cursor with the
// format current at that moment. Character state follows the group stack, while the font and color
// tables are kept for the whole document. An instance is good for one run.
class Parser {
public:
    Parser(const QByteArray& in, QTextDocument& doc) : in_(in), cursor_(&doc) {}

    // On failure the document may already hold part of the text; readRtf clears it.
    bool run(QString& error)
    {
        if (!in_.startsWith("{\\rtf")) {
            error = QStringLiteral("not a rich text file");
            return false;
        }
        while (pos_ < in_.size()) {
            const char c = in_[pos_++];
            if (c == '{') {
                stack_.push_back(state_);
                groupStart_ = true;
                continue;
            }
            if (c == '}') {
                if (stack_.empty()) {
                    error = QStringLiteral("a closing brace without its group at byte %1").arg(pos_);
                    return false;
                }
                // Must come before the state is restored: flushFontName looks at the destination
                // of the group being closed, and an entry without its semicolon, as in {\f0
                // Arial}, is stored only here.
                flushFontName();
                state_ = stack_.back();
                stack_.pop_back();
                groupStart_ = false;
                if (stack_.empty())
                    break; // the end of the document
                continue;
            }
            // Only the first item after an opening brace may name a destination, so the flag is
            // taken and cleared before that item is handled.
            const bool first = groupStart_;
            groupStart_ = false;
            if (c == '\\') {
                if (!controlWord(first, error))
                    return false;
                continue;
            }
            // Raw line breaks only lay out the source; visible ones come from \par, \line or a
            // backslash before the break.
            if (c == '\r' || c == '\n')
                continue;
            if (c == '\0') {
                error = QStringLiteral("a null byte at byte %1").arg(pos_);
                return false;
            }
            text(fromCp1252(static_cast<unsigned char>(c)));
        }
        if (!stack_.empty()) {
            error = QStringLiteral("the file ends inside a group");
            return false;
        }
        // Writers may end the file with line breaks or a null byte; anything else is damage.
        for (qsizetype i = pos_; i < in_.size(); ++i)
            if (!QByteArrayView(" \r\n\t").contains(in_[i]) && in_[i] != '\0') {
                error = QStringLiteral("text after the end of the document at byte %1").arg(i + 1);
                return false;
            }
        // paragraph() formats a block when it ends, and the last block may have no \par after it,
        // so it gets its format here.
        cursor_.setBlockFormat(blockFormat());
        return true;
    }

private:
    // Entered with pos_ just past the backslash. What follows is either one symbol or a word of
    // letters with an optional signed number. Unknown ones are passed over; false is returned only
    // for a missing symbol or broken hex digits.
    bool controlWord(bool firstInGroup, QString& error)
    {
        if (pos_ >= in_.size()) {
            error = QStringLiteral("the file ends after a backslash");
            return false;
        }
        const char c = in_[pos_];
        if (!isLetter(c)) {
            ++pos_;
            switch (c) {
            case '\\':
            case '{':
            case '}': text(QChar(QLatin1Char(c))); return true;
            case '~': text(QChar(0x00A0)); return true;
            case '_': text(QChar(0x2011)); return true;
            case '-': return true; // optional hyphen
            // \* marks a destination that readers may ignore, so the whole group is dropped, along
            // with nested groups that inherit Skip.
            case '*':
                if (firstInGroup)
                    state_.dest = Dest::Skip;
                return true;
            // A backslash before a line break means \par. With \r\n the \r is used up here and
            // run() ignores the \n, so only one paragraph results.
            case '\r':
            case '\n': paragraph(); return true;
            case '\'': {
                int hi, lo;
                if (pos_ + 2 > in_.size() || (hi = hexValue(in_[pos_])) < 0 || (lo = hexValue(in_[pos_ + 1])) < 0) {
                    error = QStringLiteral("a broken \\' escape at byte %1").arg(pos_);
                    return false;
                }
                pos_ += 2;
                if (skipChars_ > 0) {
                    --skipChars_;
                    return true;
                }
                text(fromCp1252(static_cast<unsigned char>(hi * 16 + lo)));
                return true;
            }
            default: return true; // other control symbols carry nothing we show
            }
        }
        QByteArray word;
        while (pos_ < in_.size() && isLetter(in_[pos_]) && word.size() < 32)
            word += in_[pos_++];
        bool hasValue = false;
        bool negative = false;
        long long value = 0;
        if (pos_ < in_.size() && in_[pos_] == '-') {
            negative = true;
            ++pos_;
        }
        int digits = 0;
        while (pos_ < in_.size() && in_[pos_] >= '0' && in_[pos_] <= '9') {
            // Digits past the tenth are consumed but not counted, so the value cannot overflow;
            // the clamp below then makes it fit an int.
            if (digits++ < 10)
                value = value * 10 + (in_[pos_] - '0');
            ++pos_;
            hasValue = true;
        }
        // One space belongs to the control word as its delimiter; a second one is text.
        if (pos_ < in_.size() && in_[pos_] == ' ')
            ++pos_;
        if (negative)
            value = -value;
        const int n = static_cast<int>(std::clamp<long long>(value, -2000000000LL, 2000000000LL));
        apply(word, hasValue, n, firstInGroup);
        return true;
    }

    // Works in order: words that open a destination, then what the current destination
    // understands, then formatting, which is reached only in Text.
    void apply(const QByteArray& w, bool hasValue, int n, bool firstInGroup)
    {
        if (firstInGroup) {
            if (w == "fonttbl") {
                state_.dest = Dest::FontTable;
                return;
            }
            if (w == "colortbl") {
                state_.dest = Dest::ColorTable;
                colorPending_ = QColor(0, 0, 0);
                // An entry that names no component has to stay distinguishable from an explicit
                // black.
                colorSeen_ = false;
                return;
            }
            static const char* skipped[] = {"stylesheet", "info",    "pict",      "header",
                                            "footer",     "headerl", "headerr",   "footerl",
                                            "footerr",    "object",  "listtable", "listoverridetable"};
            for (const char* s : skipped)
                if (w == s) {
                    state_.dest = Dest::Skip;
                    return;
                }
        }
        if (state_.dest == Dest::Skip)
            return;
        if (state_.dest == Dest::ColorTable) {
            const int v = std::clamp(n, 0, 255);
            if (w == "red") {
                colorPending_.setRed(v);
                colorSeen_ = true;
            } else if (w == "green") {
                colorPending_.setGreen(v);
                colorSeen_ = true;
            } else if (w == "blue") {
                colorPending_.setBlue(v);
                colorSeen_ = true;
            }
            return;
        }
        if (state_.dest == Dest::FontTable) {
            if (w == "f" && hasValue) {
                // Stores a preceding name that had no semicolon under its own number before that
                // number is replaced.
                flushFontName();
                fontNumber_ = n;
            }
            return;
        }
        // \b and \b1 switch on, \b0 switches off.
        const bool on = !hasValue || n != 0;
        if (w == "par")
            paragraph();
        else if (w == "line")
            text(QChar::LineSeparator);
        else if (w == "tab")
            text(QLatin1Char('\t'));
        else if (w == "pard")
            para_ = Paragraph{};
        else if (w == "plain") {
            const int skip = state_.unicodeSkip;
            state_ = State{};
            state_.unicodeSkip = skip;
        } else if (w == "b")
            state_.bold = on;
        else if (w == "i")
            state_.italic = on;
        else if (w == "ul")
            state_.underline = on;
        else if (w == "ulnone")
            state_.underline = false;
        else if (w == "fs" && hasValue && n > 0)
            state_.halfPoints = std::min(n, 2000);
        else if (w == "f" && hasValue)
            state_.font = n;
        else if (w == "cf" && hasValue)
            state_.color = n;
        else if (w == "ql")
            para_.align = Qt::AlignLeft;
        else if (w == "qc")
            para_.align = Qt::AlignHCenter;
        else if (w == "qr")
            para_.align = Qt::AlignRight;
        else if (w == "qj")
            para_.align = Qt::AlignJustify;
        else if (w == "li" && hasValue)
            para_.left = n;
        else if (w == "fi" && hasValue)
            para_.first = n;
        else if (w == "sb" && hasValue)
            para_.before = n;
        else if (w == "sa" && hasValue)
            para_.after = n;
        else if (w == "uc" && hasValue)
            state_.unicodeSkip = std::clamp(n, 0, 10);
        else if (w == "u" && hasValue) {
            // Values above 32767 are written as negative 16-bit numbers: -4064 becomes 61472,
            // which is 0xF020.
            const int code = n < 0 ? n + 65536 : n;
            text(QChar(static_cast<char16_t>(code & 0xFFFF)));
            skipChars_ = state_.unicodeSkip;
            return;
        }
        // every other control word is skipped
    }

    void text(QChar ch)
    {
        // Replacement characters are counted off here before the destination is looked at.
        if (skipChars_ > 0) {
            --skipChars_;
            return;
        }
        switch (state_.dest) {
        case Dest::Skip: return;
        case Dest::FontTable:
            if (ch == QLatin1Char(';'))
                flushFontName();
            else
                fontName_ += ch;
            return;
        case Dest::ColorTable:
            if (ch == QLatin1Char(';')) {
                // An entry's index is its order in the table: in {\colortbl;\red255;} the first
                // semicolon stores an invalid color as 0 and the second stores red as 1, which
                // \cf1 selects.
                colors_.push_back(colorSeen_ ? colorPending_ : QColor()); // an empty entry is "auto"
                colorPending_ = QColor(0, 0, 0);
                colorSeen_ = false;
            }
            return;
        case Dest::Text: break;
        }
        cursor_.insertText(QString(ch), charFormat());
    }

    // Called at a semicolon, at the next \f and at each closing brace; outside a font table it
    // does nothing.
    void flushFontName()
    {
        if (state_.dest != Dest::FontTable)
            return;
        const QString name = fontName_.trimmed();
        if (fontNumber_ >= 0 && !name.isEmpty())
            fonts_[fontNumber_] = name;
        fontName_.clear();
        // The number is kept while the name is still blank, so a nested group closing before the
        // name does not lose it.
        if (!name.isEmpty())
            fontNumber_ = -1;
    }

    void paragraph()
    {
        if (state_.dest != Dest::Text)
            return;
        // The settings may have changed after the paragraph's text began, so the finished block is
        // formatted now. The new block starts with the same format, which lasts until changed or
        // reset by \pard.
        cursor_.setBlockFormat(blockFormat());
        cursor_.insertBlock(blockFormat(), charFormat());
    }

    QTextCharFormat charFormat() const
    {
        QTextCharFormat f;
        f.setFontWeight(state_.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(state_.italic);
        f.setFontUnderline(state_.underline);
        f.setFontPointSize(state_.halfPoints / 2.0);
        // A number missing from the table sets no family, which leaves the document's default
        // font.
        if (auto it = fonts_.find(state_.font); it != fonts_.end())
            f.setFontFamilies({it->second});
        // The sign is tested first because a negative number would turn into a huge index. Color
        // 0, a number past the table and an "auto" entry all leave the foreground unset.
        if (state_.color > 0 && static_cast<size_t>(state_.color) < colors_.size() && colors_[state_.color].isValid())
            f.setForeground(colors_[state_.color]);
        return f;
    }

    QTextBlockFormat blockFormat() const
    {
        QTextBlockFormat f;
        f.setAlignment(para_.align);
        f.setLeftMargin(twipsToPixels(para_.left));
        // The indent is relative to the left margin: \li720\fi-360 gives a margin of 48 pixels and
        // an indent of -24, so the first line hangs out to 24.
        f.setTextIndent(twipsToPixels(para_.first));
        f.setTopMargin(twipsToPixels(para_.before));
        f.setBottomMargin(twipsToPixels(para_.after));
        return f;
    }

    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static int hexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // A reference, so the caller's bytes must outlive the parser.
    const QByteArray& in_;
    QTextCursor cursor_;
    qsizetype pos_ = 0;
    std::vector<State> stack_;
    State state_;
    Paragraph para_;
    bool groupStart_ = false;
    int skipChars_ = 0;
    std::map<int, QString> fonts_;
    // -1 while no font entry is open.
    int fontNumber_ = -1;
    QString fontName_;
    std::vector<QColor> colors_;
    QColor colorPending_;
    bool colorSeen_ = false;
};

} // namespace

// The document is cleared before parsing and again on failure, so the caller gets the whole text
// or an empty document. The error pointer may be null and is left untouched on success.
bool readRtf(const QByteArray& rtf, QTextDocument& document, QString* error)
{
    document.clear();
    QString why;
    Parser parser(rtf, document);
    if (!parser.run(why)) {
        document.clear();
        if (error)
            *error = why;
        return false;
    }
    return true;
}

bool loadRtfFile(const QString& path, QTextDocument& document, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        document.clear();
        if (error)
            *error = QStringLiteral("Cannot open file \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    // The limit is 16777216 bytes, and a file of exactly that size passes. Testing before
    // readAll() keeps a larger one out of memory.
    if (file.size() > (16 << 20)) {
        document.clear();
        if (error)
            *error = QStringLiteral("\"%1\" is too large for a help file").arg(path);
        return false;
    }
    QString why;
    // The reason goes to a local string first, so the path can be put before it and a null error
    // pointer still works. readRtf has already emptied the document on failure.
    if (!readRtf(file.readAll(), document, &why)) {
        if (error)
            *error = QStringLiteral("\"%1\": %2").arg(path, why);
        return false;
    }
    return true;
}

} // namespace plat
