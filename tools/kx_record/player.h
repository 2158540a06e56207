// The recorder's player: for each new piece it weighs every turn and column by what the landing would
// leave (rows cleared, holes, height, bumps; the special pieces' acts included), then turns, moves and
// lets the piece down there, pressing down for a share of the steps so a demonstration keeps a pace a
// watcher can follow.
#pragma once

#include "rules_state.h"

#include <cstdint>

struct Player_Style {
    int think_steps = 12;    // steps it waits before acting on a new piece
    double drop_share = 0.5; // share of the steps it holds down once the piece is in place
};

class Scripted_Player {
public:
    explicit Scripted_Player(Player_Style style = {}) : style_(style) {}
    // The step byte for the coming step, from the rules' state as it stands.
    std::uint8_t next();

    // The worth of a placement: the board with the piece landed and acted, and the row its middle lies in.
    using Cells = std::int16_t[BOARD_ROWS][BOARD_COLUMNS];
    static double weigh(const Cells& board, double landing_row);

private:
    void plan();

    Player_Style style_;
    int wait_ = 0;
    bool release_ = false;
    double drop_credit_ = 0;
    int target_rotation_ = 0, target_column_ = 4;
};
