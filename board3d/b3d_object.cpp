// Objects, their cell lists, private animations and the sprite font map.
#include "b3d_object.h"

#include "b3d_error.h"
#include "b3d_image.h"
#include "b3d_model.h"
#include "b3d_raster.h"

#include <algorithm>
#include <cstring>
#include <iterator>

// Lists world objects in the grid cells they cover, gives single objects their own animation, and
// draws sprites and sprite text on the view. Creating an object takes the next number, copies the
// sprite's picture and size, then enters the cell lists, which needs that width to know how many
// columns to visit. Screen drawing borrows one reserved object and enters no cell list. Text goes
// through Sprite_Font_Map, so Init_Sprite_Font_Map must run before any text is drawn.
std::int16_t Sprite_Font_Map[256];

namespace {

bool valid_object(std::int32_t object) { return objects && object >= 0 && object < B3D_OBJECTS; }

// A cell column or row number; positions far outside the world stay outside it.
std::int16_t cell_number(double v, std::int32_t low)
{
    // Clamping before the narrowing cast keeps a huge position from wrapping round into a valid
    // cell. Truncation is toward zero, so -0.33 gives 0, not -1.
    return static_cast<std::int16_t>(std::clamp(Trunc_To_Int(v), low, 32767));
}

// The object lists of the cells the object's span covers in its row, those inside the world.
template <class Visit> void for_each_cell(const World_Object& o, std::int32_t span, Visit visit)
{
    const Engine_Params_Block& p = Engine_Params;
    if (o.cell_z < 0 || o.cell_z >= p.world_height)
        return;
    for (std::int32_t k = 0; k < span; ++k) {
        const std::int32_t column = o.cell_x + k;
        if (column < 0 || column >= p.world_width)
            continue;
        visit(tiles_obj[o.cell_z * p.world_width + column]);
    }
}

void unlist(std::int16_t object, const World_Object& o, std::int32_t span)
{
    for_each_cell(o, span, [object](Cell_Object_List& list) {
        for (int i = 0; i < list.count; ++i)
            if (list.objects[i] == object) {
                std::memmove(&list.objects[i], &list.objects[i + 1], sizeof(std::int16_t) * (list.count - 1 - i));
                --list.count;
                break;
            }
    });
}

} // namespace

// A failure comes before any field is written, so the object keeps its old picture and size.
// Success overwrites blend and size, so callers wanting other values set them afterwards.
bool Set_Object_Sprite(std::int32_t object)
{
    if (!valid_object(object) || !sprites)
        return false;
    World_Object& o = objects[object];
    const std::int32_t s = o.sprite;
    if (s < 0 || s >= B3D_SPRITES || !sprites[s].defined) {
        Fatal_Error("Sprite is NOT defined!!! -> %i", s);
        return false;
    }
    const Sprite_Def& d = sprites[s];
    o.bitmap = d.bitmap;
    o.height = d.height;
    o.width = d.width;
    o.blend = d.blend;
    std::memcpy(o.extra, d.extra, sizeof o.extra);
    return true;
}

std::int32_t Create_Object(std::int16_t sprite, double x, double y, double z)
{
    if (!objects)
        return 0;
    // Numbers 998 and up are not level objects (999 is the screen sprite slot).
    if (object_count + 1 >= B3D_LAST_LEVEL_OBJECT + 1) {
        Fatal_Error("I cant create more objects\n\n");
        return 0;
    }
    const std::int32_t n = ++object_count;
    World_Object& o = objects[n];
    o.sprite = sprite;
    if (!Set_Object_Sprite(n)) {
        // Gives the number back, so a failed call leaves no gap in 1..object_count.
        --object_count;
        return 0;
    }
    // The record may hold an old column; without the marker Place_Object would try to unlist the
    // object from there.
    o.cell_x = B3D_NOT_LISTED;
    o.mirror_x = 0;
    o.mirror_y = 0;
    o.tint = 0;
    o.light = 15;
    o.placed_width = o.width;
    Place_Object(static_cast<std::int16_t>(n), x, y, z);
    return n;
}

void Place_Object(std::int16_t object, double x, double y, double z)
{
    if (!valid_object(object) || !tiles_obj)
        return;
    const Engine_Params_Block& p = Engine_Params;
    const std::int32_t c = p.cell_size;
    World_Object& o = objects[object];
    o.placed_width = o.width;
    std::int32_t span = o.width / c + 2;
    if (o.cell_x != B3D_NOT_LISTED)
        unlist(object, o, span);
    o.x = x;
    o.y = y;
    o.z = z;
    // x is the centre, so half the width, rounded up, leads to the left edge. Width 12 at x 18
    // with cell size 12: half is 6, the column is 12 / 12 = 1, and a span of 12 / 12 + 2 = 3
    // covers columns 1 to 3.
    const std::int32_t half = (o.width + 1) / 2;
    const double inverse = 1.0 / c;
    o.cell_z = cell_number(z * inverse, -32768);
    // The lower bound is one above B3D_NOT_LISTED, so a far-left position is never mistaken for
    // the marker.
    o.cell_x = cell_number((x - half) * inverse, B3D_NOT_LISTED + 1);
    span = o.width / c + 2;
    // A full list drops the object without a message; it can still stand in the lists of its other
    // cells.
    for_each_cell(o, span, [object](Cell_Object_List& list) {
        if (list.count < B3D_CELL_OBJECTS)
            list.objects[list.count++] = object;
    });
}

void Relink_Objects(std::int32_t first)
{
    if (!tiles_obj || !objects)
        return;
    const Engine_Params_Block& p = Engine_Params;
    for (std::int32_t i = 0; i < p.world_width * p.world_height; ++i)
        tiles_obj[i].count = 0;
    for (std::int32_t n = std::max(first, 0); n <= object_count && n < B3D_OBJECTS; ++n) {
        World_Object& o = objects[n];
        o.placed_width = o.width;
        o.cell_x = B3D_NOT_LISTED;
        Place_Object(static_cast<std::int16_t>(n), o.x, o.y, o.z);
    }
}

void asign_animation_to_object(std::int32_t object, std::int32_t animation, std::int16_t loops, std::uint8_t frame)
{
    if (!valid_object(object) || !animated_bitmap_index || !objects_e_stuff)
        return;
    if (animation < 0 || animation >= animated_bitmap_count || animated_bitmap_index[animation].kind != 1 ||
        frame >= animated_bitmap_index[animation].frame_count) {
        Fatal_Error("Animation %i (frame %i) is not an animation of sprite pictures ( asign_animation_to_object )",
                    animation, frame);
        return;
    }
    Object_EStuff& e = objects_e_stuff[object];
    // Slots are taken once per object and reused by later calls. Both tables are checked before
    // either count grows, so a refusal leaves no half-made pair.
    if (e.sprite_slot == -1) {
        if (sprite_bitmap_count + 1 >= B3D_SPRITE_BITMAPS) {
            Fatal_Error("Too many Sprite Bitmaps! ( asign_animation_to_object )");
            return;
        }
        if (animated_bitmap_count + 1 >= B3D_ANIMATED_BITMAPS) {
            Fatal_Error("Too many animated Bitmaps! ( asign_animation_to_object )");
            return;
        }
        e.sprite_slot = static_cast<std::int16_t>(sprite_bitmap_count++);
        e.animation_slot = static_cast<std::int16_t>(animated_bitmap_count++);
    }
    e.loops = loops;
    Animated_Bitmap& a = animated_bitmap_index[e.animation_slot];
    // Copies frames and delays along with the play state; the lines below reset what must differ
    // for this object.
    a = animated_bitmap_index[animation];
    a.kind = 1;
    a.frame = frame;
    a.shown_entry = e.sprite_slot;
    a.time_left = a.delays[frame];
    a.active = 1;
    a.backwards = 0;
    a.loops_left = loops;
    a.owner = static_cast<std::int16_t>(object);
    Sprite_Bitmap_Entry& mine = sprite_bitmap_index[e.sprite_slot];
    const Sprite_Bitmap_Entry& shown = sprite_bitmap_index[a.frames[frame]];
    std::memset(mine.name, 0, sizeof mine.name); // no lookup finds a private entry
    mine.height = shown.height;
    mine.width = shown.width;
    mine.pixels = shown.pixels;
    mine.blend = shown.blend;
    // The pixels are shared with the frame's entry, so this one must not count as their owner.
    mine.owns_pixels = 0;
    mine.animation = e.animation_slot;
    objects[object].bitmap = e.sprite_slot;
}

void Init_Sprite_Font_Map()
{
    // Characters without an entry of their own, lower-case letters among them, show sprite 170.
    std::fill(std::begin(Sprite_Font_Map), std::end(Sprite_Font_Map), static_cast<std::int16_t>(170));
    for (int i = 0; i < 26; ++i)
        Sprite_Font_Map['A' + i] = static_cast<std::int16_t>(200 + i);
    for (int i = 0; i < 10; ++i)
        Sprite_Font_Map['0' + i] = static_cast<std::int16_t>(226 + i);
    Sprite_Font_Map[static_cast<unsigned char>(' ')] = 236;
    Sprite_Font_Map[static_cast<unsigned char>('-')] = 237;
    Sprite_Font_Map[255] = 238;
    // The position in the string sets the sprite: '!' is 239, '&' at index 4 is 243 and '/' at
    // index 19 is 258, so reordering it changes the font.
    const char* rest = "!#$%&'()@*\\:,=.+?\";/";
    for (int i = 0; rest[i]; ++i)
        Sprite_Font_Map[static_cast<std::uint8_t>(rest[i])] = static_cast<std::int16_t>(239 + i);
}

void Draw_Sprite_At(std::int16_t sprite, double left, double top, std::int32_t tint, std::int32_t light,
                    std::uint8_t blend, double height, double width, std::uint8_t mirror_x, std::uint8_t mirror_y)
{
    if (!objects)
        return;
    const Engine_Params_Block& p = Engine_Params;
    World_Object& o = objects[B3D_SCREEN_OBJECT];
    // Turns view units measured from the top left into world ones centred on the view. With the
    // default centre 160 and projection 200 the left edge is -80, so left 0 and width 10 give x =
    // -75. y is the bottom edge, hence the subtracted height.
    o.x = ((-p.centre_x * 100.0) / p.projection_x + left) + width * 0.5;
    o.y = (p.centre_y * 100.0) / p.projection_y - top - height;
    o.z = 0;
    o.sprite = sprite;
    if (!Set_Object_Sprite(B3D_SCREEN_OBJECT))
        return;
    // These follow Set_Object_Sprite because it has just overwritten blend, height and width with
    // the sprite's own.
    o.mirror_x = mirror_x;
    o.mirror_y = mirror_y;
    o.blend = blend;
    o.height = static_cast<std::int16_t>(std::clamp(Trunc_To_Int(height), -32768, 32767));
    o.width = static_cast<std::int16_t>(std::clamp(Trunc_To_Int(width), -32768, 32767));
    const std::uint8_t* row = nullptr;
    // Each shading row is 256 bytes: tint 2 and light 15 choose row 47. The pointer stays null
    // when the table count does not reach the shading table.
    if (Transparency_Table_Count > SHADING_TABLE)
        row = Transparency_Tables[SHADING_TABLE] + (std::clamp(tint, 0, 15) * 16 + std::clamp(light, 0, 15)) * 256;
    Draw_World_Sprite(B3D_SCREEN_OBJECT, 0, 0, 100, -1500, 1500, 100, -100, row);
}

void Draw_Sprite_Glyph(std::uint8_t character, double left, double top, std::int32_t tint, std::int32_t light,
                       std::uint8_t blend, double height, double width, std::uint8_t mirror_x, std::uint8_t mirror_y)
{
    if (character == ' ')
        return;
    Draw_Sprite_At(Sprite_Font_Map[character], left, top, tint, light, blend, height, width, mirror_x, mirror_y);
}

void Draw_Sprite_Text(const char* text, double left, double top, std::int32_t tint, std::int32_t light,
                      std::uint8_t blend, double height, double width, std::uint8_t mirror_x, std::uint8_t mirror_y,
                      double advance)
{
    // The byte cast keeps characters above 127 from becoming negative indexes into the font map.
    for (; *text; ++text, left += advance)
        Draw_Sprite_Glyph(static_cast<std::uint8_t>(*text), left, top, tint, light, blend, height, width, mirror_x,
                          mirror_y);
}
