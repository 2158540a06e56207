// Animation updates: frames of animated bitmaps, heights of moving cells, paths of animated objects.
#include "b3d_anim.h"

#include "b3d_error.h"
#include "b3d_model.h"
#include "b3d_object.h"

#include <algorithm>
#include <bitset>

namespace {

// Advances the level's animations by an elapsed time, keeping the timers in the animation records
// themselves. Animated bitmaps copy the current frame into a shown entry, moving cells rewrite
// floor and ceiling heights in the world, and animated objects are moved along their paths. An
// updater returns at once while its tables are absent. The bitset remembers, by cell index, which
// moving cells have had a wrong height reported.
std::bitset<B3D_MOVING_CELLS> g_reported_heights;

// A negative count is never lowered, so it repeats without end. The result is mirrored into the
// owning object's record when the owner index is valid.
void count_play(Animated_Bitmap& a)
{
    if (a.loops_left > 0)
        --a.loops_left;
    if (a.owner >= 0 && a.owner < B3D_OBJECTS && objects_e_stuff)
        objects_e_stuff[a.owner].loops = a.loops_left;
}

// Copies only the picture fields, so the shown entry keeps its own name and index and lookups
// still find it. f must already be within the frame list.
void show_frame(const Animated_Bitmap& a, int f)
{
    if (a.kind == 0) {
        Bitmap_Entry& shown = bitmap_index[a.shown_entry];
        const Bitmap_Entry& frame = bitmap_index[a.frames[f]];
        shown.tile_offset = frame.tile_offset;
        shown.transparent = frame.transparent;
        shown.blend = frame.blend;
        shown.bottom_align = frame.bottom_align;
    } else {
        Sprite_Bitmap_Entry& shown = sprite_bitmap_index[a.shown_entry];
        const Sprite_Bitmap_Entry& frame = sprite_bitmap_index[a.frames[f]];
        shown.blend = frame.blend;
        shown.height = frame.height;
        shown.width = frame.width;
        shown.pixels = frame.pixels;
    }
}

} // namespace

void Update_Animated_Bitmaps(double dt)
{
    if (!animated_bitmap_index)
        return;
    for (int i = 0; i < animated_bitmap_count; ++i) {
        Animated_Bitmap& a = animated_bitmap_index[i];
        if (!a.active || a.frame_count == 0)
            continue;
        const double t = a.time_left - dt;
        if (t >= 0) {
            a.time_left = t;
            continue;
        }
        int f = a.frame;
        // With four frames a ping-pong runs 0 1 2 3 2 1 0 1: the end frames are not doubled, and a
        // play counts on the return to the start.
        if (a.backwards) {
            if (--f < 0) {
                a.backwards = 0;
                count_play(a);
                f = a.loops_left != 0 ? 1 : 0;
            }
        } else if (++f >= a.frame_count) {
            if (a.ping_pong) {
                f = std::max(a.frame_count - 2, 0);
                a.backwards = 1;
            } else {
                count_play(a);
                f = a.loops_left != 0 ? 0 : a.frame_count - 1;
            }
        }
        // A one-frame ping-pong can ask for frame 1 here; the clamp brings it back to 0.
        f = std::min(f, a.frame_count - 1);
        a.frame = static_cast<std::uint8_t>(f);
        a.time_left = a.delays[f] - t;
        show_frame(a, f);
    }
}

void Update_Moving_Cells(double dt)
{
    if (!mov_cell_index || !world)
        return;
    for (int i = 0; i < moving_cell_count; ++i) {
        Moving_Cell& m = mov_cell_index[i];
        World_Cell* cell = World_Cell_At(m.cell_x, m.cell_z);
        if (!cell || m.frame_count == 0)
            continue;
        // -9999 marks a cell that is moving. Any other value is a pause, after which the next
        // height is chosen and movement starts on the following call.
        if (m.wait != -9999.0) {
            m.wait -= dt;
            if (m.wait < 0) {
                m.wait = -9999.0;
                m.frame = static_cast<std::uint8_t>(m.frame + 1 >= m.frame_count ? 0 : m.frame + 1);
            }
            continue;
        }
        // The same marker in height means not yet placed: the first call only sets the starting
        // heights.
        if (m.height == -9999.0) {
            m.height = m.mode == 2 ? m.down : m.up;
            std::fill(std::begin(cell->floor), std::end(cell->floor), m.up);
            std::fill(std::begin(cell->ceiling), std::end(cell->ceiling), m.down);
            continue;
        }
        const double target = m.heights[m.frame];
        const double step = m.speeds[m.frame] * dt * 0.1;
        bool arrived;
        if (m.height > target) {
            m.height -= step;
            arrived = m.height <= target;
        } else {
            m.height += step;
            arrived = m.height >= target;
        }
        // An overshoot is pulled back: from 100 towards 95 with a step of 6, the height reaches 94
        // and is set to 95.
        if (arrived) {
            m.height = target;
            m.wait = m.delays[m.frame];
        }
        cell->tile = m.tile;
        // Mode 0 moves floor and ceiling together, mode 1 the floor alone, mode 2 the ceiling
        // alone.
        if (m.mode == 0 || m.mode == 1)
            std::fill(std::begin(cell->floor), std::end(cell->floor),
                      static_cast<std::int16_t>(Trunc_To_Int(m.height)));
        if (m.mode == 0 || m.mode == 2) {
            const int d = m.up - m.down;
            // Reported once a level: the loader has warned already, and a box every step would hold the game.
            if (d < 0 && !g_reported_heights.test(static_cast<std::size_t>(i))) {
                // Marked before the report, so an update running while the message shows cannot
                // raise it again.
                g_reported_heights.set(static_cast<std::size_t>(i));
                Fatal_Error("The height of a moving cell is wrong!");
            }
            std::fill(std::begin(cell->ceiling), std::end(cell->ceiling),
                      static_cast<std::int16_t>(Trunc_To_Int(m.height - d)));
        }
    }
}

// The marks go by index, so without this a new level's cell would inherit the silence of the old
// one.
void Reset_Moving_Cell_Reports() { g_reported_heights.reset(); }

void Update_Animated_Objects(double dt)
{
    if (!Ani_Objects_Index || !objects)
        return;
    for (int i = 0; i < animated_object_count; ++i) {
        Animated_Object& a = Ani_Objects_Index[i];
        if (a.frame_count == 0 || a.object < 0 || a.object >= B3D_OBJECTS)
            continue;
        // Both 0 and -9999 mean no pause. A running pause is stopped at exactly 0 so that the next
        // call moves the object.
        if (a.wait != 0.0 && a.wait != -9999.0) {
            a.wait -= dt;
            if (a.wait < 0)
                a.wait = 0.0;
            continue;
        }
        const int p = a.frame;
        a.time_left -= dt;
        World_Object& o = objects[a.object];
        if (a.time_left > 0) {
            Place_Object(a.object, o.x + a.step_vx[p] * dt, o.y + a.step_vy[p] * dt, o.z + a.step_vz[p] * dt);
            continue;
        }
        // The pause belongs to the leg just finished, while the time left is that of the next leg.
        // Placing the object exactly on the path point removes any drift from the summed steps.
        a.wait = a.delays[p];
        const int next = p + 1 >= a.frame_count ? 0 : p + 1;
        a.frame = static_cast<std::uint8_t>(next);
        a.time_left = a.step_time[next];
        Place_Object(a.object, a.path_x[next], a.path_y[next], a.path_z[next]);
    }
}
