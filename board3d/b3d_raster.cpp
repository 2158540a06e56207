// Rasterisers: spans stepped in 16.16 fixed point (held in 64 bits, so no input can overflow them),
// texels read through shading rows and transparency tables.
#include "b3d_raster.h"

#include "b3d_image.h"
#include "b3d_model.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

// Fills an 8-bit picture: each routine clips its shape to the view, steps texture coordinates
// along rows or columns, and passes texels through a shading row or a blend table before storing
// them. Polygons take two stages, edges first widening the spans kept in one shared table and the
// fill then reading them back, so only one polygon can be in progress. Floors run in rows and
// walls in columns, since depth is constant along those lines and one perspective division serves
// each. Nothing tests depth, so later calls cover earlier ones.
std::uint64_t Raster_Pixel_Count = 0;
std::uint8_t Cell_Shading_On = 0;
std::uint8_t Object_Shading_On = 0;

namespace {

using i64 = std::int64_t;

// Left x, u, v and right x, u, v of each screen row of the polygon being filled.
struct Span_Row {
    i64 left_x, left_u, left_v, right_x, right_u, right_v;
};
Span_Row Span_Tables[SPAN_TABLE_ROWS];

std::int32_t max_x() { return Engine_Params.view_max_x; }
// Capped by the span table as well as by the view, so a row within this limit is also a valid
// index into Span_Tables.
std::int32_t max_y() { return std::min(Engine_Params.view_max_y, static_cast<std::int32_t>(SPAN_TABLE_ROWS - 1)); }
std::int32_t stride() { return Engine_Params.view_max_x + 1; }
std::uint8_t* row_at(i64 y) { return Render_Target + y * stride(); }

// A shading row applies only when its kind of shading is on and it is not the row that changes nothing.
const std::uint8_t* active_shade(const std::uint8_t* row, std::uint8_t on)
{
    return on && row && row != Identity_Shade_Row ? row : nullptr;
}

std::int32_t clamp_index(i64 v, std::int32_t size)
{
    // size must be at least 1, since std::clamp needs an upper bound not below the lower one. With
    // size 64, -3 gives 0 and 70 gives 63.
    return static_cast<std::int32_t>(std::clamp<i64>(v, 0, size - 1));
}

std::int32_t wrap_index(i64 v, std::int32_t size)
{
    // The remainder takes the sign of v, so negatives need one more size: for size 96, -1 stays -1
    // and then becomes 95, while 100 gives 4.
    const i64 r = v % size;
    return static_cast<std::int32_t>(r < 0 ? r + size : r);
}

// Scratch rows of Draw_World_Sprite, grown to the widest sprite drawn so far (main thread only).
std::vector<std::int32_t> sprite_columns;
std::vector<std::uint8_t> sprite_texels, sprite_colours;

// Rows are built and read in whole words: byte stores read back as a word would stall on every word.
// Two bytes as the low half-word, the first one lowest; words are built as a tree, not a chain of shifts.
std::uint64_t pair(std::uint8_t first, std::uint8_t second) { return first | static_cast<std::uint64_t>(second) << 8; }

// texel[c] := src[column[c]].
void gather_row(std::uint8_t* texel, const std::uint8_t* src, const std::int32_t* column, i64 n)
{
    i64 c = 0;
    for (; c + 8 <= n; c += 8) {
        const std::int32_t* at = column + c;
        // The first texel sits in the lowest byte, so copying the word out gives the texels in
        // screen order on a little-endian machine. shade_row counts its bytes the same way.
        const std::uint64_t word = (pair(src[at[0]], src[at[1]]) | pair(src[at[2]], src[at[3]]) << 16) |
                                   (pair(src[at[4]], src[at[5]]) | pair(src[at[6]], src[at[7]]) << 16) << 32;
        std::memcpy(texel + c, &word, 8);
    }
    for (; c < n; ++c)
        texel[c] = src[column[c]];
}

// colour[c] := shade[texel[c]].
void shade_row(std::uint8_t* colour, const std::uint8_t* texel, const std::uint8_t* shade, i64 n)
{
    i64 c = 0;
    for (; c + 8 <= n; c += 8) {
        std::uint64_t in;
        std::memcpy(&in, texel + c, 8);
        auto at = [&](int k) { return shade[in >> (8 * k) & 0xFF]; };
        const std::uint64_t out =
            (pair(at(0), at(1)) | pair(at(2), at(3)) << 16) | (pair(at(4), at(5)) | pair(at(6), at(7)) << 16) << 32;
        std::memcpy(colour + c, &out, 8);
    }
    for (; c < n; ++c)
        colour[c] = shade[texel[c]];
}

// out[c] := colour[c] wherever texel[c] is not colour 0, eight pixels a word.
void put_opaque(std::uint8_t* out, const std::uint8_t* texel, const std::uint8_t* colour, i64 n)
{
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
    i64 c = 0;
    for (; c + 8 <= n; c += 8) {
        std::uint64_t t, v, o;
        std::memcpy(&t, texel + c, 8);
        std::memcpy(&v, colour + c, 8);
        std::memcpy(&o, out + c, 8);
        // Adding 7F to the low seven bits carries into the top bit unless they are all zero: 01
        // gives 80, 00 gives 7F. Or-ing t back in catches 80, whose low bits are zero. The largest
        // sum is FE, so no byte spills into the next.
        const std::uint64_t opaque = (((t & low7) + low7) | t) & ~low7; // the top bit of every non-zero byte
        const std::uint64_t mask = (opaque >> 7) * 0xFF;
        o = (v & mask) | (o & ~mask);
        std::memcpy(out + c, &o, 8);
    }
    for (; c < n; ++c)
        if (texel[c])
            out[c] = colour[c];
}

} // namespace

// Walks one edge a row at a time and stretches each row's span to include it, storing the texel
// position of a point that becomes an end. The two vertices may come in either order. The rows
// must have been reset first, or the spans of an earlier polygon would be widened instead.
void Scan_Polygon_Edge(const Polygon_Vertex& first, const Polygon_Vertex& second)
{
    if (first.y == second.y)
        return;
    const Polygon_Vertex& a = first.y < second.y ? first : second;
    const Polygon_Vertex& b = first.y < second.y ? second : first;
    const std::int32_t n = max_y();
    if (b.y < 0 || a.y > n)
        return;
    const i64 dy = static_cast<i64>(b.y) - a.y;
    // Slope in 16.16 columns per row. From (10, 0) to (20, 4) it is 163840, or 2.5, so rows 0 to 4
    // get columns 10, 12, 15, 17 and 20.
    const i64 dx = ((static_cast<i64>(b.x) - a.x) << 16) / dy;
    const i64 du = ((static_cast<i64>(b.u) - a.u) << 8) / dy;
    const i64 dv = ((static_cast<i64>(b.v) - a.v) << 8) / dy;
    i64 x = static_cast<i64>(a.x) << 16, u = static_cast<i64>(a.u) << 8, v = static_cast<i64>(a.v) << 8;
    const i64 last = std::min<i64>(b.y, n);
    i64 y = a.y;
    if (y < 0) {
        x += dx * -y;
        u += du * -y;
        v += dv * -y;
        y = 0;
    }
    for (; y <= last; ++y) {
        Span_Row& row = Span_Tables[y];
        const i64 xi = x >> 16;
        // Both tests run for each point, since the first one to reach a reset row has to become
        // its left and right end at once. Strict comparisons keep the earlier edge's texels when
        // columns tie.
        if (xi < row.left_x) {
            row.left_x = xi;
            row.left_u = u;
            row.left_v = v;
        }
        if (xi > row.right_x) {
            row.right_x = xi;
            row.right_u = u;
            row.right_v = v;
        }
        x += dx;
        u += du;
        v += dv;
    }
}

// Resets the rows the polygon covers, scans its edges into them, then draws each row from its left
// to its right end. A row keeps just one span, so the outline must not split into two parts on a
// row; a convex one meets this.
void Fill_Textured_Polygon(const Polygon* polygon, const std::uint8_t* texture, const std::uint8_t* shading_row)
{
    if (!Render_Target || !texture || polygon->count < 2)
        return;
    const std::int32_t m = max_x(), n = max_y();
    const int count = std::min<int>(polygon->count, 8);
    i64 top = polygon->vertices[0].y, bottom = top;
    for (int i = 1; i < count; ++i) {
        top = std::min<i64>(top, polygon->vertices[i].y);
        bottom = std::max<i64>(bottom, polygon->vertices[i].y);
    }
    if (bottom < 0 || top > n)
        return;
    top = std::max<i64>(top, 0);
    bottom = std::min<i64>(bottom, n);
    for (i64 y = top; y <= bottom; ++y) {
        // The ends start crossed over, so a column between the two limits replaces both. A row
        // that no edge reaches keeps right far below left and draws nothing.
        Span_Tables[y].left_x = 10000;
        Span_Tables[y].right_x = -10000;
    }
    for (int i = 0; i + 1 < count; ++i)
        Scan_Polygon_Edge(polygon->vertices[i], polygon->vertices[i + 1]);
    Scan_Polygon_Edge(polygon->vertices[count - 1], polygon->vertices[0]);
    const std::uint8_t* shade = active_shade(shading_row, Cell_Shading_On);
    const std::int32_t size = Engine_Params.floor_texture_size;
    i64 du = 0, dv = 0;
    for (i64 y = top; y <= bottom; ++y) {
        const Span_Row& row = Span_Tables[y];
        i64 xl = row.left_x, xr = row.right_x;
        const i64 w = xr - xl;
        i64 u = row.left_u, v = row.left_v;
        // w counts steps, not pixels: a span from 10 to 14 has w = 4 and five pixels. A
        // single-pixel row has w = 0, skips the division and uses the left end's texel.
        if (w > 0) {
            du = (row.right_u - row.left_u) / w;
            dv = (row.right_v - row.left_v) / w;
        }
        if (xl < 0 && w >= 0) {
            u += du * -xl;
            v += dv * -xl;
            xl = 0;
        }
        xr = std::min<i64>(xr, m);
        std::uint8_t* out = row_at(y);
        if (xr >= xl)
            Raster_Pixel_Count += static_cast<std::uint64_t>(xr - xl + 1);
        // Coordinates wrap at 256 first and are held to the texture afterwards: with size 64,
        // column 260 becomes 4 but column 70 becomes 63. Texture rows lie 256 bytes apart whatever
        // the size.
        for (i64 x = xl; x <= xr; ++x, u += du, v += dv) {
            // Held inside the texture: a row past its last one would reach the next texture or the buffer's end.
            const std::uint8_t t =
                texture[clamp_index((v >> 16) & 255, size) * 256 + clamp_index((u >> 16) & 255, size)];
            out[x] = shade ? shade[t] : t;
        }
    }
}

// Draws a trapezoid with level top and bottom, where tr1 and tr2 are the 16.16 texture rows at y1
// and y2. Each screen row has one depth, so its texture row is worked out once and columns are
// stepped evenly across.
void Fill_Floor_Quad(std::int32_t xl1, std::int32_t xl2, std::int32_t xr1, std::int32_t xr2, std::int32_t y1,
                     std::int32_t y2, std::int32_t z1, std::int32_t z2, std::int32_t tr1, std::int32_t tr2,
                     const std::uint8_t* texture, std::uint8_t perspective, const std::uint8_t* shading_row)
{
    if (!Render_Target || !texture)
        return;
    if (y1 > y2) {
        std::swap(y1, y2);
        std::swap(xl1, xl2);
        std::swap(xr1, xr2);
        std::swap(z1, z2);
        std::swap(tr1, tr2);
    }
    const std::int32_t m = max_x(), n = max_y();
    if (y1 > n || y2 < 0)
        return;
    z1 = std::max(z1, 1);
    z2 = std::max(z2, 1);
    const std::int32_t size = Engine_Params.floor_texture_size;
    double w = 0, q = 0, dw = 0;
    i64 dq = 0, v = tr1, dv = 0, ls = 0, rs = 0;
    if (perspective) {
        // w is proportional to 1 / z and q to tr / z, both of which change evenly down the screen,
        // and q / w gives back a whole texture row. For tr1 = 64 << 16 and z1 = 512, w is 32768, q
        // is 2097152 and q / w is 64.
        w = static_cast<double>(16777216 / z1);
        q = static_cast<double>((static_cast<i64>(tr1) << 8) / z1);
    }
    if (y1 != y2) {
        const i64 s = 65536 / (static_cast<i64>(y2) - y1);
        ls = (static_cast<i64>(xl2) - xl1) * s;
        rs = (static_cast<i64>(xr2) - xr1) * s;
        const i64 rows = static_cast<i64>(y2) - y1 + 1;
        if (perspective) {
            dq = ((static_cast<i64>(tr2) << 8) / z2 - (static_cast<i64>(tr1) << 8) / z1) / rows;
            dw = static_cast<double>(s) * 256 / z2 - static_cast<double>(s) * 256 / z1;
        } else {
            dv = (static_cast<i64>(tr2) - tr1) / rows;
        }
    }
    i64 left = static_cast<i64>(xl1) << 16, right = static_cast<i64>(xr1) << 16;
    const i64 last = std::min(y2, n);
    i64 y = y1;
    if (y < 0) {
        left += ls * -y;
        right += rs * -y;
        q += static_cast<double>(dq * -y);
        w += dw * static_cast<double>(-y);
        v += dv * -y;
        y = 0;
    }
    const std::uint8_t* shade = active_shade(shading_row, Cell_Shading_On);
    // A texture of one texel would make the across step negative.
    const i64 span_width = std::max<i64>((static_cast<i64>(size) << 16) - 75000, 0);
    for (; y <= last; ++y, left += ls, right += rs, q += static_cast<double>(dq), w += dw, v += dv) {
        i64 a = left >> 16, b = (right >> 16) + 1;
        if (b < a)
            continue;
        // The step is taken over the unclipped width. span_width is a little more than one texel
        // short of the size, so with 64 texels the last pixel stays within column 62, which is why
        // the loops do not clamp the column.
        const i64 du = span_width / (b - a + 1);
        i64 u = 0;
        if (a < 0) {
            u = du * -a;
            a = 0;
        }
        b = std::min<i64>(b, m);
        const i64 texture_row = perspective ? (w != 0 ? Trunc_To_Int(q / w) : 0) : v >> 16;
        const std::uint8_t* src = texture + clamp_index(texture_row, size) * 256;
        std::uint8_t* out = row_at(y);
        if (b >= a)
            Raster_Pixel_Count += static_cast<std::uint64_t>(b - a + 1);
        if (shade)
            for (i64 x = a; x <= b; ++x, u += du)
                out[x] = shade[src[(u >> 16) & 255]];
        else
            for (i64 x = a; x <= b; ++x, u += du)
                out[x] = src[(u >> 16) & 255];
    }
}

// Draws an upright trapezoid column by column, with u1 and u2 as 16.16 texture columns and hleft
// and hright as the on-screen height of one full texture at each side. Each column has one depth,
// so only the texture row is stepped downwards.
void Fill_Wall_Quad(std::int32_t upper1, std::int32_t upper2, std::int32_t lower1, std::int32_t lower2, std::int32_t x1,
                    std::int32_t x2, std::int32_t z1, std::int32_t z2, std::int32_t u1, std::int32_t u2,
                    std::int32_t hleft, std::int32_t hright, const std::uint8_t* texture, std::uint8_t perspective,
                    std::uint8_t transparent, std::uint8_t blend, std::uint8_t bottom_align,
                    const std::uint8_t* shading_row, std::int16_t stretch)
{
    if (!Render_Target || !texture)
        return;
    // hleft and hright are not swapped: they belong to the smaller and the larger screen column,
    // whichever end is passed first, and callers must order them that way.
    if (x1 > x2) {
        std::swap(upper1, upper2);
        std::swap(lower1, lower2);
        std::swap(x1, x2);
        std::swap(z1, z2);
        std::swap(u1, u2);
    }
    const std::int32_t m = max_x(), n = max_y();
    if (x1 > m || x2 < 0)
        return;
    z1 = std::max(z1, 1);
    z2 = std::max(z2, 1);
    const std::int32_t width = Engine_Params.wall_texture_width, height = Engine_Params.wall_texture_height;
    // With equal depths the texture spreads evenly, so the perspective division would change
    // nothing. Unless the wall is stretched, its texture row step then comes from hleft alone.
    const bool affine = z1 == z2 || !perspective;
    const i64 affine_step = (static_cast<i64>(height) << 16) / std::max(hleft, 1);
    double w = 0, q = 0, dw = 0;
    i64 u = u1, du = 0, dq = 0, h = static_cast<i64>(hleft) << 16, hs = 0, us = 0, ds = 0;
    if (!affine) {
        w = static_cast<double>(65536 / z1);
        q = static_cast<double>(u1 / z1);
    }
    if (x1 != x2) {
        const i64 s = 65536 / (static_cast<i64>(x2) - x1);
        us = (static_cast<i64>(upper2) - upper1) * s;
        ds = (static_cast<i64>(lower2) - lower1) * s;
        hs = (static_cast<i64>(hright) - hleft) * s;
        const i64 columns = static_cast<i64>(x2) - x1 + 1;
        if (affine) {
            du = (static_cast<i64>(u2) - u1) / columns;
        } else {
            dq = (u2 / z2 - u1 / z1) / columns;
            dw = static_cast<double>(s) / z2 - static_cast<double>(s) / z1;
        }
    }
    i64 top_edge = static_cast<i64>(upper1) << 16, bottom_edge = static_cast<i64>(lower1) << 16;
    const i64 last = std::min(x2, m);
    i64 x = x1;
    if (x < 0) {
        top_edge += us * -x;
        bottom_edge += ds * -x;
        h += hs * -x;
        u += du * -x;
        q += static_cast<double>(dq * -x);
        w += dw * static_cast<double>(-x);
        x = 0;
    }
    const std::uint8_t* table = blend ? Blend_Table(blend) : nullptr;
    const std::uint8_t* shade = active_shade(shading_row, Cell_Shading_On);
    const std::int32_t stride_bytes = stride();
    // A height with a single bit set lets a mask do the wrapping, negative rows included: -1 & 63
    // is 63. Other heights go through wrap_index.
    const bool power_of_two = (height & (height - 1)) == 0;
    const i64 mask = height - 1;
    i64 step = affine_step;
    for (; x <= last; ++x, top_edge += us, bottom_edge += ds, h += hs, u += du, q += static_cast<double>(dq), w += dw) {
        i64 t = top_edge >> 16, b = (bottom_edge >> 16) + 1;
        // Stretching fits the texture once between the edges: height 64 over t = 0 to b = 125
        // gives 63 / 126, half a texel per row. The edges are still unclipped here, so the scale
        // does not change as the wall leaves the view.
        if (stretch) {
            if (b != t && b - t + 1 != 0)
                step = (static_cast<i64>(height - 1) << 16) / (b - t + 1);
        } else if (!affine) {
            step = (static_cast<i64>(height) << 16) / std::max<i64>(h >> 16, 1);
        } else {
            step = affine_step;
        }
        // Counts back from the bottom so that row b gets the texture's last row; the 30000, under
        // half a texel, keeps it just inside. A wall taller than the texture starts at a negative
        // coordinate, which the wrapping below accepts.
        i64 coordinate = bottom_align ? (static_cast<i64>(height) << 16) - (b - t) * step - 30000 : 0;
        if (t < 0) {
            coordinate += step * -t;
            t = 0;
        }
        b = std::min<i64>(b, n);
        if (t > b)
            continue;
        const i64 column = affine ? u >> 16 : (w != 0 ? Trunc_To_Int(q / w) : 0);
        const std::uint8_t* src = texture + clamp_index(column, width);
        std::uint8_t* out = Render_Target + t * stride_bytes + x;
        Raster_Pixel_Count += static_cast<std::uint64_t>(b - t + 1);
        // Texel rows repeat inside the texture, as rows mod 256 do in a full-height one.
        if (power_of_two && !table && !transparent) {
            if (shade)
                for (i64 y = t; y <= b; ++y, coordinate += step, out += stride_bytes)
                    *out = shade[src[((coordinate >> 16) & mask) * 256]];
            else
                for (i64 y = t; y <= b; ++y, coordinate += step, out += stride_bytes)
                    *out = src[((coordinate >> 16) & mask) * 256];
            continue;
        }
        for (i64 y = t; y <= b; ++y, coordinate += step, out += stride_bytes) {
            const i64 r = coordinate >> 16;
            const std::uint8_t texel = src[(power_of_two ? r & mask : wrap_index(r, height)) * 256];
            // Blending takes precedence over shading: the table is indexed by the raw texel and
            // the pixel already there.
            if (table) {
                if (!transparent || texel)
                    *out = table[texel * 256 + *out];
            } else if (!transparent || texel) {
                *out = shade ? shade[texel] : texel;
            }
        }
    }
}

// Scales the object's picture by its distance and draws it upright, centred on the object's x with
// its bottom at o.y. left and right limit it in screen columns, while upper and lower are heights
// relative to the camera. A blend table is used first if there is one, then shading, then edge
// smoothing.
void Draw_World_Sprite(std::int16_t object, double x, double y, double z, double left, double right, double upper,
                       double lower, const std::uint8_t* shading_row)
{
    if (!Render_Target || !objects || !sprite_bitmap_index || object < 0 || object >= B3D_OBJECTS)
        return;
    const World_Object& o = objects[object];
    if (o.bitmap < 0 || o.bitmap >= B3D_SPRITE_BITMAPS)
        return;
    const Sprite_Bitmap_Entry& picture = sprite_bitmap_index[o.bitmap];
    if (!picture.pixels || picture.width < 1 || picture.height < 1)
        return;
    const Engine_Params_Block& p = Engine_Params;
    const std::int32_t m = max_x(), n = max_y();
    const double dx = o.x - x, dy = o.y - y, dz = z - o.z;
    // Written as a negated test so that a distance that is not a number is refused too. Past it,
    // dz can divide all the projections below.
    if (!(dz >= 5.0))
        return;
    i64 sw = Trunc_To_Int(static_cast<double>(static_cast<i64>(o.width) * p.projection_x) / dz);
    i64 sh = Trunc_To_Int(static_cast<double>(static_cast<i64>(o.height) * p.projection_y) / dz);
    i64 x0 = p.centre_x + static_cast<i64>(Trunc_To_Int(p.projection_x * dx / dz)) - sw / 2;
    i64 y0 = p.centre_y - static_cast<i64>(Trunc_To_Int(p.projection_y * dy / dz)) - sh;
    i64 du = 0, dv = 0;
    if (sw > 1)
        du = (static_cast<i64>(picture.width) << 16) / sw;
    if (sh > 1)
        dv = (static_cast<i64>(picture.height) << 16) / sh;
    const i64 xr = std::min<i64>(Trunc_To_Int(right), m);
    const i64 xl = std::max<i64>(Trunc_To_Int(left), 0);
    const i64 yb = std::min<i64>(p.centre_y - static_cast<i64>(Trunc_To_Int(p.projection_y * lower / dz)), n);
    const i64 yt = std::max<i64>(p.centre_y - static_cast<i64>(Trunc_To_Int(p.projection_y * upper / dz)), 0);
    if (x0 >= xr || x0 + sw < xl || y0 > yb || y0 + sh < yt)
        return;
    i64 u0 = 0, v = 0;
    // A mirrored picture is read backwards from just inside its far side: for width 32 the start
    // is 31.998, so the first column is 31. This has to come before the clipping, which skips
    // columns using the signed step.
    if (o.mirror_x) {
        u0 = (static_cast<i64>(picture.width) << 16) - 100;
        du = -du;
    }
    if (o.mirror_y) {
        v = (static_cast<i64>(picture.height) << 16) - 100;
        dv = -dv;
    }
    if (x0 < xl) {
        u0 += du * (xl - x0);
        sw -= xl - x0;
        x0 = xl;
    }
    if (x0 + sw > xr + 1)
        sw = xr + 1 - x0;
    if (y0 < yt) {
        v += dv * (yt - y0);
        sh -= yt - y0;
        y0 = yt;
    }
    if (y0 + sh > yb + 1)
        sh = yb + 1 - y0;
    if (sw < 1 || sh < 1)
        return;
    const std::uint8_t* table = o.blend ? Blend_Table(o.blend) : nullptr;
    const std::uint8_t* shade = active_shade(shading_row, Object_Shading_On);
    const std::uint8_t* smooth = p.sprite_smoothing && Transparency_Table_Count > 1 ? Transparency_Tables[1] : nullptr;
    // Columns and rows are held inside the picture, whatever the steps and the clipping gave.
    Raster_Pixel_Count += static_cast<std::uint64_t>(sw) * static_cast<std::uint64_t>(sh);
    const auto width = static_cast<std::size_t>(sw);
    if (sprite_columns.size() < width) {
        sprite_columns.resize(width);
        sprite_texels.resize(width);
        sprite_colours.resize(width);
    }
    // The picture column under each screen column is the same in every row: found once.
    std::int32_t* const column = sprite_columns.data();
    for (i64 c = 0, u = u0; c < sw; ++c, u += du)
        column[c] = clamp_index(static_cast<i64>(static_cast<std::uint64_t>(u) >> 16 & 0xFFFF), picture.width);
    std::uint8_t* const texels = sprite_texels.data();
    std::uint8_t* const colours = shade ? sprite_colours.data() : texels;
    i64 texels_row = -1; // the picture row now in texels
    for (i64 r = 0; r < sh; ++r, v += dv) {
        const i64 picture_row =
            clamp_index(static_cast<i64>(static_cast<std::uint64_t>(v) >> 16 & 0xFFFF), picture.height);
        const std::uint8_t* src = picture.pixels + picture_row * picture.width;
        std::uint8_t* out = row_at(y0 + r) + x0;
        if (table) {
            for (i64 c = 0; c < sw; ++c) {
                const std::uint8_t t = src[column[c]];
                if (t)
                    out[c] = table[t * 256 + out[c]];
            }
        } else if (!shade && smooth) {
            // Softens the sides of each run of solid texels. For 0 5 6 7 0, the 5 is mixed with
            // the pixel under it, 6 is copied, and 7 is first copied and then rewritten as a mix
            // with the untouched pixel on its right. A run that reaches the clipped right side
            // keeps its last texel plain.
            bool in_run = false;
            std::uint8_t last_texel = 0;
            for (i64 c = 0; c < sw; ++c) {
                const std::uint8_t t = src[column[c]];
                if (t) {
                    out[c] = in_run ? t : smooth[t * 256 + out[c]];
                    in_run = true;
                    last_texel = t;
                } else if (in_run) {
                    out[c - 1] = smooth[last_texel * 256 + out[c]];
                    in_run = false;
                }
            }
        } else {
            // Shaded or plain texels depend only on the picture row: rows that repeat it reuse them.
            if (picture_row != texels_row) {
                gather_row(texels, src, column, sw);
                if (shade)
                    shade_row(colours, texels, shade, sw);
                texels_row = picture_row;
            }
            // Transparency is judged by the texel before shading, because a shading row may map
            // another colour to 0 or colour 0 to something else.
            put_opaque(out, texels, colours, sw);
        }
    }
}

// Mixes pixels in place with their right-hand neighbour, then with the one below. Going left to
// right and top to bottom means the neighbour still holds its value from before the pass; the
// opposite order would smear one pixel along the whole line. The last column or row of a pass is
// read but not written.
void Remap_Rectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t horizontal_passes,
                     std::int32_t vertical_passes)
{
    if (!Render_Target || Transparency_Table_Count < 2)
        return;
    const std::uint8_t* t1 = Transparency_Tables[1];
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, max_x());
    y2 = std::min(y2, max_y());
    if (x1 >= x2 || y1 >= y2)
        return;
    for (int pass = 0; pass < horizontal_passes; ++pass)
        for (std::int32_t y = y1; y <= y2; ++y) {
            std::uint8_t* row = row_at(y);
            for (std::int32_t x = x1; x < x2; ++x)
                row[x] = t1[row[x + 1] * 256 + row[x]];
        }
    const std::int32_t s = stride();
    for (int pass = 0; pass < vertical_passes; ++pass)
        for (std::int32_t x = x1; x <= x2; ++x)
            for (std::int32_t y = y1; y < y2; ++y) {
                std::uint8_t* pixel = row_at(y) + x;
                *pixel = t1[*pixel * 256 + pixel[s]];
            }
}

void Draw_Vertical_Line(std::int32_t x, std::uint8_t colour)
{
    if (!Render_Target || x < 0 || x > max_x())
        return;
    for (std::int32_t y = 0; y <= max_y(); ++y)
        row_at(y)[x] = colour;
}

void Draw_Horizontal_Line(std::int32_t y, std::int32_t x1, std::int32_t x2, std::uint8_t colour)
{
    if (!Render_Target || y < 0 || y > max_y())
        return;
    std::uint8_t* row = row_at(y);
    // Ends given in the wrong order leave the loop empty, so nothing is drawn.
    for (std::int32_t x = std::max(x1, 0); x <= std::min(x2, max_x()); ++x)
        row[x] = colour;
}
