// The world renderer: the view geometry, the row length table, the painter's walk over the cells from far
// to near, the editor overlay and the height queries.
#pragma once

#include <cstdint>

enum : int { ROW_LENGTH_ENTRIES = 31 };

extern std::uint8_t* Row_Length_Table; // cells drawn on each side of the camera column, by depth 0..30
extern std::uint8_t* cua;              // the work block the polygons are built in
extern std::int32_t Fog_Start;
extern double Fog_Step;

// After Load_Level and Load_Transparency_Tables; false (reported) when its blocks cannot be had.
bool Init_3D_Engine();
void Free_3D_Engine();
// The view is max_x + 1 by max_y + 1 pixels. Also rescales the background and, once the engine is
// started, recomputes the row length table for the new width. Views beyond the span tables are refused.
void Set_View_Size(std::int32_t max_y, std::int32_t max_x);
// One frame from the camera at (x, y, z) into Render_Target; mode 0 draws the world only, 1 adds the editor
// overlay with its numbers, any other value the overlay without them.
void Render_World(double x, double y, double z, std::uint8_t mode);
// Height of the world at a point; -9999.0 outside the world or on an empty cell.
double Floor_Height_At(double x, double z);
double Ceiling_Height_At(double x, double z);
