// The game step: moving, rotating, dropping and landing the piece, full rows, specials, camera.
#include "rules_step.h"

#include "rules_board.h"
#include "rules_levels.h"
#include "rules_pieces.h"
#include "rules_rand.h"
#include "rules_board_events.h"
#include "rules_state.h"
#include "rules_world.h"

#include <cstdio>

namespace {

// A timer minus dt, not below floor.
void count_down(float& timer, float floor = 0.0f)
{
    const float t = static_cast<float>(timer - game.dt);
    // The clamp makes a timer stop on exactly the floor, which move_piece relies on when it tests
    // its timers with == 0.
    timer = t < floor ? floor : t;
}

bool special_without_landing_sound(int type)
{
    return type == PIECE_BOMB || type == PIECE_ANCHOR || type == PIECE_COLUMN_FILLER || type == PIECE_ROW_FILLER;
}

void land()
{
    Falling_Piece& p = game.piece;
    if (!special_without_landing_sound(p.type))
        Rules_Play(1);
    Piece_Stamp(p.type, p.rotation, p.row, p.column, static_cast<std::int16_t>(p.type + 1));
    // The doubling comes before the truncation, so a bonus of 149.7 pays 299 rather than twice
    // 149.
    if (game.set_size == PIECE_TYPES)
        game.landing_bonus *= 2.0f;
    const int bonus = static_cast<int>(game.landing_bonus);
    game.score += bonus;
    Special_Landed(p.type, p.row, p.column);
    std::snprintf(game.text, sizeof game.text, "%d %s", bonus, Rules_Message(48));
    game.text_timer = 25.0f;
    if (game.lines_left > 0)
        Next_Piece(Random_Piece());
}

void move_piece(bool rotate)
{
    Falling_Piece& p = game.piece;
    if (game.text_timer > 0)
        game.text_timer = static_cast<float>(game.text_timer - game.dt);
    // The bonus shrinks by dt each step the piece is movable, so an earlier landing pays more, but
    // never less than 10 before doubling.
    count_down(game.landing_bonus, 10.0f);

    bool down, left, right;
    if (demo.playback) {
        const std::uint8_t byte = Demo_Step_Byte();
        down = byte & STEP_DOWN;
        left = byte & STEP_LEFT;
        right = byte & STEP_RIGHT;
    } else {
        down = Rules_Key(KEY_DOWN);
        left = Rules_Key(KEY_LEFT);
        right = Rules_Key(KEY_RIGHT);
    }
    // Letting go of the key clears its timer, so the next press acts at once. A held key repeats
    // when the 10.0 has run out, 34 steps later at dt 0.3.
    if (!rotate)
        game.rotate_timer = 0;
    if (!left && !right && !down)
        game.move_timer = 0;

    // Left is tested first and sets the shared timer, so with both keys held the right move below
    // is skipped.
    if (left && game.move_timer == 0) {
        --p.column;
        game.move_timer = 4.0f;
    }
    if (right && game.move_timer == 0) {
        ++p.column;
        game.move_timer = 4.0f;
    }
    bool rotated = false;
    if (rotate && game.rotate_timer == 0) {
        const int count = p.type < PIECE_TYPES ? Piece_Rotations[p.type] : 1;
        // Playback turns clockwise whatever the preference says, otherwise a recording would
        // replay differently under another setting.
        if (game_preferences.Rotate_Clockwise || demo.playback)
            p.rotation = static_cast<std::uint8_t>(p.rotation + 1 >= count ? 0 : p.rotation + 1);
        else
            p.rotation = static_cast<std::uint8_t>(p.rotation == 0 ? count - 1 : p.rotation - 1);
        game.rotate_timer = 10.0f;
        rotated = true;
    }
    // The slide and the turn are tested together and undone together: a step that does both keeps
    // neither if the result collides. The previous_ fields hold the position play() saved at the
    // end of the last step.
    if (Piece_Collides(p.type, p.rotation, p.row, p.column)) {
        p.row = p.previous_row;
        p.column = p.previous_column;
        p.rotation = p.previous_rotation;
        if (rotated)
            Rules_Play(14);
    } else if (rotated) {
        Rules_Play(p.type < PIECE_TYPES && Piece_Rotations[p.type] == 1 ? 14 : 2);
    }
    if (down) {
        // With gravity 0.17 and dt 0.3 a step adds 0.051 to fall; holding down adds 0.075 more, so
        // a row takes about 8 steps instead of 20.
        game.fall = static_cast<float>(game.fall + 0.25 * game.dt);
        // Rearming the timer on each step keeps sideways moves blocked while down stays held.
        game.move_timer = 4.0f;
    }

    const Level_Entry& level = Current_Level();
    // This runs once per piece, so both countdowns count pieces, not time. An interval of 0 turns
    // the event off for the level.
    if (p.new_piece) {
        p.new_piece = 0;
        if (level.single_interval != 0 && --game.single_countdown <= 0)
            Single_Block();
        if (level.rising_interval != 0 && --game.rising_countdown <= 0)
            Rising_Row();
    }

    game.fall = static_cast<float>(game.fall + level.gravity * game.dt);
    // The remainder stays in fall for the next row, and a step moves the piece down one row at
    // most.
    if (game.fall >= 1.0f) {
        game.fall -= 1.0f;
        ++p.row;
        if (Piece_Collides(p.type, p.rotation, p.row, p.column)) {
            --p.row;
            // A piece blocked while still in row 0 ends a game, but in playback it lands like any
            // other so that the replay goes on.
            if (p.row == 0 && !demo.playback)
                Game_Over();
            else
                land();
        }
    }
}

// Hidden cells count as filled too; flash_rows depends on this to find the same rows again while
// they are blanked.
bool full_row(int row) { return Row_Filled_Cells(row) == 10; }

void flash_rows()
{
    game.flash_timer = static_cast<float>(game.flash_timer - game.dt);
    if (game.flash_timer > 0) {
        // Each cycle of 8 timer units hides the cells in phases 4 to 7 and shows them in 0 to 3:
        // timer 23.7 gives phase 7, hidden, and 3.9 gives phase 3, shown. Comparing with
        // CELL_HIDDEN applies the offset only once, and ending on the shown phases leaves plain
        // codes for the removal.
        const int phase = static_cast<int>(game.flash_timer) % 8;
        for (int r = 0; r < PLAY_ROWS; ++r) {
            if (!full_row(r))
                continue;
            for (int c = PLAY_FIRST_COLUMN; c <= PLAY_LAST_COLUMN; ++c) {
                std::int16_t& code = game.board.cell[r][c];
                if (phase <= 3 && code > CELL_HIDDEN)
                    code = static_cast<std::int16_t>(code - CELL_HIDDEN);
                else if (phase >= 4 && code < CELL_HIDDEN)
                    code = static_cast<std::int16_t>(code + CELL_HIDDEN);
            }
        }
        return;
    }
    if (game_preferences.Board_Shake)
        game.shake_timer = 25.12f;
    game.row_flash = 0;
    int count = 0;
    // Going from top to bottom matters: removing row r shifts only the rows above it, so the rows
    // still to be checked stay in place and none is skipped.
    for (int r = 0; r < PLAY_ROWS; ++r) {
        if (!full_row(r))
            continue;
        for (int above = r; above > 0; --above)
            for (int c = PLAY_FIRST_COLUMN; c <= PLAY_LAST_COLUMN; ++c)
                game.board.cell[above][c] = game.board.cell[above - 1][c];
        for (int c = PLAY_FIRST_COLUMN; c <= PLAY_LAST_COLUMN; ++c)
            game.board.cell[0][c] = CELL_EMPTY;
        ++count;
    }
    if (count == 0)
        return;
    int points = Removal_Points(count);
    if (game.set_size == PIECE_TYPES)
        points *= 2;
    game.score += points;
    const int words = count <= 4 ? 48 + count : 52; // messages 49..52 name one to four rows
    std::snprintf(game.text, sizeof game.text, "%s %d %s", Rules_Message(words), points, Rules_Message(48));
    game.text_timer = 40.0f;
    Rules_Play(count >= 4 ? 4 : 3);
    game.lines_left -= count;
    // More rows than needed may go at once, so the count is held at 0. From then on Game_Step no
    // longer calls play(), and outside playback the fill fields set here start the end of the
    // level.
    if (game.lines_left <= 0) {
        game.lines_left = 0;
        if (!demo.playback) {
            if (rules_host.music_play)
                rules_host.music_play("SND\\WIN.S3M");
            game.fill_bonus = 0;
            game.fill_timer = 80.0f;
            game.fill_row = 1;
            Rules_Play(6);
        }
    }
}

bool weight_over_hole()
{
    for (int c = PLAY_FIRST_COLUMN; c <= PLAY_LAST_COLUMN; ++c)
        for (int r = 0; r < PLAY_ROWS; ++r) {
            if (game.board.cell[r][c] != CELL_WEIGHT_BLOCK)
                continue;
            // Any empty cell further down the column counts, not just the one directly below the
            // weight.
            for (int below = r + 1; below < PLAY_ROWS; ++below)
                if (game.board.cell[below][c] == CELL_EMPTY)
                    return true;
        }
    return false;
}

bool any_full_row()
{
    for (int r = 0; r < PLAY_ROWS; ++r)
        if (full_row(r))
            return true;
    return false;
}

void play()
{
    Falling_Piece& p = game.piece;
    // The skip only starts the closing camera move; camera() raises the level once camera_x has
    // reached 192.
    if (Rules_Key(KEY_LEVEL_SKIP) && !demo.playback && game.fill_row == 0 && game.level < 49) {
        game.level_end = 1;
        game.camera_base = 192.0;
    }
    const bool rotate = demo.playback ? (Demo_Step_Byte() & STEP_ROTATE) != 0 : Rules_Key(KEY_ROTATE);
    count_down(game.move_timer);
    count_down(game.rotate_timer);

    // The falling piece is taken off the board first, or move_piece would collide with the piece's
    // own cells and Find_Full_Rows would count them as settled.
    if (!game.row_flash && !game.explosion)
        Piece_Stamp(p.type, p.previous_rotation, p.previous_row, p.previous_column, CELL_EMPTY);
    if (!game.row_flash && !game.explosion && !game.weight_sink)
        move_piece(rotate);
    if (!game.row_flash && !game.explosion)
        Find_Full_Rows();
    Explosion_And_Weights();
    if (game.row_flash)
        flash_rows();
    // A falling piece is drawn as type + 51 and a landed one as type + 1, so type 0 shows as 51
    // and then stays as 1. It is left undrawn while rows or weights still have to settle.
    if (!game.row_flash && !game.explosion && game.lines_left > 0 && !weight_over_hole() && !any_full_row())
        Piece_Stamp(p.type, p.rotation, p.row, p.column, static_cast<std::int16_t>(p.type + 51));
    p.previous_row = p.row;
    p.previous_column = p.column;
    p.previous_rotation = p.rotation;
}

void perspective_keys()
{
    if (Rules_Key(KEY_PERSPECTIVE_UP) && game.perspective < 300)
        ++game.perspective;
    if (Rules_Key(KEY_PERSPECTIVE_DOWN) && game.perspective > 0)
        --game.perspective;
    // Multiplying before dividing keeps the precision: 216 gives -4752 / 50 = -95, where 216 / 50
    // first would give -88.
    if (rules_host.set_horizon_shift)
        rules_host.set_horizon_shift(-22 * game.perspective / 50);
}

void camera()
{
    const bool fixed = game.level_start_phase || game.level_end;
    // In play the camera leans 1.5 units per column away from column 4, so column 6 aims at
    // camera_base + 3.
    const double target = fixed ? game.camera_base : game.camera_base + (game.piece.column - 4) * 1.5;
    const float speed = static_cast<float>(fixed ? game.dt * 1.2 : game.dt / 3);
    // The start and end phases finish only in this branch, on reaching the target from below, so
    // camera_x has to begin under camera_base. At 0.36 a step, the way from 88 to 142 takes 150
    // steps.
    if (game.camera_x < target) {
        game.camera_x += speed;
        if (game.camera_x < target)
            return;
        game.camera_x = target;
        if (game.level_start_phase) {
            game.level_start_phase = 0;
            // The indices are reset before the three draws so that playback takes them from the
            // start of its table.
            demo.draw_index = 0;
            demo.step_index = 0;
            // The second piece comes into play, the third is the preview.
            for (int k = 0; k < 3; ++k)
                Next_Piece(Random_Piece());
        }
        if (game.level_end) {
            game.level_end = 0;
            ++game.level;
            // Valid levels lie below count. With count 3, finishing level 2 gives level 3 and
            // world 1, and Current_Level then keeps returning entry 2; each later finish only
            // raises the world.
            if (game.level >= level_table.count) {
                game.level = level_table.count;
                ++game.world;
            }
            Level_Start();
        }
    } else if (game.camera_x > target) {
        game.camera_x -= speed;
        if (game.camera_x < target)
            game.camera_x = target;
    }
}

} // namespace

int Removal_Points(int count)
{
    static constexpr int kPoints[5] = {0, 50, 150, 400, 1000};
    if (count <= 0)
        return 0;
    if (count <= 4)
        return kPoints[count];
    return 1000 * count / 4;
}

void Game_Over()
{
    game.game_over_timer = 100.0f;
    game.name_entry_active = 0;
    game.paused = 1;
    Rules_Play(11);
}

void Game_Start(int set_size, int level)
{
    game.set_size = static_cast<std::uint8_t>(set_size == PIECE_TYPES ? PIECE_TYPES : 7);
    game.score = 0;
    game.level = level;
    game.world = 0;
    game.paused = 0;
    game.game_over_timer = 0;
    demo.playback = 0;
    Level_Start();
}

void Game_Step()
{
    if (rules_host.animate)
        rules_host.animate(game.dt * 3.0);
    if (rules_host.scene_step)
        rules_host.scene_step(game.dt);
    if (game.world_rebuild) {
        game.world_rebuild = 0;
        World_Rebuild();
    }
    // The key delay keeps a held key from toggling on every step. The rest of the step does not
    // look at paused, so holding the game still is up to the caller.
    if (Rules_Key(KEY_PAUSE) && game.key_delay == 0 && !demo.playback) {
        game.paused = !game.paused;
        game.key_delay = 51.0f;
    }
    if (game.shake_timer > 0)
        count_down(game.shake_timer);
    if (!game.level_start_phase && !game.level_end && game.lines_left > 0)
        play();
    Level_End_Fill();
    Cell_Objects_Update();
    perspective_keys();
    Demo_Step_Counter();
    // The camera goes last because it can draw the first pieces or start a level, which play()
    // then first sees on the next step.
    camera();
}
