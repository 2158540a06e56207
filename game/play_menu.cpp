// The menu and the overlays.
#include "play_menu.h"

#include "play_demos.h"
#include "play_hi_score.h"
#include "play_host.h"
#include "play_texts.h"
#include "rules_board.h"
#include "rules_rand.h"
#include "rules_state.h"
#include "rules_step.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Draws the score panel, banners, captions and menu pages over the scene and turns key-map bytes
// into menu actions. Draw_Overlays is the entry for each frame: it runs the still-board and
// game-over timers and ends in Menu_Update while the menu is open, whereas Check_Escape opens the
// menu. Menu_Update draws what page_of builds and passes Enter to choose, whose cursor numbers
// must match the item order in page_of. Menu keys wait until game.key_delay is 0. New_Game and
// Return_To_Attract switch between play and the attract loop.
Menu_State menu;

namespace {

enum : int {
    KEY_ESCAPE = 1,
    KEY_ANY = 30, // the shell's mark for any key during playback
    KEY_ENTER = 28,
    KEY_SPACE = 57,
    KEY_PAUSE_P = 25,
    KEY_MENU_UP = 72,
    KEY_MENU_LEFT = 75,
    KEY_MENU_RIGHT = 77,
    KEY_MENU_DOWN = 80,
};
constexpr float kIdleTicks = 1000.0f;
constexpr int kNoMessage = -1; // an empty line of a page

// The exact comparison with 0 works on a float because Key_Delay_Update clamps the delay to 0
// instead of letting it go negative.
bool ready() { return game.key_delay == 0; }

// A text's glyph size: the given one, smaller when length x (size - 2) would pass the room.
int banner_size(int length, int size, int room_factor) { return length * room_factor > 125 ? 125 / length + 2 : size; }

// A text centred on x = 80 with glyphs size wide, as the banner, pause and game-over texts are drawn.
void centred_text(const char* text, int size, int factor, int height, double y)
{
    const int length = static_cast<int>(std::strlen(text));
    if (length == 0)
        return;
    // With size 10 and factor 8, 20 characters give 160 > 125, so the size becomes 125 / 20 + 2 =
    // 8. The advance is then 6, the text 120 wide, and it starts at 80 - 60 = 20.
    size = banner_size(length, size, factor);
    Play_Text(text, 80 - length * (size - 2) / 2, y, 0, 15, 0, height, size, size - 2);
}

// Separates the two uses of the menu. During playback item 0 starts a game and an idle menu closes
// itself; otherwise item 0 asks about ending the game, and opening the menu pauses it.
bool attract_mode() { return demo.playback != 0; }

// --- Volume items ---

// Message on (with its bar), off, no device, switched off, by the volume.
std::string volume_text(int volume, int on, int zero, int no_device, int switched_off, const char* no_bar)
{
    if (volume < 0)
        return Game_Message(volume == -1 ? no_device : switched_off);
    if (volume == 0)
        return Game_Message(zero);
    // A copy, because the marker is written into the text and the message itself has to stay
    // unchanged for the next frame.
    std::string text = Game_Message(on);
    const std::size_t first = text.find('-');
    // The bar is located by its first '-', so a translated message without one cannot show a
    // volume and is reported as fatal.
    if (first == std::string::npos) {
        Rules_Fatal(no_bar);
        return "";
    }
    // Volume 50 gives position 4, the fifth character of the bar, and 100 gives 9. Volumes 1 to 19
    // all land on 0, since 5 / 10 - 1 = -1 is clamped.
    const int position = std::clamp(volume / 10 - 1, 0, 9);
    // A bar shorter than ten characters at the end of the text simply shows no marker at high
    // volumes.
    if (first + static_cast<std::size_t>(position) < text.size())
        text[first + static_cast<std::size_t>(position)] = '*';
    return text;
}

// A missing hook reads as -1, the same as no device, so the item shows the no-device text and
// ignores its keys.
int music_volume() { return play_host.music_volume ? play_host.music_volume() : -1; }
int sound_volume() { return play_host.sound_volume ? play_host.sound_volume() : -1; }

void set_volume(bool music, int volume)
{
    void (*set)(int) = music ? play_host.set_music_volume : play_host.set_sound_volume;
    if (set)
        set(volume);
}

// Switched off: on again, with the volume it restores.
void switch_on(bool music)
{
    void (*toggle)() = music ? play_host.toggle_music : play_host.toggle_sound;
    if (toggle)
        toggle();
    // The volume is read again after the toggle, because the value the caller saw was only the
    // negative "switched off" code.
    set_volume(music, music ? music_volume() : sound_volume());
}

// Enter on a volume item: +10, past 100 back to 0. Without a device (-1) nothing changes.
void volume_enter(bool music)
{
    const int volume = music ? music_volume() : sound_volume();
    if (volume == -1)
        return;
    if (volume == -2 || volume < -2) {
        switch_on(music);
        return;
    }
    // From 90 the next value is 100; from 100 it would be 110 and wraps to 0. An uneven 95 gives
    // 105 and wraps as well.
    const int next = volume + 10;
    set_volume(music, next > 100 ? 0 : next);
}

// Left and right on a volume item: steps of 10 within 0..100.
void volume_step(bool music, int step)
{
    const int volume = music ? music_volume() : sound_volume();
    if (volume == -1)
        return;
    if (volume < -1) {
        switch_on(music);
        return;
    }
    // At either end nothing is sent to the device. The clamp serves uneven volumes: 95 + 10
    // becomes 100 and 5 - 10 becomes 0.
    if ((step < 0 && volume > 0) || (step > 0 && volume < 100))
        set_volume(music, std::clamp(volume + step, 0, 100));
}

// --- Pages ---

struct Page {
    std::vector<std::string> items; // texts; "" for an empty line
    int first, last;                // the selectable items; first > last for none
};

std::string message(int n) { return n == kNoMessage ? std::string() : std::string(Game_Message(n)); }

Page page_of(int page)
{
    // Menu_Update builds the page anew on each call, so a toggled preference or changed volume
    // shows in the next frame without any refresh step.
    const Game_Preferences& p = game_preferences;
    switch (page) {
    case MENU_MAIN:
        return {{message(attract_mode() ? 0 : 1), message(2), message(3), message(4), message(23), message(6)}, 0, 5};
    // Items 0 to 2 are plain text and 3 is a gap, so the cursor moves between 4 and 5 only, the
    // values choose tests for this page.
    case MENU_QUIT: return {{message(7), message(8), message(9), "", message(10), message(11)}, 4, 5};
    case MENU_END_GAME: return {{message(12), message(13), message(14), "", message(15), message(16)}, 4, 5};
    case MENU_PREFERENCES:
        return {{message(p.Rotate_Clockwise ? 44 : 45), message(p.Animated_Pieces ? 34 : 35),
                 message(p.Board_Floor ? 36 : 37), message(p.Board_Shake ? 38 : 39), message(p.Stars ? 40 : 41),
                 message(p.Planets ? 42 : 43), message(32)},
                0,
                6};
    case MENU_SOUND_DISPLAY: {
        const bool full = play_host.fullscreen && play_host.fullscreen();
        return {{volume_text(music_volume(), 24, 25, 57, 58, "Cant find volume bar for music!"),
                 volume_text(sound_volume(), 26, 27, 55, 56, "Cant find volume bar for sound!"),
                 message(full ? 29 : 28), message(31), message(30), message(32)},
                0,
                5};
    }
    // The empty item 0 moves the choices to 1..3, so cursor 1 stands for the normal set and 2 for
    // the extended one.
    case MENU_GAME_TYPE: return {{"", message(46), message(47), message(32)}, 1, 3};
    default: // the high scores draw themselves and have no items
        return {{}, 1, 0};
    }
}

int item_size(int page, int item)
{
    if (page == MENU_PREFERENCES)
        return 10;
    if (page == MENU_SOUND_DISPLAY && item <= 1)
        return 8;
    if (page == MENU_GAME_TYPE)
        return 12;
    return 14;
}

void draw_page(const Page& page)
{
    for (int i = 0; i < static_cast<int>(page.items.size()); ++i) {
        const std::string& text = page.items[static_cast<std::size_t>(i)];
        const int length = static_cast<int>(text.size());
        // Empty lines are skipped but still count in i, so the items below them keep their 16-unit
        // spacing.
        if (length == 0)
            continue;
        int size = item_size(menu.page, i);
        // 20 characters at size 14 need 19 * 12 = 228, so the size drops to 115 / 19 + 2 = 8. A
        // single character gives 0 and never reaches the division.
        if ((length - 1) * (size - 2) > 115)
            size = 115 / (length - 1) + 2;
        const double y = (menu.page == MENU_PREFERENCES ? 8 : 14) + 16 * i;
        const double x = 79 - length * (size - 2) / 2;
        int tint = 7, blend = 2;
        // Lines above the first selectable item share the look of the chosen item, which sets them
        // apart from choices not under the cursor.
        if (i < page.first)
            tint = 0, blend = 0;
        if (i == menu.cursor) {
            tint = 0, blend = 0;
            // The marker is 14 wide and starts 14 units left of the text (65 against 79), so it
            // ends exactly where the text begins, whatever the length.
            Play_Draw_Sprite(100, 65 - length * (size - 2) / 2, y, 0, 15, 0, 14, 14, true, false);
        }
        Play_Text(text.c_str(), x, y, tint, 15, blend, 14, size, size - 2);
    }
}

void leave_page()
{
    // The page tests below must run before menu.page is overwritten. High scores and preferences
    // put the cursor back on the main item that opened them; the other pages return to item 0.
    menu.cursor = 0;
    if (menu.page == MENU_HIGH_SCORES) {
        Hi_Score_Free();
        menu.cursor = 2;
    }
    if (menu.page == MENU_PREFERENCES) {
        menu.cursor = 1;
        Save_Preferences();
    }
    menu.page = MENU_MAIN;
}

void toggle(std::int32_t& preference) { preference = !preference; }

void choose()
{
    switch (menu.page) {
    case MENU_MAIN:
        switch (menu.cursor) {
        case 0:
            if (!attract_mode()) {
                menu.page = MENU_END_GAME;
                // The cursor starts on the item that goes back, so a second Enter does not end the
                // game by accident.
                menu.cursor = 5;
            } else if (game_preferences.Game_Version == 2) {
                // Only version 2 lets the player pick the set; the cursor starts on the one used
                // last. Other versions copy their number into Extended_Set and start at once.
                menu.page = MENU_GAME_TYPE;
                menu.cursor = game_preferences.Extended_Set ? 2 : 1;
            } else {
                game_preferences.Extended_Set = game_preferences.Game_Version;
                New_Game();
            }
            break;
        case 1:
            menu.page = MENU_PREFERENCES;
            menu.cursor = 0;
            break;
        case 2:
            // The table is loaded before the page is shown, because Menu_Update calls
            // Hi_Score_Draw on its next pass. leave_page or Return_To_Attract frees it again.
            Hi_Score_Load();
            menu.page = MENU_HIGH_SCORES;
            menu.cursor = 0;
            break;
        case 3:
            if (play_host.show_help)
                play_host.show_help();
            break;
        case 4:
            menu.page = MENU_SOUND_DISPLAY;
            menu.cursor = 0;
            break;
        // The cursor is still 5 here, which on the quit page is the item that returns to the main
        // menu, so no new value is needed.
        case 5: menu.page = MENU_QUIT; break;
        }
        break;
    case MENU_QUIT:
        if (menu.cursor == 4 && play_host.quit)
            play_host.quit();
        if (menu.cursor == 5) {
            menu.page = MENU_MAIN;
            menu.cursor = 5;
        }
        break;
    case MENU_END_GAME:
        if (menu.cursor == 4) {
            Return_To_Attract();
        } else if (menu.cursor == 5) {
            menu.page = MENU_MAIN;
            menu.cursor = 0;
        }
        break;
    case MENU_PREFERENCES:
        switch (menu.cursor) {
        case 0: toggle(game_preferences.Rotate_Clockwise); break;
        case 1: toggle(game_preferences.Animated_Pieces); break;
        case 2:
            toggle(game_preferences.Board_Floor);
            // Changing the floor preference also requests a rebuild of the world; the other
            // toggles only flip their value.
            game.world_rebuild = 1;
            break;
        case 3: toggle(game_preferences.Board_Shake); break;
        case 4: toggle(game_preferences.Stars); break;
        case 5: toggle(game_preferences.Planets); break;
        case 6:
            // This item has to save by itself, because it changes the page directly and does not
            // pass through leave_page, which saves on Escape.
            Save_Preferences();
            menu.page = MENU_MAIN;
            menu.cursor = 1;
            break;
        }
        break;
    case MENU_SOUND_DISPLAY:
        switch (menu.cursor) {
        case 0: volume_enter(true); break;
        case 1: volume_enter(false); break;
        case 2:
            if (play_host.toggle_fullscreen)
                play_host.toggle_fullscreen();
            break;
        case 3:
            if (play_host.lowres_fullscreen)
                play_host.lowres_fullscreen();
            break;
        case 4:
            if (play_host.hires_fullscreen)
                play_host.hires_fullscreen();
            break;
        case 5:
            menu.page = MENU_MAIN;
            menu.cursor = 4;
            break;
        }
        break;
    case MENU_GAME_TYPE:
        if (menu.cursor == 1 || menu.cursor == 2) {
            // Extended_Set must be stored before New_Game, which reads it to choose the number of
            // piece types.
            game_preferences.Extended_Set = menu.cursor == 2;
            New_Game();
        } else if (menu.cursor == 3) {
            menu.page = MENU_MAIN;
            menu.cursor = 0;
        }
        break;
    default: break;
    }
}

} // namespace

void Key_Delay_Update(float elapsed)
{
    // A delay of 17 with elapsed 10 goes to 7 and then to exactly 0, the value ready() waits for.
    if (game.key_delay > 0)
        game.key_delay = std::max(0.0f, game.key_delay - elapsed);
}

void Check_Escape(float elapsed)
{
    if (!menu.open)
        Key_Delay_Update(elapsed);
    // Any key is turned into Escape, so the test below opens the menu in both modes and needs no
    // second path.
    if (attract_mode() && !menu.open && Play_Any_Key())
        Play_Set_Key(KEY_ESCAPE);
    if (Play_Key(KEY_ESCAPE) && ready()) {
        Play_Clear_Key(KEY_ESCAPE);
        // Escape has already been consumed at this point, so during the name entry or the
        // game-over text it has no effect here.
        if (!menu.open && !game.name_entry_active && game.game_over_timer == 0) {
            Rules_Play(8);
            menu.open = true;
            // 51 ticks are about half a second. Without the delay, a key still held down would
            // close the menu again on the next pass.
            game.key_delay = 51.0f;
            menu.idle = kIdleTicks;
            // Only a real game is paused; a demonstration keeps playing behind the menu.
            if (!attract_mode())
                game.paused = 1;
        }
    }
}

void Menu_Update(float elapsed)
{
    if (menu.page == MENU_HIGH_SCORES)
        Hi_Score_Draw();
    const Page page = page_of(menu.page);
    draw_page(page);

    if (attract_mode()) {
        if (Play_Any_Key()) {
            menu.idle = kIdleTicks;
        } else {
            // The countdown starts at 1000 ticks, about ten seconds. At 0 an Escape is sent, which
            // the code below treats like the player's: the main page closes, any other page first
            // goes back to the main one.
            menu.idle -= elapsed;
            if (menu.idle <= 0)
                Play_Set_Key(KEY_ESCAPE);
        }
    }
    // Any key leaves the high scores. This has to stand before the Escape test, so that Enter
    // closes the page instead of reaching choose.
    if (menu.page == MENU_HIGH_SCORES && ready() && Play_Any_Key())
        Play_Set_Key(KEY_ESCAPE);

    if (Play_Key(KEY_ESCAPE) && ready()) {
        Play_Clear_Key(KEY_ESCAPE);
        Rules_Play(8);
        game.key_delay = 51.0f;
        if (menu.page == MENU_MAIN) {
            menu.open = false;
            // Closing the menu always resumes the game, even if it was already paused when the
            // menu was opened.
            game.paused = 0;
        } else {
            leave_page();
        }
        return;
    }
    if ((Play_Key(KEY_ENTER) || Play_Key(KEY_SPACE)) && ready()) {
        game.key_delay = 17.0f;
        Rules_Play(9);
        choose();
        // choose may have changed the page, while the local page still describes the old one.
        // Going on would move the new cursor within the old limits.
        return;
    }
    if (menu.page == MENU_SOUND_DISPLAY && menu.cursor <= 1 && ready()) {
        const bool music = menu.cursor == 0;
        // ready() is tested again for each key because the first step sets the delay. With both
        // arrows held, only the left one counts.
        for (const auto& [key, step] : {std::pair{KEY_MENU_LEFT, -10}, std::pair{KEY_MENU_RIGHT, 10}})
            if (Play_Key(key) && ready()) {
                game.key_delay = 17.0f;
                Rules_Play(9);
                volume_step(music, step);
            }
    }
    // A page without selectable items has first 1 and last 0; wrapping the cursor between them
    // would make no sense.
    if (page.first > page.last)
        return;
    if (Play_Key(KEY_MENU_DOWN) && ready()) {
        Rules_Play(10);
        // On the main page 5 + 1 passes last and wraps to 0; on the quit page 5 wraps to 4, so the
        // cursor never lands on the text lines.
        menu.cursor = menu.cursor + 1 > page.last ? page.first : menu.cursor + 1;
        game.key_delay = 17.0f;
    }
    // If down was handled just above, the new delay keeps up from undoing it in the same pass.
    if (Play_Key(KEY_MENU_UP) && ready()) {
        Rules_Play(10);
        menu.cursor = menu.cursor - 1 < page.first ? page.last : menu.cursor - 1;
        game.key_delay = 17.0f;
    }
}

void Draw_Hud()
{
    // All three definitions are fetched before anything is drawn, so a missing sprite leaves no
    // half-drawn panel.
    Play_Sprite score_word{}, lines_word{}, next_word{};
    if (!Play_Sprite_Of(298, &score_word)) {
        Rules_Fatal("you must define sprite number 298 (score word)");
        return;
    }
    if (!Play_Sprite_Of(297, &lines_word)) {
        Rules_Fatal("you must define sprite number 297 (pellets word)");
        return;
    }
    if (!Play_Sprite_Of(296, &next_word)) {
        Rules_Fatal("you must define sprite number 296 ('next' word)");
        return;
    }
    // The word sprite's extra values hold the layout: 0 and 1 place the word, 2 is the centre and
    // 3 the top of the number, 4 to 6 its height, width and advance. With advance 6, 1234 starts 4
    // * 6 / 2 = 12 left of the centre.
    const auto number = [](const Play_Sprite& word, int sprite, std::int32_t value) {
        const std::int16_t* e = word.extra;
        Play_Draw_Sprite(sprite, e[0], e[1], 0, 15, 0, word.height, word.width);
        char text[16];
        std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
        const int length = static_cast<int>(std::strlen(text));
        Play_Text(text, e[2] - length * e[6] / 2, e[3], 0, 15, 0, e[4], e[5], e[6]);
    };
    number(score_word, 298, game.score);
    number(lines_word, 297, game.lines_left);
    if (!game.level_start_phase && !game.level_end) {
        // The layout differs from the numbers: 2 and 3 are the top left corner of a 4 x 4 grid, 4
        // and 5 the cell's height and width, 6 and 7 the steps between columns and rows.
        const std::int16_t* e = next_word.extra;
        Play_Draw_Sprite(296, e[0], e[1], 0, 15, 0, next_word.height, next_word.width);
        const int type = game.piece.preview;
        // The bound protects the index into Piece_Masks. Type 4 draws sprite 5, or 35 when
        // animation is off.
        if (type < PIECE_TYPES) {
            int sprite = type + 1;
            if (!game_preferences.Animated_Pieces && sprite <= 12)
                sprite += 30; // the still variants exist for the twelve shapes only
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    if (Piece_Masks[type][0][i][j])
                        Play_Draw_Sprite(sprite, e[2] + j * e[6], e[3] + i * e[7], 0, 15, 0, e[4], e[5]);
        }
    }
    if (game.text_timer > 0) {
        // The advance is 6, so half the width is 3 per character: ten characters start at 80 - 30
        // = 50.
        const int length = static_cast<int>(strnlen(game.text, sizeof game.text));
        Play_Text(game.text, 80 - 3 * length, 111, 0, 15, 0, 8, 8, 6);
    }
}

void Draw_Overlays(float elapsed)
{
    if (!attract_mode() && !game.name_entry_active)
        Draw_Hud();
    // The banner gives way to the pause text, the menu and the game-over text, which use the same
    // part of the screen.
    if (!game.paused && !menu.open && game.game_over_timer == 0 && game.level_start_phase &&
        attract.still_board_timer <= 0) {
        // A long translated message is cut to 33 characters, and snprintf still terminates it.
        char banner[34];
        if (game.world == 0)
            std::snprintf(banner, sizeof banner, "%s %d", Game_Message(22), static_cast<int>(game.level));
        else
            std::snprintf(banner, sizeof banner, "%s %d", Game_Message(54), static_cast<int>(game.world));
        centred_text(banner, 10, 8, 10, 45);
    }
    if (game.paused && !menu.open && game.game_over_timer == 0) {
        centred_text(Game_Message(18), 14, 12, 14, 45);
        if (Play_Key(KEY_PAUSE_P) && ready()) {
            game.paused = !game.paused;
            game.key_delay = 51.0f;
        }
    }
    // When the time runs out, demo.finished is set; in the attract mode the captions below are
    // then skipped and Demo_Init follows in this same call.
    if (attract.still_board_timer > 0) {
        attract.still_board_timer -= elapsed;
        if (attract.still_board_timer <= 0) {
            attract.still_board_timer = 0;
            demo.finished = 1;
        }
    }
    Demo_Check_Recording();
    if (attract_mode() && !menu.open && !demo.finished) {
        if (attract.still_board_timer <= 0) {
            const char* caption = Game_Message(19);
            // Right-aligned: with an advance of 6, 11 characters start at 155 - 66 = 89 and end at
            // 155.
            Play_Text(caption, 155 - 6 * static_cast<int>(std::strlen(caption)), 95, 0, 15, 0, 10, 8, 6);
        }
        const char* press = Game_Message(20);
        Play_Text(press, 155 - 6 * static_cast<int>(std::strlen(press)), 108, 7, 15, 0, 10, 8, 6);
        Play_Sprite mark{};
        if (Play_Sprite_Of(159, &mark))
            Play_Draw_Sprite(159, mark.extra[0], mark.extra[1], 0, 15, 0, mark.height, mark.width);
    }
    if (attract_mode() && demo.finished)
        Demo_Init();
    if (game.game_over_timer > 0) {
        if (game.game_over_timer > 1.0f)
            centred_text(Game_Message(21), 14, 12, 14, 45);
        // The timer stands still while a name is being entered. Name_Entry_Update is called only
        // inside this block, so the timer has to stay positive until the entry is done.
        if (!game.name_entry_active) {
            game.game_over_timer -= elapsed;
            if (game.game_over_timer <= 0) {
                // The timer is cleared before Hi_Score_Check, so a value set during the check is
                // not overwritten. A negative result means no place in the table, and the attract
                // loop starts at once.
                game.game_over_timer = 0;
                if (Hi_Score_Check(game.score) < 0)
                    Return_To_Attract();
            }
        } else if (Name_Entry_Update(elapsed)) {
            Return_To_Attract();
        }
    }
    // The menu comes last, so it lies over everything else, and a menu opened by Return_To_Attract
    // above already appears in this frame.
    if (menu.open)
        Menu_Update(elapsed);
}

void Clear_Game_Keys()
{
    // The list covers the scan codes of the menu and pause keys, including 30, the mark for any
    // key. Bytes of other codes are left as they are.
    static constexpr int kKeys[] = {1,  12, 13, 15, 25, 28, 30, 31, 35, 57, 63,
                                    64, 65, 66, 72, 73, 74, 75, 77, 78, 80, 81};
    for (int k : kKeys)
        Play_Clear_Key(k);
}

void New_Game()
{
    // The still board is released before Game_Start, and only when the flag says one is loaded;
    // clearing the flag prevents a second release.
    if (attract.still_board_loaded && play_host.free_board_level)
        play_host.free_board_level();
    attract.still_board_loaded = false;
    attract.still_board_timer = 0;
    menu.open = false;
    menu.page = MENU_MAIN;
    menu.cursor = 0;
    demo.finished = 0;
    // Without the extended set the game gets 7 piece types, otherwise all PIECE_TYPES.
    Game_Start(game_preferences.Extended_Set ? PIECE_TYPES : 7, 1);
    if (play_host.set_ticks)
        play_host.set_ticks(1);
}

void Return_To_Attract()
{
    // The table may still be loaded from the score check or the high-score page, so the flag
    // decides whether there is anything to free.
    if (hi_scores_loaded)
        Hi_Score_Free();
    game.name_entry_active = 0;
    game.game_over_timer = 0;
    name_entry.place = -1;
    menu.open = true;
    menu.page = MENU_MAIN;
    menu.cursor = 0;
    menu.idle = kIdleTicks;
    // The flags and the menu are set before Demo_Init, so the next attract entry starts with them
    // in place.
    attract.attract_music = true;
    Demo_Init();
}
