// The picture behind the overlays: the board level's background, stars flying toward the viewer, a few
// planets, the board world from the game's camera and, in the attract mode, the rising credits. It draws
// into the 8-bit view (the 3D engine's Render_Target) only. Main thread only.
#pragma once

#include <cstdint>

enum : int { SCENE_STARS = 250, SCENE_PLANETS = 30, SCENE_CREDIT_LINES = 150 };

// A star or a planet: look is a star's shade 0..19 or a planet's sprite number.
struct Star_Record {
    std::uint8_t active;
    float x, y, depth;
    std::int16_t look;
};

// What the scene asks of the attract loop and the menu; the shell fills it. A null entry reads as false.
struct Scene_Host {
    bool (*menu_open)();
    bool (*still_board)(); // a still board shows: no board world is drawn
};
extern Scene_Host scene_host;

// The star and planet records, all inactive; an allocation failure is fatal.
void Stars_Init();
void Stars_Free();
// Null while not allocated.
Star_Record* Scene_Stars();
Star_Record* Scene_Planets();

// One frame's scene into the view.
void Render_Scene();
// Farthest first: (b depth - a depth) truncated.
int Compare_Planet_Depth(const void* a, const void* b);
// Once a game step: the drift of stars and planets, and the credits scroll in the attract mode.
void Scene_Step(double dt);

// The credits scroll (view units); it starts far past the end, so the first step restarts it at -150.
float Scene_Credit_Scroll();
void Scene_Set_Credit_Scroll(float scroll);
// The blend index of credit line i for the scroll position s = scroll / 12: 0 opaque, 1..3 fading,
// -1 not drawn.
int Credit_Line_Blend(int i, double s);
