// The falling-block board and the piece shapes: masks, rotation counts, weights, collision, stamping
// and the full-row search.
#pragma once

#include "rules_state.h"

#include <cstdint>

// Piece_Masks[type][rotation][row][column]: 1 for a filled cell. A piece at (r, c) covers board cell
// (r + i, c + j) for every filled mask cell (i, j).
extern const std::uint8_t (&Piece_Masks)[PIECE_TYPES][4][4][4];
extern const std::uint8_t Piece_Rotations[PIECE_TYPES];
extern const std::uint8_t Piece_Weights[PIECE_TYPES];

// True when any filled mask cell covers a non-zero board cell. A filled cell that falls outside the
// board collides too, so a piece partly off the top or the sides never reads past the board.
bool Piece_Collides(int type, int rotation, int row, int column);
// Writes code under every filled mask cell that lies on the board.
void Piece_Stamp(int type, int rotation, int row, int column, std::int16_t code);

// Starts the row flash when a row's ten play cells all hold a code in 1..49.
void Find_Full_Rows();

// The board of a new level: walls and floor 999, the play area empty.
void Board_Clear();
// Non-zero play cells of a row 0..13.
int Row_Filled_Cells(int row);
bool Row_Empty(int row);
