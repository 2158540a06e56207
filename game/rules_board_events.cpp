// Bombs, weights, anchors, the two fillers, single blocks, rising rows and the level-end fill.
#include "rules_board_events.h"

#include "rules_board.h"
#include "rules_levels.h"
#include "rules_rand.h"
#include "rules_state.h"
#include "rules_world.h"

#include <cstdio>

namespace {

// No range check: callers keep the indexes on the board, mostly through in_play or their loop
// limits.
std::int16_t& cell(int row, int column) { return game.board.cell[row][column]; }

// Narrower than the board: walls and floor are outside, so the specials cannot overwrite them.
bool in_play(int row, int column)
{
    return row >= 0 && row < PLAY_ROWS && column >= PLAY_FIRST_COLUMN && column <= PLAY_LAST_COLUMN;
}

// Gives the cell object of (row, column) the explosion; false (after the fatal report) when the board
// level has no explosion animation. Without cell objects the explosion is only on the board.
bool explode(int row, int column)
{
    const int object = Cell_Object(row, column);
    if (object == 0 || !rules_host.explode_object)
        return true;
    if (!rules_host.explode_object(object)) {
        Rules_Fatal("Cant find animated sprite bitmap 'spr_animated_explosion'");
        return false;
    }
    // With several cells exploding, the last object stored is the one whose animation
    // explosion_end waits for.
    game.exploding_object = object;
    return true;
}

void bomb(int row, int x)
{
    game.explosion = 1;
    Rules_Play(17);
    // The bomb's own cell is x + 2, so this covers it and one neighbour on each side. A bomb in
    // board column 1 has x = -1: column 0 is the wall and is skipped, columns 1 and 2 are hit.
    for (int c = x + 1; c <= x + 3; ++c) {
        if (!in_play(row, c))
            continue;
        if (!explode(row, c)) {
            // The flag is taken back so that no step waits for an explosion that did not start.
            game.explosion = 0;
            return;
        }
        cell(row, c) = CELL_BOMB_HIT;
    }
}

void anchor(int row, int x)
{
    Rules_Play(19);
    const int below = row + 1, c = x + 2;
    if (below >= PLAY_ROWS || !in_play(below, c))
        return; // on the floor it stays a block
    // Unlike the bomb, the flag is raised only after this succeeds, so there is nothing to take
    // back.
    if (!explode(below, c))
        return;
    game.explosion = 1;
    // Only the block below is marked. The anchor's own cell stays as stamped until explosion_end
    // clears it from this mark.
    cell(below, c) = CELL_ANCHOR_HIT;
}

void column_filler(int row, int x)
{
    Rules_Play(20);
    const int c = x + 2;
    if (c < PLAY_FIRST_COLUMN || c > PLAY_LAST_COLUMN)
        return;
    int filled = 0;
    // The two holes need not be adjacent; filled cells between them are passed over.
    for (int r = row + 1; r < PLAY_ROWS && filled < 2; ++r)
        if (cell(r, c) == CELL_EMPTY) {
            cell(r, c) = CELL_COLUMN_FILL;
            ++filled;
        }
}

void row_filler(int row)
{
    Rules_Play(21);
    if (row < 0 || row >= PLAY_ROWS)
        return;
    // The filler's own cell is already stamped and counts as filled. Nine filled cells leave n =
    // 1, a full row leaves 0.
    int n = 10 - Row_Filled_Cells(row);
    if (n > 2)
        n = 2;
    for (int k = 0; k < n; ++k) {
        bool placed = false;
        // Every pick uses up one draw, even when it hits a filled cell. A recorded game replays
        // its draws in order, so another limit or pick order would shift all later ones. After
        // thirty misses the scan below takes the leftmost hole, so the loop cannot run on.
        for (int pick = 0; pick < 30 && !placed; ++pick) {
            const int c = Game_Rand() % 10 + 1;
            if (cell(row, c) == CELL_EMPTY) {
                cell(row, c) = CELL_ROW_FILL;
                placed = true;
            }
        }
        for (int c = PLAY_FIRST_COLUMN; c <= PLAY_LAST_COLUMN && !placed; ++c)
            if (cell(row, c) == CELL_EMPTY) {
                cell(row, c) = CELL_ROW_FILL;
                placed = true;
            }
    }
}

// The explosion's animation has played: the anchor and the block it hit, and the bombed cells, go.
void explosion_end()
{
    const int object = game.exploding_object;
    // Non-zero means still playing. With no object or no hook the result is 0 and the explosion
    // ends on this call.
    const int loops = object != 0 && rules_host.object_loops ? rules_host.object_loops(object) : 0;
    if (loops != 0)
        return;
    game.explosion = 0;
    for (int r = 0; r < PLAY_ROWS; ++r)
        for (int c = PLAY_FIRST_COLUMN; c <= PLAY_LAST_COLUMN; ++c) {
            if (cell(r, c) == CELL_ANCHOR_HIT) {
                cell(r, c) = CELL_EMPTY;
                // The anchor sits directly above the block it hit. Nothing drops into the cleared
                // cells.
                if (r > 0)
                    cell(r - 1, c) = CELL_EMPTY;
            } else if (cell(r, c) == CELL_BOMB_HIT) {
                cell(r, c) = CELL_EMPTY;
            }
        }
}

// Works in two phases: a search moves the cells at once and marks them with CELL_MOVING, then
// later calls let fall run up to 1 before the marks come off. No new search starts while
// weight_sink is set.
void weights()
{
    if (game.weight_sink) {
        // With dt at 0.3 each call adds 0.135, so the sink takes eight calls (1.08).
        game.fall = static_cast<float>(game.fall + 0.45 * game.dt);
        if (game.fall >= 1.0f) {
            game.fall = 0;
            game.weight_sink = 0;
            for (int r = 0; r < PLAY_ROWS; ++r)
                for (int c = PLAY_FIRST_COLUMN; c <= PLAY_LAST_COLUMN; ++c)
                    if (cell(r, c) > CELL_MOVING)
                        cell(r, c) = static_cast<std::int16_t>(cell(r, c) - CELL_MOVING);
            // Searched only now, because a marked cell has no code in 1..49 and would keep its row
            // from counting as full.
            Find_Full_Rows();
        }
        return;
    }
    // Each column handles its topmost weight and the first hole below it; several columns may
    // start sinking in the same call.
    for (int c = PLAY_FIRST_COLUMN; c <= PLAY_LAST_COLUMN; ++c) {
        int w = -1;
        for (int r = 0; r < PLAY_ROWS && w < 0; ++r)
            if (cell(r, c) == CELL_WEIGHT_BLOCK)
                w = r;
        if (w < 0)
            continue;
        int h = -1;
        for (int r = w + 1; r < PLAY_ROWS && h < 0; ++r)
            if (cell(r, c) == CELL_EMPTY)
                h = r;
        if (h < 0)
            continue;
        Rules_Play(18);
        game.weight_sink = 1;
        // Runs from the bottom up so that each code is read before it is overwritten. With the
        // weight at row 9, a block at 10 and a hole at 11, row 11 takes the block, row 10 the
        // weight, and row 9 is emptied after the loop.
        for (int r = h; r > w; --r) {
            std::int16_t code = cell(r - 1, c);
            if (code >= 1 && code <= 49)
                code = static_cast<std::int16_t>(code + CELL_MOVING);
            cell(r, c) = code;
        }
        cell(w, c) = CELL_EMPTY;
        game.fall = 0;
    }
}

} // namespace

void Special_Landed(int type, int row, int column)
{
    switch (type) {
    case PIECE_BOMB: bomb(row, column); break;
    case PIECE_ANCHOR: anchor(row, column); break;
    case PIECE_COLUMN_FILLER: column_filler(row, column); break;
    case PIECE_ROW_FILLER: row_filler(row); break;
    default: break; // the weight acts while it sinks
    }
}

void Explosion_And_Weights()
{
    if (game.explosion)
        explosion_end();
    // Tested after explosion_end, so a weight can start in the very call that ends an explosion.
    // During a flash the board must hold still.
    if (!game.row_flash && !game.explosion)
        weights();
}

void Single_Block()
{
    for (int c = 8; c <= PLAY_LAST_COLUMN; ++c) {
        int e = 0; // empty cells above the column's first filled cell
        while (e < PLAY_ROWS && cell(e, c) == CELL_EMPTY)
            ++e;
        // e - 1 is the cell resting on the column's top, or row 13 in an empty column. At least
        // six empty cells are required, which also keeps the index valid. A row with nine cells is
        // refused because this block would complete it.
        if (e > 5 && Row_Filled_Cells(e - 1) < 9) {
            cell(e - 1, c) = CELL_SINGLE;
            game.single_countdown = Current_Level().single_interval;
            Rules_Play(15);
            return;
        }
    }
}

void Rising_Row()
{
    // Row 0 is lost in the shift, so the top must be empty. Returning before the countdown is
    // reset is what makes the retry possible.
    for (int r = 0; r <= 6; ++r)
        if (!Row_Empty(r))
            return; // tried again at the next piece
    game.rising_countdown = Current_Level().rising_interval;
    // Goes from the top down, so each row is copied before it is replaced.
    for (int r = 0; r < PLAY_ROWS - 1; ++r)
        for (int c = PLAY_FIRST_COLUMN; c <= PLAY_LAST_COLUMN; ++c)
            cell(r, c) = cell(r + 1, c);
    // The gap at column 7 keeps the new row from being full on arrival.
    for (int c = PLAY_FIRST_COLUMN; c <= PLAY_LAST_COLUMN; ++c)
        cell(PLAY_ROWS - 1, c) = c == 7 ? CELL_EMPTY : CELL_RISING;
    Rules_Play(16);
}

void Level_End_Fill()
{
    if (demo.playback || game.fill_row <= 0)
        return;
    game.fill_timer = static_cast<float>(game.fill_timer - game.dt);
    if (game.fill_timer > 0)
        return;
    game.fill_timer = 5.0f;
    // fill_row counts from 1 so that 0 can mean no fill; 1 stands for board row 0.
    const int r = game.fill_row - 1;
    // The limit is tested first because row 14 is the floor, not a play row. An empty board gives
    // fourteen fills, 1400 points, and the fifteenth expiry ends the level.
    if (r >= PLAY_ROWS || !Row_Empty(r)) {
        // The first row that holds anything (the floor at the latest) ends the level.
        game.fill_row = 0;
        game.level_end = 1;
        game.camera_base = 192.0;
        return;
    }
    Rules_Play(7);
    for (int c = PLAY_FIRST_COLUMN; c <= PLAY_LAST_COLUMN; ++c)
        cell(r, c) = CELL_LEVEL_FILL;
    ++game.fill_row;
    game.score += 100;
    game.fill_bonus += 100;
    std::snprintf(game.text, sizeof game.text, "%d %s", game.fill_bonus, Rules_Message(48));
    game.text_timer = 55.0f;
}
