// The recorder's player: a placement search over turns and columns.
#include "player.h"

#include "rules_board.h"
#include "rules_rand.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

using Cells = Scripted_Player::Cells;

bool collides(const Cells& b, int type, int rotation, int row, int column)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            if (!Piece_Masks[type][rotation][i][j])
                continue;
            const int r = row + i, c = column + j;
            if (r < 0 || r >= BOARD_ROWS || c < 0 || c >= BOARD_COLUMNS || b[r][c] != 0)
                return true;
        }
    return false;
}

bool in_play(int r, int c) { return r >= 0 && r < PLAY_ROWS && c >= PLAY_FIRST_COLUMN && c <= PLAY_LAST_COLUMN; }

// What a special piece does once it lies at (row, column + 2), as the rules do it; the row filler's
// random picks become the leftmost holes, which fill as many cells.
void act(Cells& b, int type, int row, int column)
{
    const int c = column + 2;
    switch (type) {
    case PIECE_BOMB:
        for (int k = c - 1; k <= c + 1; ++k)
            if (in_play(row, k))
                b[row][k] = 0;
        break;
    case PIECE_ANCHOR:
        if (in_play(row + 1, c)) {
            b[row + 1][c] = 0;
            b[row][c] = 0;
        }
        break;
    case PIECE_WEIGHT:
        for (int w = row;;) { // sinks one hole at a time, carrying what lies under it
            int h = w + 1;
            while (h < PLAY_ROWS && b[h][c] != 0)
                ++h;
            if (h >= PLAY_ROWS)
                break;
            for (int r = h; r > w; --r)
                b[r][c] = b[r - 1][c];
            b[w][c] = 0;
            ++w;
        }
        break;
    case PIECE_COLUMN_FILLER: {
        int filled = 0;
        for (int r = row + 1; r < PLAY_ROWS && filled < 2; ++r)
            if (b[r][c] == 0) {
                b[r][c] = CELL_COLUMN_FILL;
                ++filled;
            }
        break;
    }
    case PIECE_ROW_FILLER: {
        int filled = 0;
        for (int k = PLAY_FIRST_COLUMN; k <= PLAY_LAST_COLUMN && filled < 2; ++k)
            if (b[row][k] == 0) {
                b[row][k] = CELL_ROW_FILL;
                ++filled;
            }
        break;
    }
    default: break;
    }
}

// The cells a spawned piece passes on its way: turned at the top, then moved across.
bool reachable(const Cells& b, int type, int rotation, int column)
{
    for (int r = 0; r <= rotation; ++r)
        if (collides(b, type, r, 0, 4))
            return false;
    const int step = column < 4 ? -1 : 1;
    for (int c = 4; c != column; c += step)
        if (collides(b, type, rotation, 1, c + step))
            return false;
    return true;
}

// The middle of a mask's filled rows, for the landing height.
double mask_middle(int type, int rotation)
{
    int first = 4, last = -1;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (Piece_Masks[type][rotation][i][j]) {
                first = std::min(first, i);
                last = std::max(last, i);
            }
    return (first + last) / 2.0;
}

} // namespace

double Scripted_Player::weigh(const Cells& landed, double landing_row)
{
    // Full rows go first, as the rules take them, then the board left behind is judged.
    Cells b;
    std::memcpy(b, landed, sizeof b);
    int lines = 0;
    for (int r = PLAY_ROWS - 1; r >= 0; --r) {
        bool full = true;
        for (int c = PLAY_FIRST_COLUMN; c <= PLAY_LAST_COLUMN; ++c)
            full = full && b[r][c] != 0;
        if (!full)
            continue;
        ++lines;
        for (int above = r; above > 0; --above)
            for (int c = PLAY_FIRST_COLUMN; c <= PLAY_LAST_COLUMN; ++c)
                b[above][c] = b[above - 1][c];
        for (int c = PLAY_FIRST_COLUMN; c <= PLAY_LAST_COLUMN; ++c)
            b[0][c] = 0;
        ++r; // the row that came down is looked at again
    }
    auto filled = [&b](int r, int c) {
        return r < 0 ? false : r >= PLAY_ROWS || c < PLAY_FIRST_COLUMN || c > PLAY_LAST_COLUMN || b[r][c] != 0;
    };
    int row_changes = 0, column_changes = 0, holes = 0, wells = 0;
    for (int r = 0; r < PLAY_ROWS; ++r)
        for (int c = PLAY_FIRST_COLUMN; c <= PLAY_LAST_COLUMN + 1; ++c)
            row_changes += filled(r, c) != filled(r, c - 1);
    for (int c = PLAY_FIRST_COLUMN; c <= PLAY_LAST_COLUMN; ++c) {
        bool covered = false;
        int depth = 0;
        for (int r = 0; r <= PLAY_ROWS; ++r) {
            if (r > 0)
                column_changes += filled(r, c) != filled(r - 1, c);
            if (filled(r, c)) {
                covered = true;
                depth = 0;
                continue;
            }
            holes += covered;
            // An open cell between two filled neighbours deepens a well.
            if (!covered && filled(r, c - 1) && filled(r, c + 1))
                wells += ++depth;
            else
                depth = 0;
        }
    }
    const double height = static_cast<double>(PLAY_ROWS) - landing_row;
    return -4.5 * height + 3.4 * lines - 3.2 * row_changes - 9.3 * column_changes - 7.9 * holes - 3.4 * wells;
}

void Scripted_Player::plan()
{
    const Falling_Piece& p = game.piece;
    Cells board;
    for (int r = 0; r < BOARD_ROWS; ++r)
        for (int c = 0; c < BOARD_COLUMNS; ++c) {
            const std::int16_t code = game.board.cell[r][c];
            board[r][c] = code > CELL_MOVING && code < CELL_HIDDEN ? 0 : code; // without the piece's image
        }
    const int type = p.type < PIECE_TYPES ? p.type : 0;
    double best = -1e9;
    target_rotation_ = p.rotation;
    target_column_ = p.column;
    for (int rotation = 0; rotation < Piece_Rotations[type]; ++rotation)
        for (int column = -3; column <= 11; ++column) {
            if (collides(board, type, rotation, 1, column) || !reachable(board, type, rotation, column))
                continue;
            int row = 1;
            while (!collides(board, type, rotation, row + 1, column))
                ++row;
            Cells trial;
            std::memcpy(trial, board, sizeof trial);
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    if (Piece_Masks[type][rotation][i][j])
                        trial[row + i][column + j] = static_cast<std::int16_t>(type + 1);
            act(trial, type, row, column);
            const double value =
                weigh(trial, row + mask_middle(type, rotation)) - 0.02 * std::abs(column - p.column) - 0.01 * rotation;
            if (value > best) {
                best = value;
                target_rotation_ = rotation;
                target_column_ = column;
            }
        }
}

std::uint8_t Scripted_Player::next()
{
    if (game.level_start_phase || game.level_end || game.lines_left <= 0 || game.row_flash || game.explosion ||
        game.weight_sink)
        return 0;
    const Falling_Piece& p = game.piece;
    if (p.new_piece) { // comes into play with this step: look at the board as it now is
        plan();
        wait_ = style_.think_steps;
        release_ = false;
        drop_credit_ = 0;
        return 0;
    }
    if (wait_ > 0) {
        --wait_;
        return 0;
    }
    // Press and release in turn: a released key lets the next press act at once.
    if (release_) {
        release_ = false;
        return 0;
    }
    std::uint8_t press = 0;
    if (p.rotation != target_rotation_)
        press = STEP_ROTATE;
    else if (p.column > target_column_)
        press = STEP_LEFT;
    else if (p.column < target_column_)
        press = STEP_RIGHT;
    if (press) {
        release_ = true;
        return press;
    }
    drop_credit_ += style_.drop_share;
    if (drop_credit_ >= 1.0) {
        drop_credit_ -= 1.0;
        return STEP_DOWN;
    }
    return 0;
}
