// Layout files (".lay"): reading with checks, and writing.
#include "layout_file.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace tilmorra {

namespace {

// Larger files are no layout files; reading stops there rather than filling memory.
constexpr std::streamsize kMaxLayoutFileSize = 1 << 20;

// The next line of text from pos; moves pos past its end (CR LF, LF or CR). False at the end.
bool NextLine(std::string_view text, std::size_t& pos, std::string_view& line)
{
    // A line break at the very end of the text does not produce one more empty line.
    if (pos >= text.size())
        return false;
    std::size_t end = pos;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n')
        ++end;
    // A view into the text, not a copy, so it is valid only as long as the caller's text.
    line = text.substr(pos, end - pos);
    if (end < text.size()) {
        // CR LF counts as one break: in "ab\r\ncd" the first line is "ab" and pos becomes 4, the
        // index of 'c'.
        const bool cr = text[end++] == '\r';
        if (cr && end < text.size() && text[end] == '\n')
            ++end;
    }
    pos = end;
    return true;
}

// Sets only the message; Ok keeps its default, and ParseLayoutFile sets it to true after the last
// check.
LayoutReadResult Refuse(std::string message)
{
    LayoutReadResult r;
    r.Message = std::move(message);
    return r;
}

} // namespace

// Builds three lines, each ended by CR LF: the header, the name and all cells in a single run.
// ParseLayoutFile expects them in this order.
std::string FormatLayoutFile(const LayoutFile& layout)
{
    std::string text;
    text.reserve(kLayoutFileCells + layout.Name.size() + 20);
    text += kLayoutHeader;
    text += "\r\n";
    // A line break inside the name would split the file's lines.
    for (char c : layout.Name)
        text += c == '\r' || c == '\n' ? ' ' : c;
    text += "\r\n";
    // Level by level, in index order, which is the order the parser's division and remainder undo.
    for (const auto& level : layout.Cells)
        for (std::uint8_t cell : level)
            text += static_cast<char>('0' + (cell == 1 ? 1 : 0));
    text += "\r\n";
    return text;
}

LayoutReadResult ParseLayoutFile(std::string_view text, const std::string& fileName)
{
    const std::string quoted = "\"" + fileName + "\"";
    std::size_t pos = 0;
    std::string_view header, name, cells;
    if (!NextLine(text, pos, header) || header != kLayoutHeader)
        return Refuse("The file " + quoted + " is not a layout file.");
    // The length and the characters are checked before the copy below, which indexes exactly
    // kLayoutFileCells characters and subtracts '0' from each.
    if (!NextLine(text, pos, name) || !NextLine(text, pos, cells) ||
        cells.size() != static_cast<std::size_t>(kLayoutFileCells) ||
        cells.find_first_not_of("01") != std::string_view::npos)
        return Refuse("The layout file " + quoted + " is damaged: it must hold 3400 cells, each 0 or 1.");
    LayoutReadResult r;
    r.Layout.Name = std::string(name);
    // The quotient picks the level and the remainder the cell within it.
    for (int i = 0; i < kLayoutFileCells; ++i)
        r.Layout.Cells[i / kLayoutCellsPerLevel][i % kLayoutCellsPerLevel] = static_cast<std::uint8_t>(cells[i] - '0');
    // Well-formed cells can still hold the wrong number of tiles, and a game needs exactly
    // kTileCount.
    const int slots = CountSlots(r.Layout.Cells);
    if (slots != kTileCount)
        return Refuse("The layout file " + quoted + " holds " + std::to_string(slots) +
                      " tiles; a layout needs exactly 144.");
    r.Ok = true;
    return r;
}

LayoutReadResult ReadLayoutFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string text;
    if (in) {
        // One byte more than the limit, so that a file that is too large can be told from one that
        // fits exactly.
        text.resize(static_cast<std::size_t>(kMaxLayoutFileSize) + 1);
        in.read(text.data(), kMaxLayoutFileSize + 1);
        // Cuts the buffer to the bytes really read, as the rest holds only zero characters.
        text.resize(static_cast<std::size_t>(in.gcount()));
    }
    // A file shorter than the buffer sets the fail bit together with the end-of-file bit, which is
    // the normal case. Failure without end of file means that opening or reading went wrong.
    if (!in && !in.eof())
        return Refuse("The layout file \"" + path + "\" could not be read.");
    if (text.size() > static_cast<std::size_t>(kMaxLayoutFileSize))
        return Refuse("The file \"" + path + "\" is not a layout file.");
    return ParseLayoutFile(text, path);
}

bool WriteLayoutFile(const std::string& path, const LayoutFile& layout)
{
    // Binary mode keeps the CR LF pairs as they are on every platform, and trunc discards any
    // earlier content.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    const std::string text = FormatLayoutFile(layout);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes the buffered text, so a full disk may only show here; the state is therefore
    // tested afterwards.
    out.close();
    return !out.fail();
}

} // namespace tilmorra
