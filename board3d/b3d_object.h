// World objects in their per-cell lists, private animations of single objects, and the sprite font.
#pragma once

#include <cstdint>

// Copies picture, size, blend and extras from the object's sprite; false (reported) for an undefined one.
bool Set_Object_Sprite(std::int32_t object);
// A new object at the position, listed in the cells it covers; 0 (reported) when the table is full.
std::int32_t Create_Object(std::int16_t sprite, double x, double y, double z);
void Place_Object(std::int16_t object, double x, double y, double z);
// Empties every cell list and enters objects first..object_count again.
void Relink_Objects(std::int32_t first);
// Gives the object its own copy of a sprite-picture animation, played loops times (-1 for ever).
void asign_animation_to_object(std::int32_t object, std::int32_t animation, std::int16_t loops, std::uint8_t frame);

// Draws a sprite anywhere on the view through the screen object 999: left, top, height and width in view
// units (a hundredth of the projection constants), tint and light 0..15 choose the shading row.
void Draw_Sprite_At(std::int16_t sprite, double left, double top, std::int32_t tint, std::int32_t light,
                    std::uint8_t blend, double height, double width, std::uint8_t mirror_x, std::uint8_t mirror_y);
// One character of the sprite font; a blank draws nothing.
void Draw_Sprite_Glyph(std::uint8_t character, double left, double top, std::int32_t tint, std::int32_t light,
                       std::uint8_t blend, double height, double width, std::uint8_t mirror_x, std::uint8_t mirror_y);
// A text in the sprite font, advancing left by advance after every character (blanks too).
void Draw_Sprite_Text(const char* text, double left, double top, std::int32_t tint, std::int32_t light,
                      std::uint8_t blend, double height, double width, std::uint8_t mirror_x, std::uint8_t mirror_y,
                      double advance);

// Character code to sprite number of the sprite font.
extern std::int16_t Sprite_Font_Map[256];
void Init_Sprite_Font_Map();
