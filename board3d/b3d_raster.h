// The pixel routines of the board engine: textured polygons, floor and ceiling trapezoids in rows, wall
// trapezoids in columns, world sprites, rectangle smoothing and lines. Everything is clipped to the view
// of Engine_Params and drawn into Render_Target; nothing is read outside a texture or a sprite picture.
#pragma once

#include <cstdint>

// Rows the polygon span tables hold: views of up to this many rows are drawn.
enum : int { SPAN_TABLE_ROWS = 4096 };

struct Polygon_Vertex {
    std::int32_t x, y; // screen
    std::int32_t u, v; // texels in 8.8
};
struct Polygon {
    std::uint8_t count; // at least 2
    Polygon_Vertex vertices[8];
};

// Pixels visited by the fillers' spans, columns and sprite rows since the last reset (for the benchmarks'
// overdraw figure; one addition per span, not per pixel).
extern std::uint64_t Raster_Pixel_Count;

// When set, surfaces (floors, ceilings, walls) and objects go through their shading row.
extern std::uint8_t Cell_Shading_On;
extern std::uint8_t Object_Shading_On;

void Scan_Polygon_Edge(const Polygon_Vertex& a, const Polygon_Vertex& b);
// Affine; texel (u mod 256, v mod 256) of the texture; colour 0 drawn.
void Fill_Textured_Polygon(const Polygon* polygon, const std::uint8_t* texture, const std::uint8_t* shading_row);
void Fill_Floor_Quad(std::int32_t xl1, std::int32_t xl2, std::int32_t xr1, std::int32_t xr2, std::int32_t y1,
                     std::int32_t y2, std::int32_t z1, std::int32_t z2, std::int32_t tr1, std::int32_t tr2,
                     const std::uint8_t* texture, std::uint8_t perspective, const std::uint8_t* shading_row);
void Fill_Wall_Quad(std::int32_t upper1, std::int32_t upper2, std::int32_t lower1, std::int32_t lower2, std::int32_t x1,
                    std::int32_t x2, std::int32_t z1, std::int32_t z2, std::int32_t u1, std::int32_t u2,
                    std::int32_t hleft, std::int32_t hright, const std::uint8_t* texture, std::uint8_t perspective,
                    std::uint8_t transparent, std::uint8_t blend, std::uint8_t bottom_align,
                    const std::uint8_t* shading_row, std::int16_t stretch);
void Draw_World_Sprite(std::int16_t object, double x, double y, double z, double left, double right, double upper,
                       double lower, const std::uint8_t* shading_row);
// Smooths a rectangle through transparency table 1; clipped to the frame, nothing for an empty one.
void Remap_Rectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t horizontal_passes,
                     std::int32_t vertical_passes);
void Draw_Vertical_Line(std::int32_t x, std::uint8_t colour);
void Draw_Horizontal_Line(std::int32_t y, std::int32_t x1, std::int32_t x2, std::uint8_t colour);
