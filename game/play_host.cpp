// The seam of the texts, high scores, demonstrations, menu and overlays, and its board-engine half.
#include "play_host.h"

#include "b3d_model.h"
#include "b3d_object.h"

// Routes text, sprite and key-map access for the overlays through the table play_host, which
// starts with null pointers. Play_Host_Install_Board points the two drawing hooks and the sprite
// query at local adapters over the board engine and leaves the other pointers alone. The Play_
// helpers test a hook or the key map before using it, so callers need no null checks of their own.
Play_Host play_host = {};

namespace {

void board_text(const char* text, double left, double top, int tint, int light, int blend, double height, double width,
                double advance)
{
    // The cast keeps only the low 8 bits of blend, so callers have to stay within 0..255.
    Draw_Sprite_Text(text, left, top, tint, light, static_cast<std::uint8_t>(blend), height, width, 0, 0, advance);
}

void board_sprite(int sprite, double left, double top, int tint, int light, int blend, double height, double width,
                  bool mirror_x, bool mirror_y)
{
    Draw_Sprite_At(static_cast<std::int16_t>(sprite), left, top, tint, light, static_cast<std::uint8_t>(blend), height,
                   width, mirror_x, mirror_y);
}

bool board_sprite_def(int number, Play_Sprite* out)
{
    // The table and range tests come before the index. On failure out is not written, so a
    // caller's zeroed Play_Sprite stays zero.
    if (!sprites || number < 0 || number >= B3D_SPRITES || !sprites[number].defined)
        return false;
    const Sprite_Def& s = sprites[number];
    out->height = s.height;
    out->width = s.width;
    for (int i = 0; i < 8; ++i)
        out->extra[i] = s.extra[i];
    return true;
}

} // namespace

void Play_Host_Install_Board(Play_Host& host)
{
    host.draw_text = board_text;
    host.draw_sprite = board_sprite;
    host.sprite = board_sprite_def;
}

bool Play_Key(int scan_code)
{
    return play_host.keys && scan_code >= 0 && scan_code < 256 && play_host.keys[scan_code] != 0;
}

void Play_Set_Key(int scan_code)
{
    // A byte set here looks just like a real key press; the menu uses this to send itself Escape.
    if (play_host.keys && scan_code >= 0 && scan_code < 256)
        play_host.keys[scan_code] = 1;
}

void Play_Clear_Key(int scan_code)
{
    if (play_host.keys && scan_code >= 0 && scan_code < 256)
        play_host.keys[scan_code] = 0;
}

bool Play_Any_Key()
{
    if (!play_host.keys)
        return false;
    for (int i = 0; i < 256; ++i)
        if (play_host.keys[i])
            return true;
    return false;
}

void Play_Text(const char* text, double left, double top, int tint, int light, int blend, double height, double width,
               double advance)
{
    // An empty string is dropped here, before it reaches the hook.
    if (play_host.draw_text && text && *text)
        play_host.draw_text(text, left, top, tint, light, blend, height, width, advance);
}

void Play_Draw_Sprite(int sprite, double left, double top, int tint, int light, int blend, double height, double width,
                      bool mirror_x, bool mirror_y)
{
    if (play_host.draw_sprite)
        play_host.draw_sprite(sprite, left, top, tint, light, blend, height, width, mirror_x, mirror_y);
}

bool Play_Sprite_Of(int number, Play_Sprite* out) { return play_host.sprite && play_host.sprite(number, out); }
