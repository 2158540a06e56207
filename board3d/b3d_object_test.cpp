// Objects in their cell lists, private animations, the sprite font map, and the three animation updates.
#include "b3d_anim.h"
#include "b3d_object.h"
#include "b3d_test_support.h"

using b3d_test::level_test;
using b3d_test::messages;

namespace {

std::vector<int> listed(int column, int row)
{
    const Cell_Object_List& l = tiles_obj[row * Engine_Params.world_width + column];
    return std::vector<int>(l.objects, l.objects + l.count);
}

class object_test : public level_test {
protected:
    void SetUp() override
    {
        level_test::SetUp();
        ASSERT_EQ(load_fixture({"& 3 = BALL, 10, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0", "<*PING = SPARK0 0, SPARK1 0, BALL 0",
                                "<LOOP = SPARK0 0, SPARK1 0, BALL 0"}),
                  LOAD_LEVEL_OK)
            << last_message();
    }
};

TEST_F(object_test, ObjectsStandInTheCellsTheirWidthCovers)
{
    // 12 wide with cell size 12: the cell under the left edge and the two right of it.
    const int a = Create_Object(3, 18.0, 0.0, 13.0);
    ASSERT_EQ(a, 2);
    EXPECT_EQ(objects[a].cell_x, 1);
    EXPECT_EQ(objects[a].cell_z, 1);
    EXPECT_EQ(listed(1, 1), std::vector<int>{a});
    EXPECT_EQ(listed(2, 1), std::vector<int>{a});
    EXPECT_EQ(listed(3, 1), std::vector<int>{a});
    // x below half the width: column 0 by truncation toward zero, not -1.
    const int b = Create_Object(3, 2.0, 0.0, 13.0);
    EXPECT_EQ(objects[b].cell_x, 0);
    // Across the world's right edge: only the cells inside.
    const int c = Create_Object(3, 45.0, 0.0, 13.0);
    EXPECT_EQ(objects[c].cell_x, 3);
    EXPECT_EQ(listed(3, 1), (std::vector<int>{a, c}));
    EXPECT_EQ(listed(0, 1), std::vector<int>{b});
    // Placing at the same position moves the object to the end of each list.
    Place_Object(static_cast<std::int16_t>(a), 18.0, 0.0, 13.0);
    EXPECT_EQ(listed(3, 1), (std::vector<int>{c, a}));
    // A far-off position lists the object nowhere and stays a defined conversion.
    Place_Object(static_cast<std::int16_t>(a), 1e300, 0.0, -1e300);
    EXPECT_EQ(listed(3, 1), std::vector<int>{c});
    EXPECT_TRUE(messages().empty());
}

TEST_F(object_test, AFullCellListsNoSixteenthObject)
{
    for (int i = 0; i < 16; ++i)
        Create_Object(2, 30.0, 0.0, 30.0); // 6 wide: two cells from column 2
    EXPECT_EQ(listed(2, 2).size(), 15u);
    EXPECT_TRUE(messages().empty());
    Relink_Objects(2);
    EXPECT_EQ(listed(2, 2).front(), 2);
    EXPECT_EQ(listed(0, 0).size(), 0u); // object 1 (below first) is in no list
}

TEST_F(object_test, TheObjectTableEndsAt997)
{
    object_count = 996;
    EXPECT_EQ(Create_Object(3, 0, 0, 0), 997);
    EXPECT_EQ(Create_Object(3, 0, 0, 0), 0);
    EXPECT_EQ(object_count, 997);
    EXPECT_EQ(last_message(), "Error: I cant create more objects\n\n");
    EXPECT_EQ(Create_Object(77, 0, 0, 0), 0);
}

TEST_F(object_test, UndefinedSpritesAreReported)
{
    objects[1].sprite = 150;
    EXPECT_FALSE(Set_Object_Sprite(1));
    EXPECT_EQ(last_message(), "Error: Sprite is NOT defined!!! -> 150");
}

TEST_F(object_test, SpriteFontMapCoversItsCharacters)
{
    Init_Sprite_Font_Map();
    const std::pair<unsigned char, int> table[] = {
        {'A', 200},  {'Z', 225}, {'0', 226},  {'9', 235}, {' ', 236}, {'-', 237}, {255, 238}, {'!', 239}, {'&', 243},
        {'\'', 244}, {'*', 248}, {'\\', 249}, {'.', 253}, {'+', 254}, {'"', 256}, {'/', 258}, {'a', 170}, {'~', 170}};
    for (const auto& [c, sprite] : table)
        EXPECT_EQ(Sprite_Font_Map[c], sprite) << c;
}

// Runs an animation forward one frame per step: each step's first update runs out the frame of delay 0,
// its second one waits out the overrun.
std::vector<int> play(int animation, int steps)
{
    std::vector<int> frames;
    for (int i = 0; i < steps; ++i) {
        Update_Animated_Bitmaps(1.0);
        Update_Animated_Bitmaps(1.0);
        frames.push_back(animated_bitmap_index[animation].frame);
    }
    return frames;
}

TEST_F(object_test, AnimatedBitmapsStepThroughTheirFrames)
{
    char ping[] = "PING", loop[] = "LOOP";
    const int p = Sprite_Bitmap_Slot(ping), l = Sprite_Bitmap_Slot(loop);
    struct Case {
        int animation;
        int loops;
        std::vector<int> frames;
    };
    const Case cases[] = {
        {l, -1, {1, 2, 0, 1, 2, 0, 1, 2}}, {l, 2, {1, 2, 0, 1, 2, 2, 2, 2}}, {l, 0, {1, 2, 2, 2, 2, 2, 2, 2}},
        {p, -1, {1, 2, 1, 0, 1, 2, 1, 0}}, {p, 1, {1, 2, 1, 0, 0, 1, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "animation " << c.animation << " loops " << c.loops);
        for (int i = 0; i < animated_bitmap_count; ++i)
            animated_bitmap_index[i].active = 0;
        Animated_Bitmap& a = animated_bitmap_index[c.animation];
        a.active = 1;
        a.frame = 0;
        a.backwards = 0;
        a.loops_left = static_cast<std::int16_t>(c.loops);
        a.time_left = 0;
        EXPECT_EQ(play(c.animation, 8), c.frames);
        // The shown entry carries the current frame's picture.
        EXPECT_EQ(sprite_bitmap_index[a.shown_entry].pixels, sprite_bitmap_index[a.frames[a.frame]].pixels);
    }
    // A large dt advances one frame only; the overrun lengthens the next frame.
    Animated_Bitmap& a = animated_bitmap_index[l];
    a.active = 1;
    a.frame = 0;
    a.loops_left = -1;
    a.time_left = 0;
    Update_Animated_Bitmaps(10.0);
    EXPECT_EQ(a.frame, 1);
    EXPECT_DOUBLE_EQ(a.time_left, 10.0);
}

TEST_F(object_test, PrivateAnimationsAreMadeOnceAndCountTheirPlays)
{
    char loop[] = "LOOP";
    const int l = Sprite_Bitmap_Slot(loop);
    const int before_pictures = sprite_bitmap_count, before_animations = animated_bitmap_count;
    asign_animation_to_object(1, l, 1, 0);
    asign_animation_to_object(1, l, 1, 0);
    EXPECT_EQ(sprite_bitmap_count, before_pictures + 1);
    EXPECT_EQ(animated_bitmap_count, before_animations + 1);
    const Object_EStuff& e = objects_e_stuff[1];
    EXPECT_EQ(objects[1].bitmap, e.sprite_slot);
    EXPECT_STREQ(sprite_bitmap_index[e.sprite_slot].name, "");
    EXPECT_EQ(e.loops, 1);
    for (int i = 0; i < animated_bitmap_count; ++i)
        animated_bitmap_index[i].active = i == e.animation_slot;
    play(e.animation_slot, 3);
    EXPECT_EQ(objects_e_stuff[1].loops, 0);
    EXPECT_EQ(animated_bitmap_index[e.animation_slot].frame, 2);
    // A texture animation or a frame beyond the last is refused.
    asign_animation_to_object(1, l, 1, 7);
    EXPECT_EQ(last_message().rfind("Error: Animation ", 0), 0u);
}

TEST_F(object_test, MovingCellsTravelAndPause)
{
    Moving_Cell& m = mov_cell_index[0]; // z 1, x 2 of the fixture: up 10, down 0
    m.heights[0] = 20;
    m.speeds[0] = 50;
    m.delays[0] = 2;
    m.heights[1] = 10;
    m.speeds[1] = 100;
    m.delays[1] = 1;
    const World_Cell& cell = world[1 * 4 + 2];
    struct Tick {
        double height;
        int floor, ceiling, frame;
        double wait;
    };
    const Tick ticks[] = {
        {10, 10, 0, 0, -9999},  {15, 15, 5, 0, -9999}, {20, 20, 10, 0, 2}, {20, 20, 10, 0, 1},    {20, 20, 10, 0, 0},
        {20, 20, 10, 1, -9999}, {10, 10, 0, 1, 1},     {10, 10, 0, 1, 0},  {10, 10, 0, 0, -9999},
    };
    for (const Tick& t : ticks) {
        Update_Moving_Cells(1.0);
        EXPECT_DOUBLE_EQ(m.height, t.height);
        EXPECT_EQ(cell.floor[3], t.floor);
        EXPECT_EQ(cell.ceiling[1], t.ceiling);
        EXPECT_EQ(m.frame, t.frame);
        EXPECT_DOUBLE_EQ(m.wait, t.wait);
    }
    EXPECT_EQ(cell.tile, 1);
    // Mode 1 moves the floor only, mode 2 the ceiling only.
    for (int mode = 1; mode <= 2; ++mode) {
        m.mode = static_cast<std::uint8_t>(mode);
        m.height = -9999.0;
        m.wait = -9999.0;
        m.frame = 0;
        Update_Moving_Cells(1.0);
        Update_Moving_Cells(1.0);
        EXPECT_EQ(cell.floor[0], mode == 1 ? 15 : 10);
        EXPECT_EQ(cell.ceiling[0], mode == 1 ? 0 : -5);
    }
    EXPECT_TRUE(messages().empty());
    // Down above up: reported once, the update goes on.
    m.mode = 0;
    m.down = 30;
    Update_Moving_Cells(1.0);
    Update_Moving_Cells(1.0);
    EXPECT_EQ(messages(), std::vector<std::string>{"Error: The height of a moving cell is wrong!"});
}

TEST_F(object_test, AnimatedObjectsFollowTheirPath)
{
    const int n = Ani_Objects_Index[0].object; // points (0,0,0) speed 1 delay 2, (12,0,0) speed 2 delay 0
    const double xs[] = {4, 8, 12, 12, 4, 0, 4};
    const int frames[] = {0, 0, 1, 1, 1, 0, 0};
    for (int i = 0; i < 7; ++i) {
        Update_Animated_Objects(4.0);
        EXPECT_DOUBLE_EQ(objects[n].x, xs[i]) << i;
        EXPECT_EQ(Ani_Objects_Index[0].frame, frames[i]) << i;
    }
    EXPECT_EQ(objects[n].cell_x, 0);
}

} // namespace
