// Load_Level: the .def file's two passes, the world grid, the .map, the objects; and Free_Level.
#include "b3d_level.h"

#include "b3d_anim.h"
#include "b3d_error.h"
#include "b3d_image.h"
#include "b3d_model.h"
#include "b3d_object.h"
#include "kx_io.h"
#include "kx_mem.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// NAME_LIMIT leaves one byte of a B3D_NAME_SIZE field for the terminator. LINE_BUFFER must exceed
// READ_LINE_MAX by at least one byte, because generate_super_line copies up to that many
// characters plus the terminator into the line buffer.
enum : int {
    LINE_BUFFER = 11000,
    NAME_LIMIT = B3D_NAME_SIZE - 1,
    TOKEN_LIMIT = 99,
    // Cell coordinates are stored as 16-bit signed values in Moving_Cell, so a side may not go
    // past 32767; the product of both sides is held to 1 << 22 = 4194304 cells as well.
    WORLD_MAX_SIDE = 32767,
    WORLD_MAX_CELLS = 1 << 22,
};

// Thrown once a fatal error has been reported: the load stops and gives back what it took.
struct Load_Abort {};
// The .def file could be opened once but not again: returned as a missing file, unreported.
struct Def_Reopen_Failed {};

// For failures where the called function has done its own reporting; going through fail() would
// add a second message.
[[noreturn]] void fail_reported() { throw Load_Abort{}; }

// Reports and unwinds to Load_Level, so nothing after a call to it runs. A raw block held only by
// a local pointer must be freed before calling, since the throw releases no such memory; picture()
// does this with its image pixels.
[[noreturn]] __attribute__((format(printf, 1, 2))) void fail(const char* format, ...)
{
    // A longer message is cut to 599 characters by vsnprintf rather than overrunning the array.
    char text[600];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The finished text goes through "%s" because it may contain names from the level file, and a
    // '%' in one of them would otherwise be read as a format directive.
    Fatal_Error("%s", text);
    throw Load_Abort{};
}

// Allocates one of the level's global tables or ends the load. The block is not cleared here: the
// caller does that, or the entries are initialised one by one as they are added. Free_Level gives
// the tables back.
void* alloc_table(std::size_t size, const char* name, const char* message)
{
    void* p = Alloc_Named(size, name);
    if (!p)
        fail("%s", message);
    return p;
}

// Set before the first table is allocated, so Free_Level also works on a level that failed halfway
// through.
int g_level_loaded = 0;
// Set by make_tile_buffer; without it Free_Level drops the Tile_Buffer pointer but does not free
// the block.
int g_owns_tile_buffer = 0;

// Decimal number as the usual library reading gives it, held inside 32 bits.
std::int32_t number_of(const char* text)
{
    // Blanks alone are skipped, not tabs. Reading stops at the first character that is not a
    // digit, so "12abc" gives 12 and an empty string gives 0.
    while (*text == ' ')
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    std::int64_t v = 0;
    // Capping at 2147483648 after each digit keeps the next multiplication far inside 64 bits,
    // however many digits follow. The cap is one above INT32_MAX so that -2147483648 can still be
    // reached; the same digits without a sign are clamped to 2147483647.
    while (*text >= '0' && *text <= '9')
        v = std::min<std::int64_t>(v * 10 + (*text++ - '0'), 2147483648LL);
    if (negative)
        v = -v;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// One line of the .def file being applied: the parsing cursor and where it came from.
struct Def_Line {
    // Borrowed from the caller of Load_Level and used in messages.
    const char* def_name;
    int number; // line number in the file, for the messages
    const char* p;

    bool at_end() const { return *p == '\0'; }
    // Advances over blanks and the separators; false when the line ends there.
    bool skip(const char* separators)
    {
        // The test for a non-zero character must come before strchr, which would find the
        // terminating zero in the separator string and walk past the end of the line. With an
        // empty separator string this skips blanks alone.
        while (*p == ' ' || (*p && std::strchr(separators, *p)))
            ++p;
        return *p != '\0';
    }
    // The run up to a blank, the end or a terminator; a name longer than its storage is refused.
    std::string token(const char* terminators, int limit)
    {
        // The cursor is left on the terminator, not past it, so the caller has to skip it before
        // the next token. A cursor already on a terminator yields an empty string.
        const char* start = p;
        while (*p && *p != ' ' && !std::strchr(terminators, *p))
            ++p;
        const std::size_t length = static_cast<std::size_t>(p - start);
        // Refused instead of shortened: two long names cut to the same length could become the
        // same name, and callers copy names into fixed fields without a further check.
        if (length > static_cast<std::size_t>(limit))
            fail("%s '%.40s...' is longer than %i characters (file %s, line %i)",
                 limit == NAME_LIMIT ? "The name" : "The value", start, limit, def_name, number);
        return std::string(start, length);
    }
    std::string name(const char* terminators)
    {
        std::string n = token(terminators, NAME_LIMIT);
        // Converted in place through data(), so definitions and references that differ only in
        // case end up as the same name.
        Upper_Case(n.data());
        return n;
    }
    // A token without leading digits counts as 0; nothing here reports it.
    std::int32_t value(const char* terminators) { return number_of(token(terminators, TOKEN_LIMIT).c_str()); }
};

// The state of one Load_Level run.
struct Level_Reader {
    const char* def_name;
    kx_file* file = nullptr;
    // Allocated and freed by Load_Level. It holds the line being applied, whether read from the
    // file or written by generate_super_line.
    char* buffer = nullptr;
    // Counts lines read in the second pass. Generated lines leave it alone, so an error in one of
    // them points at the ']' line it came from.
    int line_number = 0;
    std::int32_t floor_lines = 0, wall_lines = 0; // '#' and '$' lines of the first pass
    // Raised when '@d', '@e' and '@f' have been accepted. Once all three are up, load() calls
    // make_tile_buffer before taking the next line.
    bool read_d = false, read_e = false, read_f = false;
    // Size in bytes of the floor part at the start of Tile_Buffer, and therefore the offset where
    // the wall part begins.
    std::int32_t floor_area = 0;
    // A ']' line's generator: lines still to make, the next picture number, and its names.
    std::int32_t super_left = 0, super_number = 0;
    bool super_ping_pong = false;
    std::string super_name, super_file, super_delay;

    void apply(const char* text);
    void world_parameter(const char* text);
    void background(Def_Line& line);
    void picture(Def_Line& line, char kind);
    void animation(Def_Line& line, char kind);
    void super_animation(Def_Line& line);
    void generate_super_line();
    void tile(Def_Line& line);
    void sprite(Def_Line& line);
    void moving_cell(Def_Line& line);
    void animated_object(Def_Line& line);
    void make_tile_buffer();
};

// Lays out Tile_Buffer as a picture 256 bytes wide: rows of floor slots first, rows of wall slots
// below them. It needs the line counts of the first pass and the three texture sizes, and must run
// before the first picture line is applied.
void Level_Reader::make_tile_buffer()
{
    const Engine_Params_Block& p = Engine_Params;
    // No more than 999 bitmaps can exist, whatever the first pass counted.
    const std::int32_t n_f = std::min(floor_lines, B3D_BITMAPS - 1);
    const std::int32_t n_w = std::min(wall_lines, B3D_BITMAPS - 1);
    // Slots per row are 256 / size, and the slot count is rounded up to whole rows. Five floors of
    // size 64 fit four to a row: (5 - 1) / 4 + 1 = 2 rows, each 64 * 256 bytes, so 32768 bytes in
    // total.
    floor_area = ((n_f - 1) / (256 / p.floor_texture_size) + 1) * p.floor_texture_size * 256;
    const std::int32_t wall_area = ((n_w - 1) / (256 / p.wall_texture_width) + 1) * p.wall_texture_height * 256;
    Tile_Buffer_Size = floor_area + wall_area;
    // The size can come out as 0, for instance with no textures and slots 256 wide, where (0 - 1)
    // / 1 + 1 is 0 rows. Asking for at least one byte keeps a null result meaning failure.
    Tile_Buffer = static_cast<std::uint8_t*>(
        Alloc_Named(static_cast<std::size_t>(std::max(Tile_Buffer_Size, 1)), "tile buffer in load level"));
    if (!Tile_Buffer)
        fail("Sorry, Not enough memory for tiles");
    g_owns_tile_buffer = 1;
}

// Handles '@' lines whose argument is a number directly after the key letter: "@a40" sets the
// world width to 40. Keys not listed in the switch are ignored.
void Level_Reader::world_parameter(const char* text)
{
    Engine_Params_Block& p = Engine_Params;
    const char key = text[1];
    const std::int32_t v = number_of(text + 2);
    // The offsets of pictures already copied depend on these three sizes, so changing one after
    // the buffer exists would misplace them.
    if ((key == 'd' || key == 'e' || key == 'f') && Tile_Buffer)
        fail("'@%c' comes after the texture buffer was laid out by '@d', '@e' and '@f' (file %s, line %i)", key,
             def_name, line_number);
    auto texture_side = [&](const char* what) {
        // A side that divides 256 gives whole slots across a row, so no slot wraps into the next
        // row. The v < 1 test comes first and keeps the remainder from dividing by zero.
        if (v < 1 || v > 256 || 256 % v != 0)
            fail("%s %i must divide 256 (1, 2, 4, ... 256) (file %s, line %i)", what, v, def_name, line_number);
    };
    switch (key) {
    // Width and height are stored unchecked here; load() checks them together after the second
    // pass, when both have their final values.
    case 'a': p.world_width = v; break;
    case 'b': p.world_height = v; break;
    case 'c':
        if (v < 1 || v > 32767)
            fail("Cell size %i must lie in 1..32767 (file %s, line %i)", v, def_name, line_number);
        p.cell_size = v;
        break;
    case 'd':
        texture_side("Floor texture size");
        p.floor_texture_size = v;
        read_d = true;
        break;
    case 'e':
        texture_side("Wall texture width");
        p.wall_texture_width = v;
        read_e = true;
        break;
    case 'f':
        // Unlike the width, the height need not divide 256: slot rows are stacked downwards and
        // their number is not limited to 256 lines.
        if (v < 1 || v > 256)
            fail("Wall texture height %i must lie in 1..256 (file %s, line %i)", v, def_name, line_number);
        p.wall_texture_height = v;
        read_f = true;
        break;
    case 'g': p.def_g = v; break;
    case 'h': p.def_h = v; break;
    case 'i': p.perspective_distance = v; break;
    default: break;
    }
}

// Takes a picture file and two scales, separated by commas. A missing scale ends the load, while a
// scale below 100 is reported and kept.
void Level_Reader::background(Def_Line& line)
{
    Engine_Params_Block& p = Engine_Params;
    line.skip("");
    const std::string name = line.token(",", TOKEN_LIMIT);
    if (!Load_Background(name.c_str()))
        fail_reported();
    if (!line.skip(","))
        fail("Parameter missing in Background (hor)");
    p.background_scale_x = line.value(",");
    if (p.background_scale_x < 100)
        Fatal_Error("*Scale for background should be at least 100 -> %i", p.background_scale_x);
    if (!line.skip(","))
        fail("Parameter missing in Background (ver)\n");
    p.background_scale_y = line.value("");
    if (p.background_scale_y < 100)
        Fatal_Error("Scale for background should be at least 100 -> %i", p.background_scale_y);
}

// Handles NAME=FILE for floors ('#'), walls ('$') and sprite pictures ('^'). Floors and walls are
// copied into a slot of the shared Tile_Buffer; a sprite picture gets a pixel block of its own. In
// both cases the count is raised last, so a failed line leaves no half-filled entry counted.
void Level_Reader::picture(Def_Line& line, char kind)
{
    const Engine_Params_Block& p = Engine_Params;
    // Reached when a picture line comes before '@d', '@e' and '@f' have all been read. The test
    // applies to sprite pictures too, although they do not use the buffer.
    if (!Tile_Buffer)
        fail("ERROR FATAL!!!");
    line.skip("");
    std::string name = line.name("=");
    line.skip("=");
    std::string file = line.token("", TOKEN_LIMIT);
    std::uint8_t blend = 0, bottom_align = 0;
    // Options may trail the file name: '%' with a number sets the blend and '#' sets the bottom
    // alignment. "WALL.PCX%12#" gives blend 12, alignment 1 and the file WALL.PCX, because
    // number_of stops at the '#'. The name is cut at the first mark once the options are read.
    const std::size_t mark = file.find_first_of("%#");
    if (mark != std::string::npos) {
        for (std::size_t i = mark; i < file.size(); ++i) {
            if (file[i] == '%')
                blend = static_cast<std::uint8_t>(number_of(file.c_str() + i + 1));
            else if (file[i] == '#')
                bottom_align = 1;
        }
        file.resize(mark);
    }
    if (kind != '^') {
        // The lookups answer -10 for an unknown name. Other negative results stand for a name that
        // is accepted but has no entry in the table, which is why this compares with -10 and not
        // with zero.
        if (Find_Bitmap(name.data()) != -10)
            fail("Bitmap name already exist : %s", name.c_str());
        if (bitmap_count >= B3D_BITMAPS - 1)
            fail("Too many bitmaps");
        const bool floor = kind == '#';
        const std::int32_t side = floor ? p.floor_texture_size : p.wall_texture_width;
        const std::int32_t height = floor ? p.floor_texture_size : p.wall_texture_height;
        // Floors take the first table entries, so their slot equals the bitmap count. Walls start
        // again at slot 0: after five floors, the first wall has count 5 and slot 5 - 5 = 0.
        const std::int32_t slot = floor ? bitmap_count : bitmap_count - floor_lines;
        const std::int32_t slots = floor ? floor_lines : wall_lines;
        // Slots follow the bitmap count: a '$' before the '#' lines or a '>' before either moves them.
        if (slot < 0 || slot >= std::min(slots, B3D_BITMAPS - 1))
            fail("Texture %s falls in slot %i of the %s area's %i: every '#' line must come before every '$' "
                 "line, and both before the '>' lines (file %s, line %i)",
                 name.c_str(), slot, floor ? "floor" : "wall", slots, def_name, line_number);
        // Turns a slot into a byte offset: whole slot rows times their height times 256, plus the
        // column. With side and height 64, floor slot 5 starts at pixel 320, so it lies in row 1,
        // column 64: 1 * 64 * 256 + 64 = 16448. Walls are moved down by floor_area.
        const std::int32_t offset =
            (floor ? 0 : floor_area) + ((slot * side) / 256) * height * 256 + (slot * side) % 256;
        Pcx_Image image;
        if (!Load_Pcx_File(file.c_str(), 236, 10, 10, &image))
            fail_reported();
        Bitmap_Entry& e = bitmap_index[bitmap_count];
        std::memset(&e, 0, sizeof e);
        std::memcpy(e.name, name.c_str(), name.size() + 1);
        e.tile_offset = offset;
        e.blend = blend;
        e.bottom_align = bottom_align;
        // The picture is cropped to its slot here, and the transparency flag reflects the part
        // that was copied.
        e.transparent =
            Copy_To_Tile_Buffer(image.rows, image.row_length, image.pixels, Tile_Buffer, offset, side, height);
        // The buffer now has its own copy, so the decoded image can go.
        Safe_Free(image.pixels);
        ++bitmap_count;
        return;
    }
    if (Find_Sprite_Bitmap(name.data()) != -10)
        fail("Sprite Bitmap name already exist : %s", name.c_str());
    if (sprite_bitmap_count >= B3D_SPRITE_BITMAPS - 1)
        fail("Too many Sprite Bitmaps!");
    Pcx_Image image;
    if (!Load_Pcx_File(file.c_str(), 236, 10, 10, &image))
        fail_reported();
    // Height and width are stored as 16-bit values below. The image is freed before fail(),
    // because the throw skips the normal release.
    if (image.rows > 32767 || image.row_length > 32767) {
        Safe_Free(image.pixels);
        fail("The picture %s of sprite bitmap %s is larger than 32767 pixels (file %s, line %i)", file.c_str(),
             name.c_str(), def_name, line_number);
    }
    const std::size_t bytes = static_cast<std::size_t>(image.rows) * static_cast<std::size_t>(image.row_length);
    auto* pixels = static_cast<std::uint8_t*>(Alloc_Named(bytes, "1 sprite bitmap index DATA in load level"));
    if (!pixels) {
        Safe_Free(image.pixels);
        fail("Not enough memory for Sprite Bitmap%s", name.c_str());
    }
    // The entry keeps this tightly packed copy, rows times row_length bytes, and the decoded image
    // is released.
    std::memcpy(pixels, image.pixels, bytes);
    Safe_Free(image.pixels);
    Sprite_Bitmap_Entry& e = sprite_bitmap_index[sprite_bitmap_count];
    std::memset(&e, 0, sizeof e);
    std::memcpy(e.name, name.c_str(), name.size() + 1);
    e.blend = blend;
    e.height = static_cast<std::int16_t>(image.rows);
    e.width = static_cast<std::int16_t>(image.row_length);
    e.pixels = pixels;
    // -1 marks a still picture; animation() stores an index into the animation table here instead.
    e.animation = -1;
    // Tells Free_Level to free the pixels through this entry. Animated entries that share the
    // block carry 0.
    e.owns_pixels = 1;
    ++sprite_bitmap_count;
}

// Handles NAME=frame,delay,frame,delay,... for textures ('>') and sprite pictures ('<'), with an
// optional '*' before the name for ping-pong. Besides the animation record it appends a normal
// table entry under the animation's name, so tiles and sprites can refer to it as they would to a
// still picture.
void Level_Reader::animation(Def_Line& line, char kind)
{
    const bool textures = kind == '>';
    if (animated_bitmap_count >= B3D_ANIMATED_BITMAPS - 1)
        fail("Too many animated Bitmaps!");
    // The appended entry needs room in the picture table as well, not just in the animation table.
    if (textures ? bitmap_count >= B3D_BITMAPS - 1 : sprite_bitmap_count >= B3D_SPRITE_BITMAPS - 1)
        fail(textures ? "Too many bitmaps" : "Too many Sprite Bitmaps!");
    Animated_Bitmap& a = animated_bitmap_index[animated_bitmap_count];
    std::memset(&a, 0, sizeof a);
    a.kind = textures ? 0 : 1;
    line.skip("");
    if (*line.p == '*') {
        a.ping_pong = 1;
        ++line.p;
    }
    std::string name = line.name("=");
    if (textures) {
        if (Find_Bitmap(name.data()) != -10)
            fail("Bitmap name already exist : %s", name.c_str());
    } else if (Find_Sprite_Bitmap(name.data()) != -10) {
        Fatal_Error("Sprite Bitmap name already exist : %s", name.c_str());
    }
    line.skip("=");
    int frames = 0;
    bool reported_limit = false;
    // Copy of the first frame's entry, from which the animation's own table entry is made once all
    // frames are read.
    Bitmap_Entry first_texture{};
    Sprite_Bitmap_Entry first_picture{};
    for (;;) {
        if (!line.skip(",")) {
            if (frames == 0)
                fail("An animated bitmap should have at least 1 frame! -> %s", name.c_str());
            break;
        }
        // Surplus frames are reported once and not stored, yet they are still parsed and looked
        // up, so an unknown name or a missing delay among them ends the load.
        if (frames >= B3D_ANIM_FRAMES && !reported_limit) {
            Fatal_Error("You cant have more than %i frames in animated bitmap : %s", B3D_ANIM_FRAMES, name.c_str());
            reported_limit = true;
        }
        std::string frame = line.name(",");
        const std::int32_t index = textures ? Find_Bitmap(frame.data()) : Find_Sprite_Bitmap(frame.data());
        if (index == -10)
            fail(textures ? "Bitmap doesn't exist %s" : "Sprite Bitmap doesn't exist %s", frame.c_str());
        // A name accepted without an entry has a negative index, which cannot be used to read the
        // table below.
        if (index < 0)
            fail("A frame of animated bitmap %s cannot be NULL (file %s, line %i)", name.c_str(), def_name,
                 line_number);
        if (frames == 0) {
            if (textures)
                first_texture = bitmap_index[index];
            else
                first_picture = sprite_bitmap_index[index];
        }
        if (!line.skip(","))
            fail("Delay Parameter missing in animated bitmap %s", name.c_str());
        const std::int32_t delay = line.value(",");
        if (frames < B3D_ANIM_FRAMES) {
            a.frames[frames] = static_cast<std::int16_t>(index);
            a.delays[frames] = static_cast<std::int16_t>(delay);
        }
        ++frames;
    }
    const int stored = std::min(frames, static_cast<int>(B3D_ANIM_FRAMES));
    // Running back from its only frame would step to a frame that does not exist.
    if (a.ping_pong && stored < 2)
        fail("A ping-pong animated bitmap needs at least 2 frames -> %s (file %s, line %i)", name.c_str(), def_name,
             line_number);
    a.time_left = a.delays[0];
    if (textures) {
        // Index of the entry about to be appended, so it must be taken before the count goes up.
        a.shown_entry = static_cast<std::int16_t>(bitmap_count);
        Bitmap_Entry& e = bitmap_index[bitmap_count];
        // Takes over the first frame's buffer offset and flags, then replaces the name. The name
        // field is cleared first so that nothing of the frame's name remains behind a shorter one.
        e = first_texture;
        std::memset(e.name, 0, sizeof e.name);
        std::memcpy(e.name, name.c_str(), name.size() + 1);
        ++bitmap_count;
    } else {
        a.shown_entry = static_cast<std::int16_t>(sprite_bitmap_count);
        Sprite_Bitmap_Entry& e = sprite_bitmap_index[sprite_bitmap_count];
        e = first_picture;
        std::memset(e.name, 0, sizeof e.name);
        std::memcpy(e.name, name.c_str(), name.size() + 1);
        // The pixels still belong to the first frame's entry; leaving the copied 1 here would make
        // Free_Level free the same block twice.
        e.owns_pixels = 0;
        // Links the sprite picture back to its animation, using the index this record gets when
        // the count is raised below.
        e.animation = static_cast<std::int16_t>(animated_bitmap_count);
        ++sprite_bitmap_count;
    }
    a.frame = 0;
    a.frame_count = static_cast<std::uint8_t>(stored);
    a.backwards = 0;
    a.active = 1;
    // Starts with -1 for both loops and owner, the same values Reset_Level_State puts back.
    a.loops_left = -1;
    a.owner = -1;
    ++animated_bitmap_count;
}

// Reads NAME=FILE,count,delay and stores it for load(), which then asks generate_super_line for
// one line at a time before reading the file again. The values are copied into strings because the
// generated lines overwrite the buffer this line sits in.
void Level_Reader::super_animation(Def_Line& line)
{
    line.skip("");
    const bool ping_pong = *line.p == '*';
    if (ping_pong)
        ++line.p;
    std::string name1 = line.token("=", NAME_LIMIT);
    auto missing = [&] { fail("Parameters missing in super animated bitmap %s", name1.c_str()); };
    if (!line.skip("="))
        missing();
    std::string name2 = line.token(",", TOKEN_LIMIT);
    if (!line.skip(","))
        missing();
    const std::int32_t count = line.value(",");
    if (!line.skip(","))
        missing();
    std::string delay = line.token(",", TOKEN_LIMIT);
    super_ping_pong = ping_pong;
    super_name = name1;
    super_file = name2;
    super_delay = delay;
    super_number = 0;
    // One '^' line per picture plus the closing '<' line: a count of 3 gives 4 lines. A negative
    // count generates nothing; a count of 0 generates an animation without frames, which
    // animation() refuses.
    super_left = count < 0 ? 0 : count + 1;
}

// Writes the next generated line into the buffer, where load() applies it like one from the file.
// With name FIRE, file F, count 3 and delay 5 the lines are ^FIRE00=F00.PCX, ^FIRE01=F01.PCX,
// ^FIRE02=F02.PCX and then <FIRE=FIRE00,5,FIRE01,5,FIRE02,5.
void Level_Reader::generate_super_line()
{
    auto kk = [](std::int32_t n) {
        return std::string{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
    };
    std::string text;
    // The pictures come first because the last line names them as frames, and animation() looks
    // the names up at once.
    if (super_left > 1) {
        text = "^" + super_name + kk(super_number) + "=" + super_file + kk(super_number) + ".PCX";
        ++super_number;
    } else {
        text = std::string("<") + (super_ping_pong ? "*" : "") + super_name + "=";
        for (std::int32_t k = 0; k < super_number; ++k) {
            if (k)
                text += ",";
            text += super_name + kk(k) + "," + super_delay;
            // Once too long, the line will be refused below, so a huge count need not build the
            // rest of it.
            if (text.size() > READ_LINE_MAX)
                break;
        }
    }
    --super_left;
    if (text.size() > READ_LINE_MAX)
        fail("The super animated bitmap %s makes a line longer than %i characters (file %s, line %i)",
             super_name.c_str(), READ_LINE_MAX, def_name, line_number);
    // The length check above is what keeps this copy, terminator included, inside the buffer.
    std::memcpy(buffer, text.c_str(), text.size() + 1);
}

// Reads number=floor,ceiling,left,front,right,back. The six names are resolved immediately, so the
// bitmaps and animations a tile uses must be defined higher up in the file.
void Level_Reader::tile(Def_Line& line)
{
    line.skip("");
    const std::int32_t t = line.value("=");
    // Tile numbers start at 1; 0 is refused both here and in moving_cell.
    if (t < 1 || t > B3D_TILES - 1)
        fail("Wrong tile number : %i", t);
    Tile_Def& d = tiles[t];
    if (d.defined)
        fail("Tile number already defined : %i", t);
    d.defined = 1;
    line.skip("=");
    // Both arrays follow the order of the names on the line. Floor and ceiling have no stretch
    // field, hence the two null pointers.
    std::int16_t* bitmaps[6] = {&d.floor_bitmap,      &d.ceiling_bitmap,    &d.left_wall_bitmap,
                                &d.front_wall_bitmap, &d.right_wall_bitmap, &d.back_wall_bitmap};
    std::int16_t* stretch[6] = {
        nullptr, nullptr, &d.left_wall_stretch, &d.front_wall_stretch, &d.right_wall_stretch, &d.back_wall_stretch};
    for (int i = 0; i < 6; ++i) {
        if (!line.skip(","))
            fail("Very Few parameters in tile number %i", t);
        std::string name = line.name(",");
        const bool stretched = !name.empty() && name.back() == '!';
        // The '!' is a property and not part of the name, so it is removed before the lookup.
        if (stretched) {
            if (i < 2)
                fail("ERROR: You couldn't use the property '!' for floors - Tile %i", t);
            name.pop_back();
        }
        if (stretch[i])
            *stretch[i] = stretched ? 1 : 0;
        // A negative index other than -10 is stored as it is and means a face without a bitmap
        // entry.
        const std::int32_t index = Find_Bitmap(name.data());
        if (index == -10)
            fail("Bitmap name don't exist : %s", name.c_str());
        *bitmaps[i] = static_cast<std::int16_t>(index);
    }
}

// Reads number=picture,height,width,blend followed by eight further numbers. The picture must
// already be defined, because a size in percent is worked out from its dimensions at once.
void Level_Reader::sprite(Def_Line& line)
{
    line.skip("");
    const std::int32_t n = line.value("=");
    if (n < 0 || n > B3D_SPRITES - 2)
        fail("Wrong sprite number : %i", n);
    Sprite_Def& d = sprites[n];
    if (d.defined)
        fail("Sprite number already defined : %i", n);
    d.defined = 1;
    line.skip("=");
    std::string tokens[12];
    for (auto& token : tokens) {
        if (!line.skip(","))
            fail("Very Few parameters in sprite number %i", n);
        token = line.token(",", TOKEN_LIMIT);
    }
    // These tokens were read with token(), which keeps the case, so the picture name is converted
    // here to match the stored names.
    Upper_Case(tokens[0].data());
    const std::int32_t bitmap = Find_Sprite_Bitmap(tokens[0].data());
    if (bitmap == -10)
        fail("Sprite Bitmap name don't exist : %s", tokens[0].c_str());
    d.bitmap = static_cast<std::int16_t>(bitmap);
    // Zero or more is a size as written; a negative number is a percentage of the picture's own
    // size, so -50 asks for half.
    auto size = [&](const std::string& token, bool height) -> std::int16_t {
        const std::int32_t v = number_of(token.c_str());
        if (v >= 0)
            return static_cast<std::int16_t>(v);
        if (bitmap < 0)
            fail("Sprite number %i has a %s in percent but no picture (file %s, line %i)", n,
                 height ? "height" : "width", def_name, line_number);
        const Sprite_Bitmap_Entry& e = sprite_bitmap_index[bitmap];
        // 0.01f widened to double is slightly below 0.01: a 64-pixel side at -100 gives about
        // 63.9999986 before Trunc_To_Int. Writing 0.01 instead could therefore change sizes of
        // existing levels.
        const double product = static_cast<double>(height ? e.height : e.width) * -static_cast<double>(v);
        return static_cast<std::int16_t>(Trunc_To_Int(product * static_cast<double>(0.01f)));
    };
    d.height = size(tokens[1], true);
    d.width = size(tokens[2], false);
    d.blend = static_cast<std::uint8_t>(number_of(tokens[3].c_str()));
    for (int i = 0; i < 8; ++i)
        d.extra[i] = static_cast<std::int16_t>(number_of(tokens[4 + i].c_str()));
}

// Reads z,x=tile,up,down,mode and then height,speed,delay for each frame. Note that z comes before
// x.
void Level_Reader::moving_cell(Def_Line& line)
{
    if (moving_cell_count >= B3D_MOVING_CELLS)
        fail("A level holds at most %i moving cells (file %s, line %i)", B3D_MOVING_CELLS, def_name, line_number);
    Moving_Cell& m = mov_cell_index[moving_cell_count];
    std::memset(&m, 0, sizeof m);
    line.skip("");
    const std::int32_t z = line.value(",");
    line.skip(",");
    const std::int32_t x = line.value("=");
    m.cell_x = static_cast<std::int16_t>(x);
    m.cell_z = static_cast<std::int16_t>(z);
    // Comparing after the narrowing catches coordinates that do not fit 16 bits. Whether the cell
    // lies inside the world is checked in load(), since '@a' and '@b' may come later in the file.
    if (m.cell_x != x || m.cell_z != z)
        fail("Moving cell z:%i x:%i lies outside the world (file %s, line %i)", z, x, def_name, line_number);
    std::int32_t values[4];
    for (std::int32_t& v : values) {
        // The '=' is a separator here because the cursor still stands on it before the first of
        // the four values.
        if (!line.skip(",="))
            fail("Parameters missing in moving cell -> z:%i x:%i", z, x);
        v = line.value(",");
    }
    const std::int32_t tile = values[0];
    // The range test must come first, as it guards the table access. The tile has to be defined
    // above this line in the file.
    if (tile < 1 || tile > B3D_TILES - 1 || !tiles[tile].defined)
        fail("A tile number used by an animated cell, is NOT defined! ->%i", tile);
    m.tile = static_cast<std::int16_t>(tile);
    m.up = static_cast<std::int16_t>(values[1]);
    m.down = static_cast<std::int16_t>(values[2]);
    if (m.down > m.up)
        Fatal_Error("The down face altitude cant be higher than the up face in moving cell: %i %i", z, x);
    m.mode = static_cast<std::uint8_t>(values[3]);
    int frames = 0;
    bool reported_limit = false;
    // Frames are read in threes until the line ends. Those past B3D_PATH_FRAMES are still parsed,
    // reported once and dropped.
    while (line.skip(",")) {
        const std::int32_t height = line.value(",");
        if (!line.skip(","))
            fail("Speed parameter missing in moving cell -> %i x:%i", z, x);
        const std::int32_t speed = line.value(",");
        if (!line.skip(","))
            fail("Delay parameter missing in moving cell -> %i x:%i", z, x);
        const std::int32_t delay = line.value(",");
        if (frames < B3D_PATH_FRAMES) {
            m.heights[frames] = static_cast<std::int16_t>(height);
            m.speeds[frames] = static_cast<std::int16_t>(speed);
            m.delays[frames] = static_cast<std::int16_t>(delay);
        } else if (!reported_limit) {
            Fatal_Error("You cant have more than %i frames per moving cell", B3D_PATH_FRAMES);
            reported_limit = true;
        }
        ++frames;
    }
    if (frames < 2)
        fail("A moving cell should have at least 2 frames! -> %i x:%i", z, x);
    m.height = -9999.0;
    m.wait = -9999.0;
    m.frame = 0;
    m.frame_count = static_cast<std::uint8_t>(std::min(frames, static_cast<int>(B3D_PATH_FRAMES)));
    // The record counts from here on; after an earlier failure the entry is simply left uncounted,
    // and it owns no memory.
    ++moving_cell_count;
}

// Reads sprite=x,y,z,speed,delay with the five values repeated for each point, then prepares the
// travel time and velocity between neighbouring points.
void Level_Reader::animated_object(Def_Line& line)
{
    if (animated_object_count >= B3D_ANIMATED_OBJECTS)
        fail("A level holds at most %i animated objects (file %s, line %i)", B3D_ANIMATED_OBJECTS, def_name,
             line_number);
    Animated_Object& a = Ani_Objects_Index[animated_object_count];
    std::memset(&a, 0, sizeof a);
    line.skip("");
    const std::int32_t s = line.value("=");
    if (s < 0 || s >= B3D_SPRITES || !sprites[s].defined)
        fail("An Sprite number used by an animated objetc, is NOT defined! -> %i", s);
    // Holds the sprite number for now. When load() creates the world objects, it replaces this
    // with the number of the object made for the path.
    a.object = static_cast<std::int16_t>(s);
    line.skip("=");
    int points = 0;
    bool reported_limit = false;
    static const char* const kMissing[] = {
        "'Y' parameter missing in animated object -> %i", "'Z' parameter missing in animated object -> %i",
        "Speed parameter missing in animated object -> %i", "Delay parameter missing in animated object -> %i"};
    while (line.skip(",")) {
        std::int32_t v[5];
        v[0] = line.value(",");
        // The message table has no entry for x, because a missing x just ends the list of points;
        // hence k - 1.
        for (int k = 1; k < 5; ++k) {
            if (!line.skip(","))
                fail(kMissing[k - 1], s);
            v[k] = line.value(",");
        }
        // A speed of 0 would make the step last for ever.
        if (v[3] == 0)
            fail("Point %i of the animated object of sprite %i has speed 0 (file %s, line %i)", points + 1, s, def_name,
                 line_number);
        if (points < B3D_PATH_FRAMES) {
            a.path_x[points] = static_cast<std::int16_t>(v[0]);
            a.path_y[points] = static_cast<std::int16_t>(v[1]);
            a.path_z[points] = static_cast<std::int16_t>(v[2]);
            a.speeds[points] = static_cast<std::int16_t>(v[3]);
            a.delays[points] = static_cast<std::int16_t>(v[4]);
        } else if (!reported_limit) {
            Fatal_Error("You cant have more than %i frames per animated object", B3D_PATH_FRAMES);
            reported_limit = true;
        }
        ++points;
    }
    if (points == 0)
        fail("An animated objectl should have at least 1 frame! -> %i", s);
    const int n = std::min(points, static_cast<int>(B3D_PATH_FRAMES));
    a.wait = -9999.0;
    a.frame = 0;
    a.frame_count = static_cast<std::uint8_t>(n);
    for (int i = 0; i < n; ++i) {
        // The last point leads back to the first, so the path is closed. With a single point the
        // step goes to itself and has length 0.
        const int j = i + 1 < n ? i + 1 : 0;
        const double dx = a.path_x[j] - a.path_x[i], dy = a.path_y[j] - a.path_y[i], dz = a.path_z[j] - a.path_z[i];
        const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        // Example: from (0,0,0) to (30,40,0) at speed 10 the distance is 50, the time 5, and the
        // velocity 30/5 = 6 in x and 40/5 = 8 in y. The zero-speed test above keeps this division
        // finite.
        a.step_time[i] = distance / a.speeds[i];
        // A step of no length takes no time and moves nowhere (its velocity would be 0 x infinity).
        const double inverse = a.step_time[i] != 0.0 ? 1.0 / a.step_time[i] : 0.0;
        a.step_vx[i] = dx * inverse;
        a.step_vy[i] = dy * inverse;
        a.step_vz[i] = dz * inverse;
    }
    a.time_left = a.step_time[0];
    ++animated_object_count;
}

// Picks the handler from the first character. A line starting with something else, an empty one
// included, is ignored without a message.
void Level_Reader::apply(const char* text)
{
    Def_Line line{def_name, line_number, text + 1};
    switch (text[0]) {
    case '@':
        // '@j' is handled apart from the other '@' keys because a file name follows it, not a
        // number.
        if (text[1] == 'j') {
            line.p = text + 2;
            background(line);
        } else {
            world_parameter(text);
        }
        break;
    case '#':
    case '$':
    case '^': picture(line, text[0]); break;
    case '>':
    case '<': animation(line, text[0]); break;
    case ']': super_animation(line); break;
    case '%': tile(line); break;
    case '&': sprite(line); break;
    case '*': moving_cell(line); break;
    case '+': animated_object(line); break;
    default: break;
    }
}

// Opens the .def file; a missing file is the caller's to report.
kx_file* open_def(const char* name) { return kx_io_fopen(name, "rb"); }

// Accepts null, so Free_Level can pass it tables that a failed load did not get as far as
// allocating.
void free_block(void* pointer)
{
    if (pointer)
        Safe_Free(pointer);
}

void load(Level_Reader& r, const char* map_name, std::uint8_t create_animated_objects)
{
    Engine_Params_Block& p = Engine_Params;
    // Counted and marked first, so that a failure from here on gives back exactly what was taken.
    bitmap_count = sprite_bitmap_count = animated_bitmap_count = animated_object_count = moving_cell_count = 0;
    object_count = 0;
    // Raised after the counts are zeroed, because Free_Level walks the sprite pictures by their
    // count.
    g_level_loaded = 1;
    tiles = static_cast<Tile_Def*>(
        alloc_table(sizeof(Tile_Def) * B3D_TILES, "tiles in load level", "Not enough memory for 'tiles'"));
    std::memset(tiles, 0, sizeof(Tile_Def) * B3D_TILES);
    sprites = static_cast<Sprite_Def*>(
        alloc_table(sizeof(Sprite_Def) * B3D_SPRITES, "sprites in load level", "Not enoght memory for 'sprites'"));
    std::memset(sprites, 0, sizeof(Sprite_Def) * B3D_SPRITES);
    // Cleared where the originals left them to chance: nothing may read a stale entry.
    objects = static_cast<World_Object*>(
        alloc_table(sizeof(World_Object) * B3D_OBJECTS, "objects in load level", "Not enoght memory for 'objects'"));
    // Besides the reason above, the other tables need no clearing here: their records are cleared
    // or overwritten when added, and objects_e_stuff gets its sprite_slot values in
    // Reset_Level_State.
    std::memset(objects, 0, sizeof(World_Object) * B3D_OBJECTS);
    objects_e_stuff = static_cast<Object_EStuff*>(alloc_table(
        sizeof(Object_EStuff) * B3D_OBJECTS, "objects e_stuff in load level", "Not enoght memory for 'Object_EStuff'"));
    bitmap_index = static_cast<Bitmap_Entry*>(alloc_table(
        sizeof(Bitmap_Entry) * B3D_BITMAPS, "bitmap index in load level", "Not enoght memory for 'bitmap index'"));
    sprite_bitmap_index = static_cast<Sprite_Bitmap_Entry*>(
        alloc_table(sizeof(Sprite_Bitmap_Entry) * B3D_SPRITE_BITMAPS, "sprite bitmap index in load level",
                    "Not enoght memory for 'sprite bitmap index'"));
    animated_bitmap_index = static_cast<Animated_Bitmap*>(alloc_table(sizeof(Animated_Bitmap) * B3D_ANIMATED_BITMAPS,
                                                                      "animated sprite bitmap index in load level",
                                                                      "Not enoght memory for 'animated bitmap index'"));
    mov_cell_index =
        static_cast<Moving_Cell*>(alloc_table(sizeof(Moving_Cell) * B3D_MOVING_CELLS, "mov cell index in load level",
                                              "Not enoght memory for 'mov_cell_index'"));
    Ani_Objects_Index = static_cast<Animated_Object*>(alloc_table(sizeof(Animated_Object) * B3D_ANIMATED_OBJECTS,
                                                                  "ani objects index in load level",
                                                                  "Not enoght memory for 'Ani_Objects_Index'\n"));

    // First pass: how many floor and wall textures the buffer must hold.
    for (;;) {
        // Read_Line answers 1 at the end of the file and 2 on a failure it has reported; otherwise
        // the buffer holds a line.
        const std::int32_t got = Read_Line(r.file, r.buffer);
        if (got == 2)
            fail_reported();
        if (got == 1)
            break;
        // A ']' line needs no counting, because it produces '^' and '<' lines, which take no slot
        // in the tile buffer.
        if (r.buffer[0] == '#')
            ++r.floor_lines;
        else if (r.buffer[0] == '$')
            ++r.wall_lines;
    }
    kx_io_fclose(r.file);
    // Starts again from the top for the second pass. On failure the pointer is null, which keeps
    // Load_Level from closing the file a second time.
    r.file = open_def(r.def_name);
    if (!r.file)
        throw Def_Reopen_Failed{};

    // Second pass: every line applied in file order; a ']' line's generated lines right after it.
    for (;;) {
        // Tested before each line, so the buffer exists by the time the line after the last of the
        // three sizes is applied.
        if (r.read_d && r.read_e && r.read_f && !Tile_Buffer)
            r.make_tile_buffer();
        // Pending generated lines go ahead of the file, so what follows a ']' line can already use
        // its animation.
        if (r.super_left > 0) {
            r.generate_super_line();
        } else {
            const std::int32_t got = Read_Line(r.file, r.buffer);
            if (got == 2)
                fail_reported();
            if (got == 1)
                break;
            ++r.line_number;
        }
        r.apply(r.buffer);
    }
    kx_io_fclose(r.file);
    r.file = nullptr;

    // The product is formed in 64 bits. The check waits until the whole file is read because '@a'
    // and '@b' may stand anywhere in it.
    if (p.world_width < 1 || p.world_height < 1 || p.world_width > WORLD_MAX_SIDE || p.world_height > WORLD_MAX_SIDE ||
        static_cast<std::int64_t>(p.world_width) * p.world_height > WORLD_MAX_CELLS)
        fail("The world of %i x %i cells ('@a', '@b') is empty or larger than %i cells (file %s)", p.world_width,
             p.world_height, WORLD_MAX_CELLS, r.def_name);
    // The coordinates could not be checked when the lines were read, as the world size was not yet
    // settled.
    for (int i = 0; i < moving_cell_count; ++i) {
        const Moving_Cell& m = mov_cell_index[i];
        if (m.cell_x < 0 || m.cell_z < 0 || m.cell_x >= p.world_width || m.cell_z >= p.world_height)
            fail("Moving cell z:%i x:%i lies outside the world of %i x %i cells (file %s)", m.cell_z, m.cell_x,
                 p.world_width, p.world_height, r.def_name);
    }
    const std::size_t cells = static_cast<std::size_t>(p.world_width) * static_cast<std::size_t>(p.world_height);
    world = static_cast<World_Cell*>(
        alloc_table(sizeof(World_Cell) * cells, "world in load level", "Not enough memory for 'world'"));
    tiles_obj = static_cast<Cell_Object_List*>(
        alloc_table(sizeof(Cell_Object_List) * cells, "tiles obj in load level", "Not enough memory for 'tiles_obj'"));
    // Must come after both grid tables are allocated, since it writes to them, and before
    // Read_Map, whose cells it would otherwise erase.
    Reset_Level_State();

    std::uint8_t* map;
    std::size_t map_size;
    if (!Read_Whole_File(map_name, &map, &map_size))
        fail("Cant open the map file : %s", map_name);
    // The last argument is the number of objects appended further down, or 0 when the caller wants
    // none.
    const bool map_ok = Read_Map(map, map_size, map_name, create_animated_objects ? animated_object_count : 0);
    // Freed before the result is looked at, so the failing path does not leak it.
    kx_mem_free(map);
    if (!map_ok)
        fail_reported();

    // Brings map values into 0..15: a tint out of range becomes 0, while a light out of range
    // becomes 15. A tint of 20 thus turns into 0 and a light of 20 into 15.
    for (std::size_t i = 0; i < cells; ++i) {
        if (world[i].tint > 15)
            world[i].tint = 0;
        if (world[i].light > 15)
            world[i].light = 15;
    }
    // Gives each path a world object placed at its first point, numbered after the objects already
    // counted.
    if (create_animated_objects)
        for (int i = 0; i < animated_object_count; ++i) {
            Animated_Object& a = Ani_Objects_Index[i];
            // Incremented before use: object numbers start at 1 and object_count is itself the
            // last number in use.
            const std::int32_t n = ++object_count;
            World_Object& o = objects[n];
            o.sprite = a.object;
            o.x = a.path_x[0];
            o.y = a.path_y[0];
            o.z = a.path_z[0];
            o.mirror_x = o.mirror_y = 0;
            o.tint = 0;
            o.light = 15;
            // From here on the path refers to its world object and no longer to a sprite; the
            // sprite number was saved in o.sprite just above.
            a.object = static_cast<std::int16_t>(n);
        }
    for (std::int32_t n = 1; n <= object_count; ++n)
        if (!Set_Object_Sprite(n))
            fail_reported();
    // Done once the appended objects are in place too, so the relinking covers them as well.
    Relink_Objects(1);
    if (!Check_Blend_Indices())
        fail_reported();
}

} // namespace

// Copies the top left part of a picture into one slot and returns 1 if a copied byte is 0, else 0.
// A 100 by 100 picture in a 64 by 64 slot loses its right and bottom parts; a smaller picture
// leaves the rest of the slot untouched.
std::uint8_t Copy_To_Tile_Buffer(std::int32_t rows, std::int32_t row_length, const std::uint8_t* pixels,
                                 std::uint8_t* tile_buffer, std::int32_t offset, std::int32_t slot_width,
                                 std::int32_t slot_height)
{
    const std::int32_t h = std::min(slot_height, rows), w = std::min(slot_width, row_length);
    std::uint8_t transparent = 0;
    for (std::int32_t r = 0; r < h; ++r) {
        // Source rows are row_length bytes apart, destination rows 256, the width of the tile
        // buffer.
        const std::uint8_t* src = pixels + static_cast<std::size_t>(r) * static_cast<std::size_t>(row_length);
        std::uint8_t* dst = tile_buffer + offset + static_cast<std::size_t>(r) * 256;
        for (std::int32_t c = 0; c < w; ++c) {
            dst[c] = src[c];
            transparent |= src[c] == 0;
        }
    }
    return transparent;
}

// Takes the line buffer and the file, runs load() and turns its exceptions into a result code. A
// level already loaded must be freed with Free_Level first, because load() overwrites the table
// pointers without releasing them.
std::uint8_t Load_Level(const char* def_name, const char* map_name, std::uint8_t create_animated_objects)
{
    Level_Reader r;
    r.def_name = def_name;
    r.buffer = static_cast<char*>(Alloc_Named(LINE_BUFFER, "buffer in load level"));
    if (!r.buffer) {
        Fatal_Error("Not enough memory for 'buffer' in Load_Level()");
        return LOAD_LEVEL_FAILED;
    }
    r.file = open_def(def_name);
    // Returned before the level's tables are touched, so there is nothing to free but the line
    // buffer.
    if (!r.file) {
        Safe_Free(r.buffer);
        return LOAD_LEVEL_NO_DEF;
    }
    Reset_Moving_Cell_Reports();
    std::uint8_t result = LOAD_LEVEL_OK;
    try {
        load(r, map_name, create_animated_objects);
    } catch (const Load_Abort&) {
        result = LOAD_LEVEL_FAILED;
    } catch (const Def_Reopen_Failed&) {
        result = LOAD_LEVEL_NO_DEF;
    }
    // Still open if the load stopped during one of the passes; after the second pass the pointer
    // is null.
    if (r.file)
        kx_io_fclose(r.file);
    Safe_Free(r.buffer);
    // A failed load keeps nothing: the caller has no level to free.
    if (result != LOAD_LEVEL_OK)
        Free_Level();
    return result;
}

// Puts the grid, the animation controls and the objects' sprite slots back to their starting
// values. It needs the tables allocated and the world size unchanged since then. Because the cells
// are emptied, map contents have to be read again afterwards.
void Reset_Level_State()
{
    const Engine_Params_Block& p = Engine_Params;
    for (int i = 0; i < animated_bitmap_count; ++i) {
        animated_bitmap_index[i].active = 1;
        animated_bitmap_index[i].loops_left = -1;
        animated_bitmap_index[i].owner = -1;
    }
    const std::size_t cells = static_cast<std::size_t>(p.world_width) * static_cast<std::size_t>(p.world_height);
    for (std::size_t i = 0; i < cells; ++i) {
        world[i] = World_Cell{};
        // An empty cell starts with light 15, the top of the range load() allows, and not with the
        // zero of a cleared cell.
        world[i].light = 15;
        tiles_obj[i].count = 0;
    }
    for (int i = 0; i < B3D_OBJECTS; ++i)
        objects_e_stuff[i].sprite_slot = -1;
}

// Releases what load() took, complete or not. Calling it without a level, or twice in a row, does
// nothing.
void Free_Level()
{
    if (!g_level_loaded)
        return;
    free_block(tiles_obj);
    free_block(world);
    // Must run before the table itself is freed. The owns_pixels test skips animated entries,
    // whose pixels belong to their first frame.
    if (sprite_bitmap_index)
        for (int i = 0; i < sprite_bitmap_count; ++i)
            if (sprite_bitmap_index[i].owns_pixels && sprite_bitmap_index[i].pixels)
                Safe_Free(sprite_bitmap_index[i].pixels);
    Free_Background();
    if (g_owns_tile_buffer)
        free_block(Tile_Buffer);
    free_block(Ani_Objects_Index);
    free_block(mov_cell_index);
    free_block(animated_bitmap_index);
    free_block(sprite_bitmap_index);
    free_block(bitmap_index);
    free_block(objects_e_stuff);
    free_block(objects);
    free_block(sprites);
    free_block(tiles);
    // The pointers are cleared so that a later load starts clean. Tile_Buffer matters most: load()
    // lays out a new buffer only while it is null, and '@d', '@e' and '@f' are refused while it is
    // set.
    tiles_obj = nullptr;
    world = nullptr;
    Tile_Buffer = nullptr;
    Tile_Buffer_Size = 0;
    g_owns_tile_buffer = 0;
    Ani_Objects_Index = nullptr;
    mov_cell_index = nullptr;
    animated_bitmap_index = nullptr;
    sprite_bitmap_index = nullptr;
    bitmap_index = nullptr;
    objects_e_stuff = nullptr;
    objects = nullptr;
    sprites = nullptr;
    tiles = nullptr;
    g_level_loaded = 0;
}

// Already 1 while load() is still running, since the flag is raised before the first table is
// allocated.
int Level_Loaded() { return g_level_loaded; }
