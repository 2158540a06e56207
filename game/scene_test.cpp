// Tests of the scene: stars and planets drawn into a small view, their drift and renewal, and the
// credits' scroll and fading band.
#include "scene.h"

#include "b3d_model.h"
#include "b3d_test_support.h"
#include "rules_rand.h"
#include "rules_state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using b3d_test::level_test;

namespace {

// Runs the scene against a 64 x 40 byte view owned by the fixture, so a test can read the drawn
// pixels and edit the star and planet records directly. Set-up resets the game state and
// preferences, points the engine at the view and allocates zeroed records; a test has to render
// once before the records hold positions. The credit scroll lives outside the fixture and carries
// over between tests. The fade bands are checked without the fixture, as they depend on their
// arguments alone.
class Scene : public level_test {
protected:
    void SetUp() override
    {
        level_test::SetUp();
        game = Game_State{};
        game_preferences = Game_Preferences{};
        demo.playback = 0;
        scene_host = Scene_Host{};
        Engine_Params.view_max_x = 63;
        Engine_Params.view_max_y = 39;
        Engine_Params.centre_x = 32;
        Engine_Params.centre_y = 20;
        Engine_Params.projection_x = 40;
        Engine_Params.projection_y = 33;
        // The size has to match view_max_x + 1 by view_max_y + 1, since the star drawing computes
        // its byte offsets from those limits.
        view.assign(64 * 40, 0);
        Render_Target = view.data();
        // A fixed seed repeats the same stars and planets on each run with the same C library.
        std::srand(7);
        Stars_Init();
        ASSERT_NE(Scene_Stars(), nullptr);
        ASSERT_NE(Scene_Planets(), nullptr);
    }
    void TearDown() override
    {
        Stars_Free();
        // The engine's pointer is cleared before the vector it points into goes away.
        Render_Target = nullptr;
        scene_host = Scene_Host{};
        level_test::TearDown();
    }
    std::vector<std::uint8_t> view;
};

TEST_F(Scene, StarsArePixelsOfTheirShadeInsideTheViewAndTheOthersAreRenewed)
{
    // With the planets off, lit pixels can be checked against the star colours alone.
    game_preferences.Planets = 0;
    Render_Scene();
    int lit = 0;
    for (std::uint8_t p : view)
        if (p) {
            ++lit;
            EXPECT_GE(p, 19);
            EXPECT_LE(p, 38);
        }
    EXPECT_GT(lit, 0);
    EXPECT_LE(lit, SCENE_STARS);
    int outside = 0;
    for (int i = 0; i < SCENE_STARS; ++i) {
        const Star_Record& s = Scene_Stars()[i];
        EXPECT_EQ(s.active, 1);
        // An exact comparison works because drawing assigns a plain 0 to a star outside the view.
        if (s.depth == 0)
            ++outside; // left the view: renewed in the next frame
        else {
            // No step has run, so the depths are still the whole numbers 25 to 39 given at
            // renewal.
            EXPECT_GE(s.depth, 25);
            EXPECT_LT(s.depth, 40);
            EXPECT_LE(s.look, 19);
        }
    }
    // For example, x = 25 at depth 25 projects 40 pixels from the centre, while the right edge is
    // 31 away.
    EXPECT_GT(outside, 0);                 // the field is wider than a 64-pixel view
    EXPECT_LE(lit, SCENE_STARS - outside); // stars inside may share a pixel
}

TEST_F(Scene, DriftStopsWhileSwitchedOffAndResumesWhereItWas)
{
    // This render activates the records; without it the step would skip them.
    Render_Scene();
    Star_Record& star = Scene_Stars()[0];
    Star_Record& planet = Scene_Planets()[0];
    star.depth = 20;
    planet.depth = 30;
    Scene_Step(0.3);
    EXPECT_FLOAT_EQ(star.depth, 20 - 0.3f * 0.25f);
    EXPECT_FLOAT_EQ(planet.depth, 30 - 0.1f);

    game_preferences.Stars = game_preferences.Planets = 0;
    const float star_was = star.depth, planet_was = planet.depth;
    // Clearing the old picture means a lit pixel below could come only from the render under test.
    std::fill(view.begin(), view.end(), 0);
    for (int i = 0; i < 100; ++i)
        Scene_Step(0.3);
    // With planets off nothing is sorted, so the planet reference still names the same record.
    Render_Scene();
    EXPECT_EQ(star.depth, star_was);
    EXPECT_EQ(planet.depth, planet_was);
    for (std::uint8_t p : view)
        ASSERT_EQ(p, 0); // neither drawn

    game_preferences.Stars = game_preferences.Planets = 1;
    Scene_Step(0.3);
    // One step's drift of 0.3 * 0.25 shows that the 100 steps taken while off are not made up.
    EXPECT_FLOAT_EQ(star.depth, star_was - 0.075f);
}

TEST_F(Scene, AStarOrPlanetCloserThanEightIsRenewedFarAway)
{
    game_preferences.Planets = 0;
    Render_Scene();
    Scene_Stars()[3].depth = 7.9f;
    Render_Scene();
    // Both results are valid: the new position may fall outside the small view, which sets the
    // depth to 0 at once.
    EXPECT_TRUE(Scene_Stars()[3].depth == 0 || Scene_Stars()[3].depth >= 25);

    game_preferences.Planets = 1;
    game_preferences.Stars = 0;
    Render_Scene();
    // All planets are moved near because sorting reorders them, so a single index could not be
    // followed.
    for (int i = 0; i < SCENE_PLANETS; ++i)
        Scene_Planets()[i].depth = 7.5f;
    Render_Scene();
    for (int i = 0; i < SCENE_PLANETS; ++i) {
        const float d = Scene_Planets()[i].depth;
        EXPECT_TRUE(d == 0 || (d >= 25 && d < 40)) << d;
    }
}

// Ten planet sprites a group from 110, the group by the level: level 5 is level 1's again.
TEST_F(Scene, PlanetsTakeTheSpriteGroupOfTheLevel)
{
    game_preferences.Stars = 0;
    const struct {
        int level, first;
    } cases[] = {{1, 110}, {2, 120}, {4, 140}, {5, 110}, {6, 120}};
    for (const auto& c : cases) {
        game.level = c.level;
        // Inactive planets are renewed in the next render; otherwise they would keep the sprites
        // of the previous case.
        for (int i = 0; i < SCENE_PLANETS; ++i)
            Scene_Planets()[i].active = 0;
        Render_Scene();
        for (int i = 0; i < SCENE_PLANETS; ++i) {
            EXPECT_GE(Scene_Planets()[i].look, c.first) << "level " << c.level;
            EXPECT_LT(Scene_Planets()[i].look, c.first + 10) << "level " << c.level;
        }
    }
}

TEST_F(Scene, PlanetsSortFarthestFirst)
{
    Star_Record near{1, 0, 0, 10.0f, 110}, far{1, 0, 0, 30.5f, 111};
    // 30.5 - 10 truncates to 20; a positive result makes qsort put the second argument first.
    EXPECT_GT(Compare_Planet_Depth(&near, &far), 0);
    EXPECT_LT(Compare_Planet_Depth(&far, &near), 0);
    Star_Record close_by{1, 0, 0, 10.5f, 112};
    EXPECT_EQ(Compare_Planet_Depth(&near, &close_by), 0); // truncated
}

TEST(CreditBand, LinesFadeInAndOutAtTheEdgesOfTheWindow)
{
    const struct {
        int line;
        double s;
        int blend;
    } cases[] = {{10, 10.0, -1}, {10, 9.75, 3}, {10, 9.65, 2}, {10, 9.55, 1}, {10, 9.5, 0}, {10, 2.5, 0},
                 {10, 2.45, 1},  {10, 2.35, 2}, {10, 2.25, 3}, {10, 2.1, -1}, {0, -0.5, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Credit_Line_Blend(c.line, c.s), c.blend) << c.line << " at " << c.s;
}

// The credits scroll only in the attract mode with the menu closed; the first step restarts them.
TEST_F(Scene, CreditsScrollInTheAttractModeWithTheMenuClosed)
{
    Scene_Set_Credit_Scroll(1.0e9f);
    Scene_Step(0.3);
    EXPECT_EQ(Scene_Credit_Scroll(), 1.0e9f); // not in the attract mode
    demo.playback = 1;
    // A static can be read by a lambda without captures, which is what converts to the plain
    // function pointer.
    static bool open = true;
    scene_host.menu_open = [] { return open; };
    Scene_Step(0.3);
    EXPECT_EQ(Scene_Credit_Scroll(), 1.0e9f);
    open = false;
    Scene_Step(0.3);
    EXPECT_FLOAT_EQ(Scene_Credit_Scroll(), -150.0f + 0.15f);
    Scene_Step(0.3);
    EXPECT_FLOAT_EQ(Scene_Credit_Scroll(), -150.0f + 0.3f);
    // Past the end of the (empty) credits + 25 lines it starts again.
    Scene_Set_Credit_Scroll(12 * 25 + 1);
    // 301 / 12 is about 25.08, just over the limit of 25; a scroll of 300 would not restart.
    Scene_Step(0.3);
    EXPECT_FLOAT_EQ(Scene_Credit_Scroll(), -150.0f + 0.15f);
    demo.playback = 0;
}

} // namespace
