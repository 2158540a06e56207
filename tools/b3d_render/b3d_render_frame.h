// One frame of a board level as the game draws it: the level, its tables and the font loaded through the
// file layer, the engine started with the game's fog and shading, the background and the world drawn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The game's camera while a level is played, and its horizon shift (perspective value 216).
inline constexpr double kBoardCameraX = 142.0, kBoardCameraY = 14.0, kBoardCameraZ = 162.0;
inline constexpr int kBoardHorizonShift = -22 * 216 / 50;

struct Board_Scene {
    int width = 640, height = 480;
    std::vector<std::uint8_t> frame;
};

// Loads the level and the game's tables and starts the engine for a view of width x height; false after a
// fatal error (reported through Fatal_Error). Free with Board_Scene_Free.
bool Board_Scene_Load(Board_Scene& scene, const char* def_name, const char* map_name, int width, int height);
// The background and one world frame from the camera into scene.frame.
void Board_Scene_Draw(Board_Scene& scene, double x, double y, double z);
void Board_Scene_Free(Board_Scene& scene);
// Objects as the game's board holds them: one block object per play cell with the given sprite (0 leaves
// the cell empty), standing on the board floor.
void Board_Scene_Fill(int (*sprite_of)(int row, int column));
