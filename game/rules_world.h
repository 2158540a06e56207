// The board's part of the 3D world: the cell objects that show the blocks, and the world rebuilt
// around the board at each level start. Both go through the host's board seam.
#pragma once

#include "rules_state.h"

// Number of the cell object of play cell (0, 1); the one of (r, c) is this + r x 10 + (c - 1).
// 0 while no cell objects exist.
extern int first_cell_object;

// Creates the 140 cell objects out of sight, then the two objects beside the board (sprites 226, 227).
void Cell_Objects_Create();
// The cell object of play cell (row 0..13, column 1..10); 0 when none exist.
int Cell_Object(int row, int column);
// Gives every cell object the sprite, height and depth of its cell's code.
void Cell_Objects_Update();

// What the rebuild gives the world cell (row, column) of a world of the given size.
struct World_Cell_Plan {
    std::int16_t tile;
    std::int16_t floor;
};
World_Cell_Plan World_Rebuild_Cell(int row, int column, int world_height);
// Rebuilds the world around the board for the current level; only cells inside the world are written,
// so a board level smaller than 39 x 11 cells loses the parts that do not fit.
void World_Rebuild();
