// Choosing and bringing in pieces.
#include "rules_pieces.h"

#include "rules_board.h"
#include "rules_rand.h"
#include "rules_state.h"
#include "rules_world.h"

// Sets up the cell objects, draws piece types by weight and moves the preview into play.
void Pieces_Init() { Cell_Objects_Create(); }

int Random_Piece()
{
    const int set = game.set_size == PIECE_TYPES ? PIECE_TYPES : 7;
    for (;;) {
        const int type = Game_Rand() % set;
        const int r = Game_Rand() % 100;
        // With weight 30 the draws 0 to 30 pass, 31 in 100; even weight 0 passes on 0, so the loop
        // can end.
        if (r <= Piece_Weights[type])
            return type;
    }
}

void Next_Piece(int new_preview)
{
    Falling_Piece& p = game.piece;
    p.new_piece = 1;
    p.row = 0;
    p.column = 4;
    p.previous_row = 0;
    p.previous_column = 4;
    game.landing_bonus = 150.0f;
    game.fall = 0;
    p.spawn_rotation = 0;
    p.rotation = p.spawn_rotation;
    p.previous_rotation = p.spawn_rotation;
    // The old preview must be taken before the next line overwrites it.
    p.type = p.preview;
    p.preview = static_cast<std::uint8_t>(new_preview);
}
