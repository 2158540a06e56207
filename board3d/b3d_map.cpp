// The .map file: objects and cells of a level, in the current layout (marker and cell size) or the old one.
#include "b3d_error.h"
#include "b3d_level.h"
#include "b3d_model.h"
#include "kx_bytes.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

// Turns the bytes of a .map file into the global objects and world tables, and writes the same
// tables back as bytes. Read_Map checks each count before it reads the records that depend on it,
// and it relies on Engine_Params and tiles being filled from the .def file first. On a failure it
// reports and returns false with the tables partly filled, so the caller must discard the level.
// Save_Map sizes a buffer with Map_File_Size and has Encode_Map fill it; the offsets there must
// match the field order in read_object and read_cell. This variable is the pause after the
// old-layout notice, and zero or less means none.
std::int32_t Map_Warning_Pause = 3000;

namespace {

double get_double(kx_byte_reader& in)
{
    const std::uint64_t bits = in.u32() | static_cast<std::uint64_t>(in.u32()) << 32;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
// Negative values wrap to their two's complement bits: -1100 becomes 0xFBB4, which the reader's
// signed 16-bit read turns back into -1100.
void put16(std::uint8_t* p, std::int32_t v) { kx_put_le16(p, static_cast<std::uint32_t>(v)); }
void put32(std::uint8_t* p, std::int32_t v) { kx_put_le32(p, static_cast<std::uint32_t>(v)); }
void put_double(std::uint8_t* p, double v)
{
    std::uint64_t bits;
    // Copies the bit pattern, so NaN and infinity are written as they are; the loop then stores
    // the low byte first whatever the host's byte order.
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

void pause_for_warning()
{
    if (Map_Warning_Pause > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(Map_Warning_Pause));
}

// Works on its own copy of a reader limited to one record, so the last 2 of the 64 bytes need no
// skip. The two skips pass padding at offsets 13 and 30, which puts extra at 14 and x at 32, as in
// Encode_Map.
void read_object(kx_byte_reader in, World_Object& o)
{
    o.sprite = in.s16();
    o.bitmap = in.s16();
    o.height = in.s16();
    o.width = in.s16();
    o.placed_width = in.s16();
    o.blend = in.u8();
    o.mirror_x = in.u8();
    o.mirror_y = in.u8();
    in.skip(1);
    for (std::int16_t& e : o.extra)
        e = in.s16();
    in.skip(2);
    o.x = get_double(in);
    o.y = get_double(in);
    o.z = get_double(in);
    o.cell_x = in.s16();
    o.cell_z = in.s16();
    o.tint = in.u8();
    o.light = in.u8();
}

// The fields fill the record completely: 2 + 1 + 1 + 4 * 2 + 4 * 2 + 1 + 1 = 22 bytes.
void read_cell(kx_byte_reader in, World_Cell& c)
{
    c.tile = in.s16();
    c.reserved1 = in.u8();
    c.reserved2 = in.u8();
    for (std::int16_t& f : c.floor)
        f = in.s16();
    for (std::int16_t& k : c.ceiling)
        k = in.s16();
    c.tint = in.u8();
    c.light = in.u8();
}

} // namespace

bool Read_Map(const std::uint8_t* data, std::size_t size, const char* name, std::int32_t extra_objects)
{
    const Engine_Params_Block& p = Engine_Params;
    auto short_file = [&](const char* part) {
        Fatal_Error("The map file is shorter than its %s say : %s", part, name);
        return false;
    };
    kx_byte_reader in(data, size);
    std::int32_t last = in.s16();
    std::int32_t saved_cell_size = 0;
    // The old layout starts directly with the last object number. A valid one is never negative,
    // so the negative marker cannot be mistaken for it.
    if (last == MAP_MARKER) {
        saved_cell_size = in.s32();
        last = in.s16();
        if (!in.ok())
            return short_file("header");
        if (saved_cell_size < 1) {
            Fatal_Error("The map file was saved with cell size %i : %s", saved_cell_size, name);
            return false;
        }
    } else {
        if (!in.ok())
            return short_file("header");
        std::fputs("Reading a map saved in the OLD format...\n", stdout);
        pause_for_warning();
    }
    // Must come before the object loop, since last decides how far objects is written.
    // extra_objects is included so that the objects added later also fit.
    if (last < 0 || last + extra_objects > B3D_LAST_LEVEL_OBJECT) {
        Fatal_Error("The map file holds objects 0..%i; with %i more for the animated objects a level holds at most %i "
                    ": %s",
                    last, extra_objects, B3D_LAST_LEVEL_OBJECT, name);
        return false;
    }
    // The 4 bytes are the row and column counts. last is already bounded here, so the product
    // stays small.
    if (in.left() < static_cast<std::size_t>(last + 1) * MAP_OBJECT_RECORD + 4)
        return short_file("object count and world size");
    object_count = last;
    for (std::int32_t i = 0; i <= last; ++i) {
        World_Object& o = objects[i];
        read_object(in.sub(MAP_OBJECT_RECORD), o);
        if (!std::isfinite(o.x) || !std::isfinite(o.y) || !std::isfinite(o.z)) {
            Fatal_Error("Object %i of the map file stands at a position that is not a number : %s", i, name);
            return false;
        }
        // Only the new layout gets here, as saved_cell_size stays 0 for the old one. Multiplying
        // first keeps simple ratios exact: 72 * 12 / 24 = 36.
        if (saved_cell_size) {
            o.x = o.x * p.cell_size / saved_cell_size;
            o.z = o.z * p.cell_size / saved_cell_size;
        }
    }
    const std::int32_t rows = in.s16();
    const std::int32_t columns = in.s16();
    // world was allocated for the .def file's size, so a different size would make the cell loop
    // run past it or leave cells unset.
    if (rows != p.world_height || columns != p.world_width) {
        Fatal_Error("The map file's world of %i rows and %i columns differs from the def file's %i x %i : %s", rows,
                    columns, p.world_height, p.world_width, name);
        return false;
    }
    const std::size_t cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
    // Dividing the remaining bytes avoids multiplying the cell count. Bytes after the last cell
    // are ignored.
    if (in.left() / MAP_CELL_RECORD < cells)
        return short_file("rows and columns");
    for (std::size_t i = 0; i < cells; ++i) {
        World_Cell cell;
        read_cell(in.sub(MAP_CELL_RECORD), cell);
        // Tile 0 needs no definition. The range is tested before tiles is indexed, so a negative
        // or too large number never reaches the table.
        if (cell.tile != 0 && (cell.tile < 1 || cell.tile >= B3D_TILES || !tiles[cell.tile].defined)) {
            Fatal_Error("A tile number used in the map is not defined in the def file! -> %i", cell.tile);
            return false;
        }
        world[i] = cell;
    }
    return true;
}

std::size_t Map_File_Size(std::int32_t rows, std::int32_t columns, std::int16_t last_object)
{
    // The leading 8 bytes are marker, cell size and last object number. For 3 x 4 cells and last
    // object 0 the size is 8 + 64 + 4 + 264 = 340.
    return 8 + static_cast<std::size_t>(last_object + 1) * MAP_OBJECT_RECORD + 4 +
           static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns) * MAP_CELL_RECORD;
}

void Encode_Map(std::uint8_t* out, const World_Cell* cells, std::int32_t rows, std::int32_t columns,
                const World_Object* objects_out, std::int16_t last_object, std::int32_t cell_size)
{
    // Padding bytes are never written below, so clearing the buffer first makes equal levels give
    // equal files. out must hold Map_File_Size bytes.
    std::memset(out, 0, Map_File_Size(rows, columns, last_object));
    put16(out, MAP_MARKER);
    put32(out + 2, cell_size);
    put16(out + 6, last_object);
    std::uint8_t* p = out + 8;
    for (int i = 0; i <= last_object; ++i, p += MAP_OBJECT_RECORD) {
        const World_Object& o = objects_out[i];
        put16(p, o.sprite);
        put16(p + 2, o.bitmap);
        put16(p + 4, o.height);
        put16(p + 6, o.width);
        put16(p + 8, o.placed_width);
        p[10] = o.blend;
        p[11] = o.mirror_x;
        p[12] = o.mirror_y;
        for (int k = 0; k < 8; ++k)
            put16(p + 14 + 2 * k, o.extra[k]);
        put_double(p + 32, o.x);
        put_double(p + 40, o.y);
        put_double(p + 48, o.z);
        put16(p + 56, o.cell_x);
        put16(p + 58, o.cell_z);
        p[60] = o.tint;
        p[61] = o.light;
    }
    // The object loop leaves p just behind the last record, where the world size belongs.
    put16(p, rows);
    put16(p + 2, columns);
    p += 4;
    for (std::size_t i = 0; i < static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
         ++i, p += MAP_CELL_RECORD) {
        const World_Cell& c = cells[i];
        put16(p, c.tile);
        p[2] = c.reserved1;
        p[3] = c.reserved2;
        for (int k = 0; k < 4; ++k) {
            put16(p + 4 + 2 * k, c.floor[k]);
            put16(p + 12 + 2 * k, c.ceiling[k]);
        }
        p[20] = c.tint;
        p[21] = c.light;
    }
}

bool Save_Map(const char* name, const World_Cell* cells, std::int32_t rows, std::int32_t columns,
              const World_Object* objects_out, std::int16_t last_object)
{
    // Written as the header says, so that the file reads back whatever the caller passed.
    std::vector<std::uint8_t> bytes(Map_File_Size(rows, columns, last_object));
    Encode_Map(bytes.data(), cells, rows, columns, objects_out, last_object, Engine_Params.cell_size);
    std::FILE* file = std::fopen(name, "wb");
    bool ok = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that the file is closed even after a failed write. Its result counts
    // too, because buffered data may fail to reach the disk only at this point.
    if (file)
        ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        Fatal_Error("Cant create map file!");
        return false;
    }
    return true;
}
