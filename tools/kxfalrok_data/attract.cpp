// The attract list and its still boards.
#include "attract.h"

#include "board_level.h"
#include "names.h"
#include "palette.h"
#include "pcx_writer.h"
#include "texts.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kxdata {
namespace {

constexpr int kWidth = 512, kHeight = 384; // the size of the game board's background
constexpr int kStillTicks = 500;           // five seconds each
// The part of the picture a 320 x 200 view shows while a still board stands (the camera at the level
// start): about x 93..434 and y 52..309; what matters is drawn around its centre.
constexpr int kCentreX = 263, kCentreY = 180;

std::string still_name(int k, const char* extension) { return "LEVEL\\STILL" + std::to_string(k) + extension; }

struct Canvas {
    IndexedImage image{kWidth, kHeight, std::vector<std::uint8_t>(kWidth* kHeight)};
    void put(int x, int y, int colour)
    {
        if (x >= 0 && y >= 0 && x < kWidth && y < kHeight)
            image.pixels[static_cast<std::size_t>(y * kWidth + x)] = static_cast<std::uint8_t>(colour);
    }
    // A block of the piece ramp with a light top-left edge and a dark bottom-right one.
    void block(int x0, int y0, int size, int piece)
    {
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                int step = PAL_RAMP_FULL - 2;
                if (x == 0 || y == 0)
                    step = 14;
                else if (x == size - 1 || y == size - 1)
                    step = 3;
                else if (x + y < size / 2)
                    step = PAL_RAMP_FULL;
                put(x0 + x, y0 + y, pal_piece(piece % PAL_PIECE_COUNT, step));
            }
    }
};

// The deep sky all three share: the nebula ramp, darker toward the top, with a few fixed stars.
void sky(Canvas& c, int seed)
{
    std::uint32_t state = 0x9E3779B9u * static_cast<std::uint32_t>(seed + 1);
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const double s = 0.1 + 0.35 * y / kHeight + 0.06 * std::sin((x + seed * 40) / 37.0) * std::cos(y / 23.0);
            c.put(x, y, PAL_NEBULA + std::clamp(static_cast<int>(s * (PAL_RAMP - 1)), 0, PAL_RAMP - 1));
        }
    for (int i = 0; i < 180; ++i)
        c.put(static_cast<int>(next() % kWidth), static_cast<int>(next() % kHeight),
              PAL_GLOW + static_cast<int>(next() % 3));
}

// A board ten blocks wide holding a game in progress, between grey walls.
void board(Canvas& c, int seed)
{
    const int size = 16, left = kCentreX - 6 * size, top = kCentreY - 15 * size / 2;
    for (int r = 0; r < 15; ++r)
        for (int col = 0; col < 12; ++col) {
            const int x = left + col * size, y = top + r * size;
            if (col == 0 || col == 11 || r == 14) {
                for (int dy = 0; dy < size; ++dy)
                    for (int dx = 0; dx < size; ++dx)
                        c.put(x + dx, y + dy, PAL_STEEL + ((dx + dy) % 7 == 0 ? 12 : 6));
                continue;
            }
            const int height = 3 + (col * 7 + seed * 3) % 6; // the stack's height in this column
            if (14 - r <= height && (r * 5 + col * 3 + seed) % 11 != 0)
                c.block(x, y, size, (r + col * 2 + seed) % PAL_PIECE_COUNT);
        }
    // The piece in play, above the stack.
    const int piece_col = 3 + seed % 5;
    for (int k = 0; k < 4; ++k)
        c.block(left + (piece_col + (k < 3 ? k : 1)) * size, top + (2 + (k < 3 ? 0 : 1)) * size, size, seed + 2);
}

// The game's name in large blocks of the 5x7 font.
void title(Canvas& c, int seed)
{
    const std::string text = "KXFALROK";
    const int size = 6, advance = 6 * size, left = kCentreX - (static_cast<int>(text.size()) * advance - size) / 2;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::uint8_t* rows = glyph_pattern(static_cast<unsigned char>(text[i]));
        for (int r = 0; r < 7; ++r)
            for (int col = 0; col < 5; ++col)
                if (rows[r] & (0x10 >> col))
                    c.block(left + static_cast<int>(i) * advance + col * size, kCentreY - 7 * size / 2 + r * size, size,
                            static_cast<int>(i) + seed);
    }
}

Bytes still_picture(int k)
{
    Canvas c;
    sky(c, k);
    if (k == 2)
        title(c, k);
    else
        board(c, k);
    return encode_pcx(c.image, game_palette());
}

const DataFile& board_file(const std::vector<DataFile>& files, const char* name)
{
    for (const DataFile& f : files)
        if (f.name == name)
            return f;
    throw std::runtime_error(std::string("the game board has no ") + name);
}

} // namespace

std::string attract_list()
{
    std::string t = "; Kxfalrok 3D attract list, played in this order and again from the top.\n";
    t += "; '#' a demonstration file, '$' ticks (three digits), a blank and a board level whose background\n";
    t += "; shows for that long, '@' an FLI/FLC animation.\n";
    auto still = [](int k) {
        std::string name = still_name(k, ".DEF");
        std::transform(name.begin(), name.end(), name.begin(),
                       [](char ch) { return static_cast<char>(std::tolower(ch)); });
        return std::string("$").append(std::to_string(kStillTicks)).append(" ").append(name).append("\n");
    };
    // The title first, then each recorded game followed by a still board, the board animation halfway.
    t += std::string("@") + kAttractAnimations[0] + "\n";
    for (int k = 0; k < static_cast<int>(kDemoFiles.size()); ++k) {
        t += std::string("#") + kDemoFiles[static_cast<std::size_t>(k)] + "\n";
        if (k == 1)
            t += std::string("@") + kAttractAnimations[1] + "\n";
        if (k < kStillBoards)
            t += still(k + 1);
    }
    return crlf_lines(t);
}

std::vector<DataFile> still_board_files()
{
    const std::vector<DataFile> game_board = board_level_files();
    const Bytes def = board_file(game_board, kBoardDef).make();
    const auto map_maker = board_file(game_board, kBoardMap).make;
    const std::string def_text(def.begin(), def.end());
    const std::size_t at = def_text.find("\r\n@j ");
    if (at == std::string::npos)
        throw std::runtime_error("the game board's definition has no background line");
    const std::size_t end = def_text.find("\r\n", at + 2);

    std::vector<DataFile> out;
    for (int k = 1; k <= kStillBoards; ++k) {
        std::string picture = still_name(k, ".PCX");
        std::string own = def_text.substr(0, at) + "\r\n@j " + picture + ", 150, 150" + def_text.substr(end);
        out.push_back({still_name(k, ".DEF"), Placement::Packed, [own] { return Bytes(own.begin(), own.end()); }});
        out.push_back({still_name(k, ".MAP"), Placement::Packed, map_maker});
        out.push_back({picture, Placement::Packed, [k] { return still_picture(k); }});
    }
    return out;
}

} // namespace kxdata
