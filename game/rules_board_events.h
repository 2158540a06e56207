// The special pieces of the extended set and the board events of a level: single blocks, rising rows
// and the level-end fill.
#pragma once

// The act of a special piece (types 12..16) that has just landed at (row, column) and been stamped;
// its one cell lies at (row, column + 2). Other types do nothing.
void Special_Landed(int type, int row, int column);
// The explosion's end and the weights' sinking, once per play step.
void Explosion_And_Weights();
// At a new piece whose countdown ran out.
void Single_Block();
void Rising_Row();
// The fill of the empty rows from the top after the last row of a level, once per step.
void Level_End_Fill();
