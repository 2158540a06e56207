// The scene of b3d_render, shared with the tests and the benchmark.
#include "b3d_render_frame.h"

#include "b3d_error.h"
#include "b3d_image.h"
#include "b3d_level.h"
#include "b3d_model.h"
#include "b3d_object.h"
#include "b3d_raster.h"
#include "b3d_render.h"

// Brings up the level, the tables, the font and the 3D engine, then draws single frames into the
// byte buffer held by the scene. Loading comes first: filling the board reads the sprite sizes and
// world height, and drawing needs the engine running. The level, the engine and its objects are
// global, so freeing through one scene ends them for another as well.
bool Board_Scene_Load(Board_Scene& scene, const char* def_name, const char* map_name, int width, int height)
{
    scene.width = width;
    scene.height = height;
    scene.frame.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    const std::uint8_t result = Load_Level(def_name, map_name, 1);
    if (result == LOAD_LEVEL_NO_DEF)
        Fatal_Error("Error opening the level file : %s", def_name);
    if (result != LOAD_LEVEL_OK)
        return false;
    if (!Load_Transparency_Tables("data\\transp.tab") || !Load_Editor_Font("data\\font.dat") || !Init_3D_Engine()) {
        Board_Scene_Free(scene);
        return false;
    }
    Fog_Start = 5;
    Fog_Step = 1.0;
    Cell_Shading_On = 1;
    Object_Shading_On = 1;
    // The constant works out in whole numbers to -4752 / 50 = -95.
    Engine_Params.horizon_shift = kBoardHorizonShift;
    // Height goes first, and both are last indexes: a 640 x 480 scene passes 479 and 639.
    Set_View_Size(height - 1, width - 1);
    return Fatal_Error_Count() == 0;
}

void Board_Scene_Draw(Board_Scene& scene, double x, double y, double z)
{
    Render_Target = scene.frame.data();
    Draw_Background(x, y);
    Render_World(x, y, z, 0);
    // Keeps no pointer into the frame's storage after the call.
    Render_Target = nullptr;
}

void Board_Scene_Free(Board_Scene&)
{
    Free_3D_Engine();
    Free_Transparency_Tables();
    Free_Editor_Font();
    Free_Level();
}

void Board_Scene_Fill(int (*sprite_of)(int row, int column))
{
    const Engine_Params_Block& p = Engine_Params;
    const double b = p.cell_size, s = sprites[1].width, h = p.world_height;
    for (int r = 0; r < 14; ++r)
        for (int c = 1; c <= 10; ++c) {
            const int sprite = sprite_of(r, c);
            const double x = 33 * b + (c - 1) * b / 2 + s / 2, z = (h - 10) * b + r * b / 2 + s / 2;
            // An empty cell still gets an object, with sprite 1 and y 9999 in place of -12.
            const std::int32_t n =
                Create_Object(static_cast<std::int16_t>(sprite ? sprite : 1), x, sprite ? -12.0 : 9999.0, z);
            if (n)
                objects[n].light = 100;
        }
}
