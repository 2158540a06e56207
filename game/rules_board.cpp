// The board, the piece masks and the cell tests of the rules.
#include "rules_board.h"

namespace {

// The shapes as drawn: four mask rows of four cells per rotation, top to bottom.
constexpr const char* kShapes[PIECE_TYPES][4] = {
    {".XX..XX.........", nullptr, nullptr, nullptr},                                  // square
    {"XXXX............", "..X...X...X...X.", nullptr, nullptr},                       // bar
    {"..X..XXX........", ".X...XX..X......", ".XXX..X.........", "..X..XX...X....."}, // T
    {".XX...XX........", "..X..XX..X......", nullptr, nullptr},                       // Z
    {"..XX.XX.........", ".X...XX...X.....", nullptr, nullptr},                       // S
    {".XXX.X..........", ".XX...X...X.....", "...X.XXX........", ".X...X...XX....."}, // L
    {".XXX...X........", "..X...X..XX.....", ".X...XXX........", ".XX..X...X......"}, // J
    {".X.X.XXX........", ".XX..X...XX.....", ".XXX.X.X........", ".XX...X..XX....."}, // U
    {"..X..XXX..X.....", nullptr, nullptr, nullptr},                                  // cross
    {".X...XXX...X....", "..XX..X..XX.....", nullptr, nullptr},
    {"...X.XXX.X......", ".XX...X...XX....", nullptr, nullptr},
    {"..X.............", nullptr, nullptr, nullptr}, // single
    {"..X.............", nullptr, nullptr, nullptr}, // bomb
    {"..X.............", nullptr, nullptr, nullptr}, // weight
    {"..X.............", nullptr, nullptr, nullptr}, // anchor
    {"..X.............", nullptr, nullptr, nullptr}, // column filler
    {"..X.............", nullptr, nullptr, nullptr}, // row filler
};

// The array sits in a struct because a function cannot return a bare array.
struct Mask_Table {
    std::uint8_t cell[PIECE_TYPES][4][4][4];
};

// Turns the drawn strings into numbers at compile time. A rotation that a type lacks keeps an
// all-zero mask, which collides with nothing and stamps nothing; Piece_Rotations tells how many
// are real.
constexpr Mask_Table build_masks()
{
    Mask_Table t{};
    for (int type = 0; type < PIECE_TYPES; ++type)
        for (int r = 0; r < 4; ++r) {
            const char* shape = kShapes[type][r];
            if (!shape)
                continue;
            // Character k goes to row k / 4, column k % 4: character 6 is row 1, column 2.
            for (int k = 0; k < 16; ++k)
                t.cell[type][r][k / 4][k % 4] = shape[k] == 'X' ? 1 : 0;
        }
    return t;
}

constexpr Mask_Table kMasks = build_masks();

// Walls and floor count as on the board; they stop a piece by being non-empty, not by this test.
bool on_board(int row, int column) { return row >= 0 && row < BOARD_ROWS && column >= 0 && column < BOARD_COLUMNS; }

// Accepts rotations 0 to 3 for every type, whatever its own count.
bool valid_shape(int type, int rotation) { return type >= 0 && type < PIECE_TYPES && rotation >= 0 && rotation < 4; }

} // namespace

// A second name for the same storage, not a copy.
const std::uint8_t (&Piece_Masks)[PIECE_TYPES][4][4][4] = kMasks.cell;

// Each count must equal the number of non-null strings in that type's row of kShapes.
const std::uint8_t Piece_Rotations[PIECE_TYPES] = {1, 2, 4, 2, 2, 4, 4, 4, 1, 2, 2, 1, 1, 1, 1, 1, 1};
// A type is accepted when a second draw of 0..99 is not above its weight: 50 accepts 51 draws in
// 100, and 100 accepts them all.
const std::uint8_t Piece_Weights[PIECE_TYPES] = {100, 100, 100, 100, 100, 100, 100, 100, 50,
                                                 50,  50,  75,  100, 100, 100, 100, 100};

bool Piece_Collides(int type, int rotation, int row, int column)
{
    // An unknown shape counts as blocked, so a caller testing a move will refuse it.
    if (!valid_shape(type, rotation))
        return true;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            if (!Piece_Masks[type][rotation][i][j])
                continue;
            // The column may be negative while the filled cells are on the board: the upright bar
            // at column -1 has its cells in column 1. The board test must come before the read, as
            // it guards the index.
            const int r = row + i, c = column + j;
            if (!on_board(r, c) || game.board.cell[r][c] != CELL_EMPTY)
                return true;
        }
    return false;
}

// Overwrites whatever the cells hold; whether the piece fits is for Piece_Collides to say
// beforehand.
void Piece_Stamp(int type, int rotation, int row, int column, std::int16_t code)
{
    if (!valid_shape(type, rotation))
        return;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (Piece_Masks[type][rotation][i][j] && on_board(row + i, column + j))
                game.board.cell[row + i][column + j] = code;
}

// Stops at the first full row, since one is enough to start the flash. No row is removed here.
void Find_Full_Rows()
{
    for (int r = 0; r < PLAY_ROWS; ++r) {
        bool full = true;
        for (int c = PLAY_FIRST_COLUMN; c <= PLAY_LAST_COLUMN && full; ++c) {
            const std::int16_t code = game.board.cell[r][c];
            full = code >= 1 && code <= 49;
        }
        if (full) {
            game.row_flash = 1;
            game.flash_timer = 24.0f;
            return;
        }
    }
}

void Board_Clear()
{
    // The side walls run the whole height, beside the floor row too, so the floor loop only has to
    // span the play columns.
    for (int r = 0; r < BOARD_ROWS; ++r) {
        game.board.cell[r][0] = CELL_WALL;
        game.board.cell[r][BOARD_COLUMNS - 1] = CELL_WALL;
    }
    for (int c = PLAY_FIRST_COLUMN; c <= PLAY_LAST_COLUMN; ++c)
        game.board.cell[PLAY_ROWS][c] = CELL_WALL;
    for (int r = 0; r < PLAY_ROWS; ++r)
        for (int c = PLAY_FIRST_COLUMN; c <= PLAY_LAST_COLUMN; ++c)
            game.board.cell[r][c] = CELL_EMPTY;
}

// Counts every non-empty code, including those above 49 that Find_Full_Rows does not accept. The
// row is not checked and must be on the board.
int Row_Filled_Cells(int row)
{
    int n = 0;
    for (int c = PLAY_FIRST_COLUMN; c <= PLAY_LAST_COLUMN; ++c)
        n += game.board.cell[row][c] != CELL_EMPTY;
    return n;
}

bool Row_Empty(int row) { return Row_Filled_Cells(row) == 0; }
