// Render_World: rows far to near, columns outer to inner with the camera's column last, and in each cell
// the back wall, floor and ceiling, the objects, the side walls and the front wall. No depth buffer.
#include "b3d_render.h"

#include "b3d_error.h"
#include "b3d_image.h"
#include "b3d_model.h"
#include "b3d_object.h"
#include "b3d_raster.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// Draws the world as solid blocks, one per grid cell, whose floor heights form the top and ceiling
// heights the underside, looking towards smaller z. Init_3D_Engine must have allocated the tables
// and Set_View_Size set the projection before Render_World runs; without the tables or a world it
// draws nothing. Cells are painted over one another, each projecting its corners, picking the
// faces turned to the camera and handing them to the rasterisers with a shading row chosen by
// tint, light and distance.
std::uint8_t* Row_Length_Table = nullptr;
// Scratch memory in which draw_cell builds the Polygon for a sideways slope; each new one
// overwrites the last.
std::uint8_t* cua = nullptr;
std::int32_t Fog_Start = 8;
double Fog_Step = 1.0;

namespace {

using i64 = std::int64_t;

// Screen coordinates far beyond the view are held where the fillers' arithmetic stays exact.
std::int32_t screen(i64 v) { return static_cast<std::int32_t>(std::clamp<i64>(v, -(1 << 30), 1 << 30)); }

// For each distance in rows, finds how many columns to each side Render_World has to visit. The
// result depends on view_max_x, projection_x and cell_size, so it must be rebuilt when one of them
// changes.
void compute_row_lengths()
{
    const Engine_Params_Block& p = Engine_Params;
    const std::int32_t half = p.view_max_x / 2;
    for (int i = 0; i < ROW_LENGTH_ENTRIES; ++i) {
        const double d = static_cast<double>(i) * p.cell_size + 10;
        int entry = 2;
        // The largest n whose cell edge still lands inside the view wins, plus two columns of
        // margin. With cell_size 256, view_max_x 319 and projection_x 198, row 4 is 1034 away: n =
        // 3 lands at column 306 and n = 4 at 355, so the entry is 5. The largest entry, 102, fits
        // a byte.
        for (int n = 100; n >= 1; --n)
            if (static_cast<double>(n) * p.cell_size * p.projection_x / d + half < p.view_max_x) {
                entry = n + 2;
                break;
            }
        Row_Length_Table[i] = static_cast<std::uint8_t>(entry);
    }
}

const std::uint8_t* shading_table()
{
    return Transparency_Table_Count > SHADING_TABLE ? Transparency_Tables[SHADING_TABLE] : nullptr;
}

const std::uint8_t* light_row(int tint, int light, int depth)
{
    const std::uint8_t* table = shading_table();
    if (!table)
        return nullptr;
    const int t = std::min(tint, 15);
    int l = light;
    // Each row past Fog_Start costs Fog_Step levels: light 12 at depth 11, with the starting
    // values 8 and 1.0, becomes 9. With tint 2 that selects row 2 * 16 + 9 = 41 of the table, at
    // byte 10496.
    if (depth > Fog_Start)
        l = Trunc_To_Int(l - (depth - Fog_Start) * Fog_Step);
    l = std::clamp(l, 0, 15);
    return table + (t * 16 + l) * 256;
}

const std::uint8_t* texture_of(std::int16_t bitmap) { return Tile_Buffer + bitmap_index[bitmap].tile_offset; }

void draw_number(int value, std::int32_t x, std::int32_t y)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    Draw_Font_Text(text, x, y, Engine_Params.overlay_text_colour);
}

int digits(int value)
{
    char text[16];
    return std::snprintf(text, sizeof text, "%d", value);
}

// A neighbour cell hides the wall between them when it is as high and as low along the shared edge.
bool hides(const World_Cell* neighbour, int own_floor_a, int own_floor_b, int own_ceiling_a, int own_ceiling_b,
           int corner_a, int corner_b)
{
    if (!neighbour || neighbour->tile == 0 || tiles[neighbour->tile].floor_bitmap == -1)
        return false;
    // Being at least as high and as low at both shared corners means the neighbour's block covers
    // this face completely, so drawing it would be wasted.
    return own_floor_a <= neighbour->floor[corner_a] && own_floor_b <= neighbour->floor[corner_b] &&
           own_ceiling_a >= neighbour->ceiling[corner_a] && own_ceiling_b >= neighbour->ceiling[corner_b];
}

struct Frame {
    double x, y, z;
    std::uint8_t mode;
    std::int32_t camera_column, camera_row;
    std::int32_t overlay_column, overlay_row;
};

// The camera looks towards smaller z, so the order wanted is ascending z. The list itself is
// reordered and stays that way after the frame. A swap restarts from the front; only strictly
// greater values swap, which also guarantees that the loop ends.
void sort_by_depth(Cell_Object_List& list)
{
    // Farthest first; equal depths keep their order.
    for (int i = 0; i + 1 < list.count;) {
        if (objects[list.objects[i]].z > objects[list.objects[i + 1]].z) {
            std::swap(list.objects[i], list.objects[i + 1]);
            i = 0;
        } else {
            ++i;
        }
    }
}

// Clips each object to the cell's sides as seen at the object's own depth and, over a block, to
// its top or underside. xl and xr are offsets from the camera, and fl and ce heights relative to
// it.
void draw_objects(const Frame& f, Cell_Object_List& list, const World_Cell* cell, double xl, double xr,
                  const double fl[4], const double ce[4])
{
    const Engine_Params_Block& p = Engine_Params;
    const std::int32_t c = p.cell_size;
    if (list.count >= 2)
        sort_by_depth(list);
    for (int i = 0; i < list.count; ++i) {
        const std::int16_t n = list.objects[i];
        const World_Object& o = objects[n];
        const std::uint8_t* row = nullptr;
        if (Object_Shading_On)
            row = light_row(o.tint, o.light, f.camera_row - Trunc_To_Int(o.z / c));
        const double inverse = 1.0 / (f.z - o.z);
        const double l0 = p.centre_x + xl * p.projection_x * inverse;
        const double r0 = p.centre_x + xr * p.projection_x * inverse;
        double left = l0 - 1, right = r0 + 1;
        // Opaque sprites may spill a pixel past the cell's sides, but a pixel blended twice would
        // be mixed twice, so the side nearer the centre is pulled in by two pixels instead.
        if (o.blend != 0) {
            left = l0 > p.centre_x ? l0 + 2 : l0 - 1;
            right = p.centre_x >= r0 ? r0 - 2 : r0 + 1;
        }
        double upper = 999.0, lower = -999.0;
        if (cell && cell->tile != 0 && tiles[cell->tile].right_wall_bitmap != -1) {
            const std::int32_t fmin =
                std::min({Trunc_To_Int(fl[0]), Trunc_To_Int(fl[1]), Trunc_To_Int(fl[2]), Trunc_To_Int(fl[3])});
            const std::int32_t m = Trunc_To_Int(o.z) % c;
            // fmin is relative to the camera, so f.y brings it back to a world height. A sprite
            // whose head reaches the block's lowest top corner is cut off below the top; any other
            // is treated as under the block and cut off above the underside.
            if (fmin + f.y <= o.y + o.height) {
                lower = fl[0] == fl[2] && fl[0] != fl[1] ? Trunc_To_Int(Trunc_To_Int(m * (fl[0] - fl[1]) / c) + fl[1])
                                                         : fmin;
            } else {
                upper = ce[0] == ce[2] && ce[0] != ce[1] ? Trunc_To_Int(Trunc_To_Int(m * (ce[0] - ce[1]) / c) + ce[1])
                                                         : std::max({Trunc_To_Int(ce[0]), Trunc_To_Int(ce[1]),
                                                                     Trunc_To_Int(ce[2]), Trunc_To_Int(ce[3])});
            }
        }
        Draw_World_Sprite(n, f.x, f.y, f.z, left, right, upper, lower, row);
    }
}

// The screen row where the line through (xa, ya) and (xb, yb) meets column x, as the sloped faces test it.
std::int32_t slope_row(std::int32_t xa, std::int32_t ya, std::int32_t xb, std::int32_t yb, std::int32_t x)
{
    if (xb == xa)
        return yb <= ya ? 9999 : -9999;
    std::int32_t l = Trunc_To_Int(static_cast<double>(yb - ya) / (xb - xa) * (x - xa) + ya);
    if (xb < xa)
        l = -l;
    return l;
}

// far and near are the distances to the cell's two edges along z; the caller keeps far at 5 or
// more. Corner arrays run near left, far left, near right, far right. The steps must keep their
// order, since later faces simply cover earlier ones.
void draw_cell(const Frame& f, std::int32_t r, std::int32_t c, std::int32_t d, double far, double near)
{
    const Engine_Params_Block& p = Engine_Params;
    const std::int32_t size = p.cell_size;
    World_Cell* cell = World_Cell_At(c, r);
    Cell_Object_List* list = cell ? &tiles_obj[r * p.world_width + c] : nullptr;
    const std::int16_t tile = cell ? cell->tile : 0;
    const bool overlay = f.mode != 0 && r == f.overlay_row && c == f.overlay_column && cell;
    if (f.mode == 0 && tile == 0 && (!list || list->count == 0))
        return;
    const double xl = static_cast<double>(c) * size - f.x, xr = static_cast<double>(c + 1) * size - f.x;
    double v_near = p.floor_texture_size - 1.15, w_near = p.wall_texture_width - 1.15;
    double zn = near;
    const std::uint8_t* row = nullptr;
    if (tile && Cell_Shading_On)
        row = light_row(cell->tint, cell->light, d);
    double fl[4] = {}, ce[4] = {};
    if (tile)
        for (int i = 0; i < 4; ++i) {
            fl[i] = cell->floor[i] - f.y;
            ce[i] = cell->ceiling[i] - f.y;
        }
    // A cell that reaches closer than 5, or behind the camera, is cut at distance 5. t is the
    // share kept, measured from the far edge: far = 200 and near = -56 give 195 / 256, about 0.76.
    // Heights and texture lengths shrink by the same share, so slope and texture stay where they
    // were.
    if (zn < 5.0) {
        const double t = (far - 5) / (far - zn);
        fl[0] = fl[1] + (fl[0] - fl[1]) * t;
        fl[2] = fl[3] + (fl[2] - fl[3]) * t;
        ce[0] = ce[1] + (ce[0] - ce[1]) * t;
        ce[2] = ce[3] + (ce[2] - ce[3]) * t;
        v_near *= t;
        w_near *= t;
        zn = 5.0;
    }
    const i64 cx = p.centre_x, cy = p.centre_y;
    const double kx = p.projection_x, ky = p.projection_y;
    const std::int32_t x_nl = screen(cx + Trunc_To_Int(xl * kx / zn)), x_fl = screen(cx + Trunc_To_Int(xl * kx / far));
    const std::int32_t x_nr = screen(cx + Trunc_To_Int(xr * kx / zn)), x_fr = screen(cx + Trunc_To_Int(xr * kx / far));
    std::int32_t y_f[4] = {}, y_k[4] = {};
    auto project = [&](double h, double distance) { return screen(cy - Trunc_To_Int(h * ky / distance)); };
    if (tile) {
        y_f[0] = project(fl[0], zn);
        y_f[1] = project(fl[1], far);
        y_f[2] = fl[2] == fl[0] ? y_f[0] : project(fl[2], zn);
        y_f[3] = fl[3] == fl[1] ? y_f[1] : project(fl[3], far);
        y_k[0] = project(ce[0], zn);
        y_k[1] = project(ce[1], far);
        y_k[2] = ce[2] == ce[0] ? y_k[0] : project(ce[2], zn);
        y_k[3] = ce[3] == ce[1] ? y_k[1] : project(ce[3], far);
    }
    const std::int32_t h_near = screen(Trunc_To_Int(p.wall_texture_height * ky / zn));
    const std::int32_t h_far = screen(Trunc_To_Int(p.wall_texture_height * ky / far));
    const std::uint8_t overlay_colour = tile && f.mode == 1 ? p.overlay_colour_1 : p.overlay_colour_2;
    const bool numbers = f.mode == 1 && !p.overlay_numbers_off;
    if (overlay) {
        Draw_Vertical_Line(x_fl, overlay_colour);
        Draw_Vertical_Line(x_fr, overlay_colour);
        if (tile) {
            Draw_Horizontal_Line(y_f[1] - 1, x_fl, x_fr, overlay_colour);
            Draw_Horizontal_Line(y_k[1] + 1, x_fl, x_fr, overlay_colour);
        }
        if (numbers && tile) {
            draw_number(cell->floor[1], x_fl - 6 * digits(cell->floor[1]) - 2, 2);
            draw_number(cell->floor[3], x_fr + 2, 2);
            draw_number(cell->ceiling[1], x_fl - 6 * digits(cell->ceiling[1]) - 2, p.view_max_y - 9);
            draw_number(cell->ceiling[3], x_fr + 2, p.view_max_y - 9);
        }
    }
    if (!cell)
        return;
    if (tile) {
        const Tile_Def& t = tiles[tile];
        const std::uint8_t persp = zn < p.perspective_distance ? 1 : 0;
        auto wall = [&](std::int16_t bitmap, std::int32_t upper1, std::int32_t upper2, std::int32_t lower1,
                        std::int32_t lower2, std::int32_t x1, std::int32_t x2, std::int32_t z1, std::int32_t z2,
                        std::int32_t u1, std::int32_t u2, std::int32_t hleft, std::int32_t hright,
                        std::int16_t stretch) {
            const Bitmap_Entry& b = bitmap_index[bitmap];
            Fill_Wall_Quad(upper1, upper2, lower1, lower2, x1, x2, z1, z2, u1, u2, hleft, hright, texture_of(bitmap),
                           persp, b.transparent, b.blend, b.bottom_align, row, stretch);
        };
        const std::int32_t far_depth = Trunc_To_Int(far), near_depth = Trunc_To_Int(zn);
        const std::int32_t wall_near = Trunc_To_Int(w_near * 65536);
        if (p.draw_walls && t.back_wall_bitmap != -1)
            wall(t.back_wall_bitmap, y_f[1], y_f[3], y_k[1], y_k[3], x_fl, x_fr, far_depth, far_depth, 0,
                 Trunc_To_Int((p.wall_texture_width - 1.05) * 65536), h_near, h_near, t.back_wall_stretch);
        if (p.draw_floors) {
            const std::int32_t z_near = Trunc_To_Int(zn * 256), z_far = Trunc_To_Int(far * 256);
            const std::int32_t v_start = Trunc_To_Int(v_near * 65536);
            // A top that is level from side to side has one depth per screen row even when it
            // slopes away, so Fill_Floor_Quad can draw it. It is visible only when its near edge
            // lies lower on the screen than its far one; for the underside the test is reversed.
            if (fl[0] == fl[2] && y_f[0] > y_f[1] && t.floor_bitmap != -1)
                Fill_Floor_Quad(x_nl, x_fl, x_nr, x_fr, y_f[0], y_f[1], z_near, z_far, v_start, 0,
                                texture_of(t.floor_bitmap), persp, row);
            if (ce[0] == ce[2] && y_k[1] > y_k[0] && t.ceiling_bitmap != -1)
                Fill_Floor_Quad(x_nl, x_fl, x_nr, x_fr, y_k[0], y_k[1], z_near, z_far, v_start, 0,
                                texture_of(t.ceiling_bitmap), persp, row);
            const std::int32_t u_far = p.floor_texture_size * 256 - 64, v_edge = Trunc_To_Int(v_near * 256 - 64);
            auto polygon = [&](const std::int32_t* ys, std::int16_t bitmap) {
                auto* poly = reinterpret_cast<Polygon*>(cua);
                poly->count = 4;
                // The vertices go round the outline, near left, far left, far right, near right,
                // so ys is read in the order 0, 1, 3, 2. In plain index order two edges would
                // cross.
                poly->vertices[0] = {x_nl, ys[0], 64, v_edge};
                poly->vertices[1] = {x_fl, ys[1], 64, 64};
                poly->vertices[2] = {x_fr, ys[3], u_far, 64};
                poly->vertices[3] = {x_nr, ys[2], u_far, v_edge};
                Fill_Textured_Polygon(poly, texture_of(bitmap), row);
            };
            if (fl[0] != fl[2] && t.floor_bitmap != -1 && y_f[0] > slope_row(x_fl, y_f[1], x_nr, y_f[2], x_nl))
                polygon(y_f, t.floor_bitmap);
            if (ce[0] != ce[2] && t.ceiling_bitmap != -1 && slope_row(x_fl, y_k[1], x_nr, y_k[2], x_nl) > y_k[0])
                polygon(y_k, t.ceiling_bitmap);
        }
        draw_objects(f, *list, cell, xl, xr, fl, ce);
        if (p.draw_walls) {
            // Without a top or an underside the block can be looked into, so side walls turned
            // away from the camera are drawn as well.
            const bool open_side = t.floor_bitmap == -1 || t.ceiling_bitmap == -1;
            const std::int16_t* own_f = cell->floor;
            const std::int16_t* own_k = cell->ceiling;
            // A left side faces the camera when its near end is further right than its far end,
            // which happens for cells right of the camera. It touches the neighbour's corners 2
            // and 3.
            if (t.left_wall_bitmap != -1 && (x_nl > x_fl || open_side) &&
                !hides(c > 0 ? World_Cell_At(c - 1, r) : nullptr, own_f[0], own_f[1], own_k[0], own_k[1], 2, 3))
                wall(t.left_wall_bitmap, y_f[1], y_f[0], y_k[1], y_k[0], x_fl, x_nl, far_depth, near_depth, 0,
                     wall_near, x_fl <= x_nl ? h_far : h_near, x_fl <= x_nl ? h_near : h_far, t.left_wall_stretch);
            if (t.right_wall_bitmap != -1 && (x_nr < x_fr || open_side) &&
                !hides(c < p.world_width - 1 ? World_Cell_At(c + 1, r) : nullptr, own_f[2], own_f[3], own_k[2],
                       own_k[3], 0, 1))
                wall(t.right_wall_bitmap, y_f[2], y_f[3], y_k[2], y_k[3], x_nr, x_fr, near_depth, far_depth, wall_near,
                     0, x_nr <= x_fr ? h_near : h_far, x_nr <= x_fr ? h_far : h_near, t.right_wall_stretch);
            // zn differs from near when the cell was cut at distance 5; its front face is then too
            // close or behind the camera and is left out.
            if (zn == near && t.front_wall_bitmap != -1 &&
                !hides(r < p.world_height - 1 ? World_Cell_At(c, r + 1) : nullptr, own_f[0], own_f[2], own_k[0],
                       own_k[2], 1, 3))
                wall(t.front_wall_bitmap, y_f[0], y_f[2], y_k[0], y_k[2], x_nl, x_nr, near_depth, near_depth, 0,
                     wall_near, h_near, h_near, t.front_wall_stretch);
        }
    } else {
        draw_objects(f, *list, cell, xl, xr, fl, ce);
    }
    if (overlay) {
        Draw_Vertical_Line(x_nl, overlay_colour);
        Draw_Vertical_Line(x_nr, overlay_colour);
        if (tile) {
            Draw_Horizontal_Line(y_f[0] - 1, x_nl, x_nr, overlay_colour);
            Draw_Horizontal_Line(y_k[0] + 1, x_nl, x_nr, overlay_colour);
        }
        if (numbers) {
            if (tile) {
                draw_number(cell->floor[0], x_nl - 6 * digits(cell->floor[0]) - 2, 12);
                draw_number(cell->floor[2], x_nr + 2, 12);
                draw_number(cell->ceiling[0], x_nl - 6 * digits(cell->ceiling[0]) - 2, p.view_max_y - 19);
                draw_number(cell->ceiling[2], x_nr + 2, p.view_max_y - 19);
            }
            const std::int32_t mid = x_nl + (x_nr - x_nl) / 2;
            draw_number(tile, mid - 3 * digits(tile), 25);
            draw_number(cell->tint, mid - 3 * digits(cell->tint), 55);
            draw_number(cell->light, mid - 3 * digits(cell->light), 65);
            const int length = digits(r);
            Draw_Font_Text("(", x_nr + 4, 30, p.overlay_text_colour);
            draw_number(r, x_nr + 10, 30);
            Draw_Font_Text(",", x_nr + 12 + 6 * length, 30, p.overlay_text_colour);
            draw_number(c, x_nr + 18 + 6 * length, 30);
            Draw_Font_Text(")", x_nr + 18 + 6 * length + 6 * digits(c), 30, p.overlay_text_colour);
        }
    }
}

// Finds the height of a cell's top or underside at a point from three corners, so it expects a
// surface that is flat or slopes along one axis. An empty or missing cell gives -9999.
double height_at(double x, double z, bool floor)
{
    const std::int32_t c = Engine_Params.cell_size;
    const World_Cell* cell = World_Cell_At(Trunc_To_Int(x / c), Trunc_To_Int(z / c));
    if (!cell || cell->tile == 0)
        return -9999.0;
    const std::int16_t* h = floor ? cell->floor : cell->ceiling;
    if (h[0] == h[1] && h[0] == h[2])
        return h[0];
    // Equal corners on the left side mean the slope runs along x: with c = 256, x = 320, h[0] = 0
    // and h[2] = 128, the point is 64 into the cell and the height is 32.
    if (h[0] == h[1])
        return h[0] + static_cast<double>(Trunc_To_Int(x) % c) * (h[2] - h[0]) / c;
    return h[1] + static_cast<double>(Trunc_To_Int(z) % c) * (h[0] - h[1]) / c;
}

} // namespace

// Can be called again: it first releases what an earlier call allocated, then restores the fog and
// shading defaults. If either buffer is missing both are freed, so the engine is not left half set
// up.
bool Init_3D_Engine()
{
    Free_3D_Engine();
    Cell_Shading_On = 0;
    Object_Shading_On = 0;
    Engine_Params.horizon_shift = 0;
    Fog_Start = 8;
    Fog_Step = 1.0;
    Init_Sprite_Font_Map();
    cua = static_cast<std::uint8_t*>(Alloc_Named(1000, "cua in init 3d engine"));
    Row_Length_Table =
        static_cast<std::uint8_t*>(Alloc_Named(ROW_LENGTH_ENTRIES, "row lenght table in init 3d engine"));
    if (!cua || !Row_Length_Table) {
        Free_3D_Engine();
        Fatal_Error("Not enough memory!");
        return false;
    }
    compute_row_lengths();
    return true;
}

void Free_3D_Engine()
{
    if (cua)
        Safe_Free(cua);
    if (Row_Length_Table)
        Safe_Free(Row_Length_Table);
    // The cleared pointers let this be called twice and make Render_World return at once.
    cua = nullptr;
    Row_Length_Table = nullptr;
}

// Takes the last row and the last column, in that order, not sizes: 199 and 319 mean 320 by 200
// pixels. A refused size leaves the previous view in force.
void Set_View_Size(std::int32_t max_y, std::int32_t max_x)
{
    if (max_x < 0 || max_y < 0 || max_y >= SPAN_TABLE_ROWS) {
        Fatal_Error("A view of %i x %i pixels cannot be drawn (at most %i rows)", max_x + 1, max_y + 1,
                    SPAN_TABLE_ROWS);
        return;
    }
    Engine_Params_Block& p = Engine_Params;
    p.view_max_y = max_y;
    p.view_max_x = max_x;
    // Whole-number divisions, left to right: 319 gives 159, 31800 and then 198; a last row of 199
    // gives 99, 16434 and then 164.
    p.projection_x = (max_x / 2 * 200) / 160;
    p.projection_y = (max_y / 2 * 166) / 100;
    p.centre_x = (max_x + 1) / 2;
    p.centre_y = (max_y + 1) / 2;
    Resize_Background(static_cast<std::int32_t>(static_cast<i64>(p.background_scale_y) * (max_y + 1) / 100),
                      static_cast<std::int32_t>(static_cast<i64>(p.background_scale_x) * (max_x + 1) / 100));
    // The table follows the view: one computed for another width would leave cells out or visit too many.
    if (Row_Length_Table)
        compute_row_lengths();
}

void Render_World(double x, double y, double z, std::uint8_t mode)
{
    if (!world || !tiles_obj || !Row_Length_Table || !cua || !Render_Target || !bitmap_index)
        return;
    Engine_Params_Block& p = Engine_Params;
    // The horizon shift goes into the shared centre so that sprites, which read it themselves,
    // move with the walls. It is put back at the end; returning in between would make the shift
    // add up from frame to frame.
    const std::int32_t saved_centre_y = p.centre_y;
    p.centre_y += static_cast<std::int32_t>(static_cast<i64>(p.horizon_shift) * p.view_max_y / 100);
    const std::int32_t c = p.cell_size;
    Frame f{x, y, z, mode, Trunc_To_Int(x / c), Trunc_To_Int(z / c), 0, 0};
    f.overlay_column = f.camera_column;
    f.overlay_row = f.camera_row - 4;
    const std::int32_t depth = std::clamp(p.view_depth, 0, ROW_LENGTH_ENTRIES - 1);
    for (i64 r = static_cast<i64>(f.camera_row) - depth; r <= f.camera_row; ++r) {
        const std::int32_t d = static_cast<std::int32_t>(f.camera_row - r);
        const double far = z - static_cast<double>(r) * c, near = z - static_cast<double>(r + 1) * c;
        if (far < 5.0)
            continue;
        const std::int32_t n = Row_Length_Table[d];
        const auto row = static_cast<std::int32_t>(std::clamp<i64>(r, INT32_MIN, INT32_MAX));
        // Left columns run inwards, then right columns inwards to the camera's own: n = 2 visits
        // -2, -1, 2, 1, 0. Cells nearer the middle thereby cover the outer ones.
        for (i64 k = -n; k <= -1; ++k)
            draw_cell(f, row, static_cast<std::int32_t>(std::clamp<i64>(f.camera_column + k, INT32_MIN, INT32_MAX)), d,
                      far, near);
        for (i64 k = n; k >= 0; --k)
            draw_cell(f, row, static_cast<std::int32_t>(std::clamp<i64>(f.camera_column + k, INT32_MIN, INT32_MAX)), d,
                      far, near);
    }
    p.centre_y = saved_centre_y;
}

double Floor_Height_At(double x, double z) { return height_at(x, z, true); }
double Ceiling_Height_At(double x, double z) { return height_at(x, z, false); }
