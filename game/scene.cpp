// Stars, planets, the board view and the credits. The stars and planets draw from the C library's
// generator, never from Game_Rand, so the scene cannot disturb a demonstration's recorded draws.
#include "scene.h"

#include "b3d_error.h"
#include "b3d_image.h"
#include "b3d_level.h"
#include "b3d_model.h"
#include "b3d_object.h"
#include "b3d_render.h"
#include "play_texts.h"
#include "rules_rand.h"
#include "rules_state.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// Draws the scene back to front into Render_Target, while a separate step moves it on. The star
// and planet records start zeroed, so the first draw places them; the step then lowers their
// depth, and drawing replaces a record that came too near or left the picture. The two halves
// share the records and one credit scroll, which the step raises and the draw turns into line
// positions and fades. Stars_Init has to run before stars or planets can appear.
Scene_Host scene_host = {};

namespace {

Star_Record* stars = nullptr;
Star_Record* planets = nullptr;
constexpr float kCreditRestart = -150.0f;
float credit_scroll = 1.0e9f; // far past the end: the first step restarts it

bool ask(bool (*query)()) { return query && query(); }
bool credits_shown() { return demo.playback && !ask(scene_host.menu_open); }

void renew_star(Star_Record& s)
{
    s.active = 1;
    // The radius is 1.00 to 32.99 and the angle 0 to 6.27 radians, just short of a full turn.
    const double radius = (std::rand() % 3200 + 100) * 0.01;
    const double angle = (std::rand() % 628) * 0.01;
    s.x = static_cast<float>(radius * std::sin(angle));
    s.y = static_cast<float>(radius * std::cos(angle));
    s.depth = static_cast<float>(std::rand() % 15 + 25);
    s.look = static_cast<std::int16_t>(std::rand() % 20);
}

void renew_planet(Star_Record& p)
{
    p.active = 1;
    const double radius = std::rand() % 1400 + 450;
    const double angle = (std::rand() % 628) * 0.01;
    p.x = static_cast<float>(radius * std::sin(angle));
    p.y = static_cast<float>(radius * std::cos(angle));
    p.depth = static_cast<float>(std::rand() % 15 + 25);
    // Ten planet sprites a group, the group chosen by the level (a negative level takes group 0).
    const int group = ((game.level - 1) % 4 + 4) % 4;
    // Level 6 gives group 1, sprites 120 to 129. The sprite is picked only here, so a planet in
    // flight keeps its old group after a level change.
    p.look = static_cast<std::int16_t>(group * 10 + std::rand() % 10 + 110);
}

void draw_stars()
{
    const Engine_Params_Block& e = Engine_Params;
    for (int i = 0; i < SCENE_STARS; ++i) {
        Star_Record& s = stars[i];
        // This also catches the depth 0 set below, before the projection divides by it.
        if (!s.active || s.depth < 8.0f)
            renew_star(s);
        const int sx = e.centre_x + Trunc_To_Int(e.projection_x * static_cast<double>(s.x) / s.depth);
        const int sy = e.centre_y - Trunc_To_Int(e.projection_y * static_cast<double>(s.y) / s.depth);
        if (sx < 0 || sx > e.view_max_x || sy < 0 || sy > e.view_max_y) {
            s.depth = 0; // renewed next frame
            continue;
        }
        // view_max_x is the last column, so a row is one byte longer. Shades 0 to 19 become
        // colours 38 down to 19.
        Render_Target[static_cast<std::size_t>(sy) * static_cast<std::size_t>(e.view_max_x + 1) +
                      static_cast<std::size_t>(sx)] = static_cast<std::uint8_t>(38 - s.look);
    }
}

void draw_planets()
{
    for (int i = 0; i < SCENE_PLANETS; ++i)
        if (!planets[i].active || planets[i].depth < 8.0f)
            renew_planet(planets[i]);
    // Farthest first lets nearer planets cover the others. Renewal comes before it because it
    // changes depths. Sorting moves whole records, so an index does not stay with one planet.
    std::qsort(planets, SCENE_PLANETS, sizeof(Star_Record), Compare_Planet_Depth);
    for (int i = 0; i < SCENE_PLANETS; ++i) {
        Star_Record& p = planets[i];
        const int x = Trunc_To_Int(p.x / p.depth + 80);
        const int y = Trunc_To_Int(p.y / p.depth + 50);
        // A new planet lies at most 1849 / 25, about 74, from (80, 50), so it starts inside these
        // limits and can cross them only as its depth shrinks.
        if (x < -30 || x > 190 || y < -30 || y > 190) {
            p.depth = 0;
            continue;
        }
        if (!sprites || p.look < 0 || p.look >= B3D_SPRITES || !sprites[p.look].defined)
            continue;
        const double scale = 10.0 / p.depth;
        // Depth 39 gives light 6, depth 25 gives 10, and depth 8 gives 16, cut to 15.
        int light = Trunc_To_Int(19 - p.depth / 3);
        light = light < 0 ? 0 : light > 15 ? 15 : light;
        Draw_Sprite_At(p.look, x, y, 0, light, 0, sprites[p.look].height * scale, sprites[p.look].width * scale, 0, 0);
    }
}

void draw_credits()
{
    const double s = credit_scroll / 12.0;
    for (int i = Trunc_To_Int(s); i < s + 12; ++i) {
        if (i < 0 || i >= SCENE_CREDIT_LINES)
            continue;
        const int blend = Credit_Line_Blend(i, s);
        const char* text = Game_Credit(i);
        const int length = static_cast<int>(std::strlen(text));
        if (blend < 0 || length == 0)
            continue;
        int size = 10;
        // The integer division keeps length * (size - 2) within 125: 16 characters get size 9 and
        // take 16 * 7 = 112.
        if (length * 8 > 125)
            size = 125 / length + 2;
        const double x = 80 - length * (size - 2) / 2.0;
        Draw_Sprite_Text(text, x, 12.0 * i - credit_scroll, 0, 15, static_cast<std::uint8_t>(blend), 10, size, 0, 0,
                         size - 2);
    }
}

} // namespace

void Stars_Init()
{
    Stars_Free();
    stars = static_cast<Star_Record*>(Alloc_Named(sizeof(Star_Record) * SCENE_STARS, "stars"));
    if (!stars) {
        Fatal_Error("Not enough memory for stars");
        return;
    }
    planets = static_cast<Star_Record*>(Alloc_Named(sizeof(Star_Record) * SCENE_PLANETS, "stars"));
    if (!planets) {
        Fatal_Error("Not enough memory for Planets");
        return;
    }
    // Zeroed records are inactive: Scene_Step passes over them and the first draw renews them.
    std::memset(stars, 0, sizeof(Star_Record) * SCENE_STARS);
    std::memset(planets, 0, sizeof(Star_Record) * SCENE_PLANETS);
}

void Stars_Free()
{
    if (stars)
        Safe_Free(stars);
    if (planets)
        Safe_Free(planets);
    // Null pointers make a repeated call harmless and switch off the drawing and drift.
    stars = planets = nullptr;
}

Star_Record* Scene_Stars() { return stars; }
Star_Record* Scene_Planets() { return planets; }

int Compare_Planet_Depth(const void* a, const void* b)
{
    return Trunc_To_Int(static_cast<const Star_Record*>(b)->depth - static_cast<const Star_Record*>(a)->depth);
}

void Render_Scene()
{
    if (!Render_Target)
        return;
    Draw_Background(game.camera_x, game.camera_y);
    if (game_preferences.Stars && stars)
        draw_stars();
    if (game_preferences.Planets && planets)
        draw_planets();
    if (!ask(scene_host.still_board) && Level_Loaded()) {
        const double shake = game.shake_timer;
        // The swing shrinks with the timer and ends at no offset: 8 gives about 0.99, 0 gives 0.
        // The background above keeps the unshaken camera.
        Render_World(game.camera_x, game.camera_y + 0.125 * shake * std::sin(shake), game.camera_z, 0);
    }
    if (credits_shown())
        draw_credits();
}

void Scene_Step(double dt)
{
    if (game_preferences.Stars && stars)
        for (int i = 0; i < SCENE_STARS; ++i)
            if (stars[i].active)
                stars[i].depth -= static_cast<float>(dt * 0.25);
    if (game_preferences.Planets && planets)
        for (int i = 0; i < SCENE_PLANETS; ++i)
            if (planets[i].active)
                planets[i].depth -= static_cast<float>(dt / 3);
    if (credits_shown()) {
        // The test precedes the advance, so a restarting step ends at -150 + dt * 0.5.
        if (credit_scroll / 12 > Game_Credit_Count() + 25)
            credit_scroll = kCreditRestart;
        credit_scroll += static_cast<float>(dt * 0.5);
    }
}

float Scene_Credit_Scroll() { return credit_scroll; }
void Scene_Set_Credit_Scroll(float scroll) { credit_scroll = scroll; }

int Credit_Line_Blend(int i, double s)
{
    const double bands[4] = {0.5, 0.4, 0.3, 0.2};
    for (int blend = 0; blend < 4; ++blend)
        if (i >= s + bands[blend] && i <= s + 8 - bands[blend])
            return blend;
    return -1;
}
