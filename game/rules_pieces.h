// Choosing and bringing in pieces.
#pragma once

// Masks, rotation counts and weights are fixed tables (rules_board.h); this creates the board's cell
// objects in the loaded board level.
void Pieces_Init();
// A piece type of the current set: two draws per attempt, accepted when the second draw mod 100 is at
// most the type's weight.
int Random_Piece();
// The preview piece comes into play at row 0, column 4; new_preview becomes the preview.
void Next_Piece(int new_preview);
