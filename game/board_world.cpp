// The rules' board seam on the 3D board engine's level model.
#include "board_world.h"

#include "b3d_anim.h"
#include "b3d_error.h"
#include "b3d_image.h"
#include "b3d_level.h"
#include "b3d_model.h"
#include "b3d_object.h"
#include "b3d_raster.h"
#include "b3d_render.h"
#include "kx_io.h"
#include "kx_mem.h"
#include "rules_pieces.h"
#include "rules_world.h"

#include <cstring>
#include <string>

namespace {

// Set as the last step of a successful load and cleared at the end of freeing, so it is never true
// for a level that failed halfway.
bool board_loaded = false;
std::string def_file, map_file;

// Object numbers start at 1. Number 0 means no object, and this check rejects it along with
// anything past the count or the table.
bool valid_object(int n) { return objects && n >= 1 && n <= object_count && n < B3D_OBJECTS; }

// Returns false and leaves g untouched until a level, its cells and its sprites exist. The block
// width comes from sprite 1, and is 0 when the level does not define it.
bool geometry(Board_Geometry* g)
{
    if (!Level_Loaded() || !world || !sprites)
        return false;
    g->world_width = Engine_Params.world_width;
    g->world_height = Engine_Params.world_height;
    g->cell_size = Engine_Params.cell_size;
    g->block_width = sprites[1].defined ? sprites[1].width : 0;
    return true;
}

void set_world_cell(int row, int column, std::int16_t tile, std::int16_t floor)
{
    // The lookup takes the column first, the reverse of this function's own parameters. A position
    // outside the world gives null and the write is dropped, so a small level survives a full
    // rebuild.
    World_Cell* cell = World_Cell_At(column, row);
    if (!cell)
        return;
    cell->tile = tile;
    for (int k = 0; k < 4; ++k) {
        cell->floor[k] = floor;
        cell->ceiling[k] = -12;
    }
    cell->tint = 0;
    cell->light = 15;
}

int create_object(int sprite, double x, double y, double z)
{
    return Create_Object(static_cast<std::int16_t>(sprite), x, y, z);
}

// Returns the lowest-numbered object with the sprite, or 0 for none, which the other object
// functions here reject.
int find_object_with_sprite(int sprite)
{
    for (int n = 1; objects && n <= object_count && n < B3D_OBJECTS; ++n)
        if (objects[n].sprite == sprite)
            return n;
    return 0;
}

void hide_object(int n)
{
    // The object stays in the table and keeps its number. Only its y moves, far out of sight, so a
    // later look can bring it back.
    if (valid_object(n))
        objects[n].y = 9999.0;
}

void set_cell_object(int n, const Cell_Object_Look& look)
{
    if (!valid_object(n))
        return;
    World_Object& o = objects[n];
    // Height and light apply to every look, since a hidden object is hidden by its y alone.
    // Position z and the sprite change only for a visible object that is not exploding.
    o.y = look.y;
    o.light = static_cast<std::uint8_t>(look.light);
    if (look.hidden || look.keep_sprite)
        return; // out of sight, or playing its explosion where it stands
    o.z = look.z;
    o.sprite = static_cast<std::int16_t>(look.sprite);
    Set_Object_Sprite(n);
}

bool explode_object(int n)
{
    char name[] = "spr_animated_explosion";
    const std::int32_t slot = Sprite_Bitmap_Slot(name);
    // A negative slot means the level has no such animation. The caller learns from false that
    // nothing was started.
    if (slot < 0 || !valid_object(n))
        return false;
    asign_animation_to_object(n, slot, 1, 0);
    return true;
}

int object_loops(int n) { return valid_object(n) && objects_e_stuff ? objects_e_stuff[n].loops : 0; }

void animate(double dt)
{
    if (!Level_Loaded())
        return;
    Update_Animated_Bitmaps(dt);
    Update_Moving_Cells(dt);
    Update_Animated_Objects(dt);
}

void set_horizon_shift(int shift) { Engine_Params.horizon_shift = shift; }

// The text goes through "%s" so that a percent sign in it is printed and not read as a format.
void fatal(const char* text) { Fatal_Error("%s", text); }

bool read_data_file(const char* name, std::string* bytes)
{
    std::size_t size = 0;
    std::uint8_t* data = kx_io_load_file(name, &size);
    if (!data)
        return false;
    // The copy uses the explicit size, so zero bytes in the file are kept. The loaded buffer
    // belongs to this function and is freed once copied; on failure the caller's string is
    // unchanged.
    bytes->assign(reinterpret_cast<const char*>(data), size);
    kx_mem_free(data);
    return true;
}

void ensure_board_level()
{
    // Any board level already loaded stays in place, whichever files it came from.
    if (!board_loaded)
        Load_Board_Level("level\\falrok.def", "level\\falrok.map");
}

} // namespace

void Board_World_Install(Rules_Host& host)
{
    host.fatal = fatal;
    host.read_file = read_data_file;
    host.animate = animate;
    host.set_horizon_shift = set_horizon_shift;
    host.ensure_board_level = ensure_board_level;
    host.geometry = geometry;
    host.set_world_cell = set_world_cell;
    host.create_object = create_object;
    host.find_object_with_sprite = find_object_with_sprite;
    host.hide_object = hide_object;
    host.set_cell_object = set_cell_object;
    host.explode_object = explode_object;
    host.object_loops = object_loops;
}

bool Load_Board_Level(const char* def_name, const char* map_name)
{
    // The names are stored before loading, so after a failure they name the level that was
    // attempted.
    def_file = def_name;
    map_file = map_name;
    const std::uint8_t result = Load_Level(def_name, map_name, 1);
    if (result != LOAD_LEVEL_OK) {
        if (result == LOAD_LEVEL_NO_DEF)
            Fatal_Error("Error opening the level file : %s", def_name);
        return false;
    }
    if (!Load_Transparency_Tables("data\\transp.tab")) {
        // Each failure from here on undoes the steps before it in reverse order, leaving nothing
        // half loaded.
        Free_Level();
        return false;
    }
    if (!Init_3D_Engine()) {
        Free_Transparency_Tables();
        Free_Level();
        return false;
    }
    Fog_Start = 5;
    Fog_Step = 1.0;
    Cell_Shading_On = 1;
    Object_Shading_On = 1;
    // Creates the cell objects, so it needs the loaded level's object table.
    Pieces_Init();
    Set_View_Size(Engine_Params.view_max_y, Engine_Params.view_max_x);
    board_loaded = true;
    return true;
}

void Draw_Loading()
{
    if (!Render_Target || !Level_Loaded())
        return;
    const char* text = Rules_Message(53);
    // Longer texts start further left, by 6 units a character: 10 characters start at 155 - 60 =
    // 95.
    const double x = 155 - 6 * static_cast<double>(std::strlen(text));
    Draw_Sprite_Text(text, x, 108, 0, 15, 0, 10, 8, 0, 0, 6);
    if (rules_host.present_frame)
        rules_host.present_frame();
}

void Free_Board_Level()
{
    if (!board_loaded)
        return;
    // This must come before the teardown, because Draw_Loading draws nothing once the level is
    // gone.
    Draw_Loading();
    Free_3D_Engine();
    Free_Transparency_Tables();
    Free_Level();
    // The cell objects went with the level, so their old first number must not be used again.
    first_cell_object = 0;
    board_loaded = false;
}

bool Board_Level_Loaded() { return board_loaded; }
const char* Board_Level_Def_Name() { return def_file.c_str(); }
const char* Board_Level_Map_Name() { return map_file.c_str(); }
