// The cell objects and the world rebuild of the board.
#include "rules_world.h"

int first_cell_object = 0;

namespace {

constexpr double kOutOfSight = 9999.0;
constexpr double kOnBoardFloor = -12.0;

bool geometry(Board_Geometry& g) { return rules_host.geometry && rules_host.geometry(&g); }

// Depth of a cell object standing in row r (integer arithmetic, as placed at creation).
double cell_depth(const Board_Geometry& g, int row)
{
    return (g.world_height - 10) * g.cell_size + row * g.cell_size / 2 + g.block_width / 2;
}

int positive_mod(int value, int m) { return ((value % m) + m) % m; }

} // namespace

void Cell_Objects_Create()
{
    first_cell_object = 0;
    Board_Geometry g{};
    if (!rules_host.create_object || !geometry(g))
        return;
    const int b = g.cell_size;
    int first = 0;
    bool consecutive = true;
    for (int r = 0; r < PLAY_ROWS; ++r)
        for (int c = PLAY_FIRST_COLUMN; c <= PLAY_LAST_COLUMN; ++c) {
            const double x = 33 * b + (c - 1) * b / 2 + g.block_width / 2;
            const int n = rules_host.create_object(1, x, kOutOfSight, cell_depth(g, r));
            if (r == 0 && c == PLAY_FIRST_COLUMN)
                first = n;
            consecutive = consecutive && n != 0 && n == first + r * 10 + (c - 1);
        }
    // The cell of an object is found by its number: a table that ran full leaves the board without them.
    first_cell_object = consecutive ? first : 0;
    const double z = (g.world_height - 10) * b + 3 * b + 2;
    rules_host.create_object(226, 31 * b - 2, -10.0, z);
    rules_host.create_object(227, 32 * b - 2, -10.0, z);
}

int Cell_Object(int row, int column)
{
    if (first_cell_object == 0 || row < 0 || row >= PLAY_ROWS || column < PLAY_FIRST_COLUMN ||
        column > PLAY_LAST_COLUMN)
        return 0;
    return first_cell_object + row * 10 + (column - 1);
}

void Cell_Objects_Update()
{
    Board_Geometry g{};
    if (first_cell_object == 0 || !rules_host.set_cell_object || !geometry(g))
        return;
    for (int r = 0; r < PLAY_ROWS; ++r)
        for (int c = PLAY_FIRST_COLUMN; c <= PLAY_LAST_COLUMN; ++c) {
            const std::int16_t code = game.board.cell[r][c];
            Cell_Object_Look look{};
            look.light = 100; // the renderer clamps it after its fade: board cells are never dimmed
            look.z = cell_depth(g, r);
            if (code == CELL_EMPTY || code >= CELL_HIDDEN) {
                look.hidden = true;
                look.y = kOutOfSight;
            } else {
                look.y = kOnBoardFloor;
                if (code == CELL_ANCHOR_HIT || code == CELL_BOMB_HIT) {
                    look.keep_sprite = true; // it plays its explosion
                } else if (code < CELL_MOVING) {
                    look.sprite = code;
                } else {
                    // Slides from the row above into its row as the fall accumulator grows.
                    look.sprite = code - CELL_MOVING;
                    look.z =
                        (g.world_height - 10) * g.cell_size + (r + game.fall - 1) * g.cell_size / 2 + g.block_width / 2;
                }
                if (!look.keep_sprite && !game_preferences.Animated_Pieces && look.sprite <= 12)
                    look.sprite += 30; // the still variants of the animated blocks
            }
            rules_host.set_cell_object(Cell_Object(r, c), look);
        }
}

World_Cell_Plan World_Rebuild_Cell(int row, int column, int world_height)
{
    const int H = world_height;
    const int base = positive_mod(game.level - 1, 10) * 3;
    World_Cell_Plan plan{0, -12};
    // The board's floor inside its raised frame.
    if (row >= H - 10 && row <= H - 4 && column >= 33 && column <= 37) {
        plan.tile = static_cast<std::int16_t>(game_preferences.Board_Floor ? base + 2 : 0);
        plan.floor = -12;
    } else if (row >= H - 11 && row <= H - 3 && column >= 32 && column <= 38) {
        plan.tile = static_cast<std::int16_t>(base + 1);
        plan.floor = -9;
    } else if (row >= H - 8 && row <= H - 6 && column >= 29 && column <= 31) {
        // A raised slab with the level number in digit tiles.
        plan.tile = static_cast<std::int16_t>(base + 3);
        plan.floor = -9;
        if (row == H - 7 && (column == 30 || column == 31)) {
            if (game.world != 0)
                plan.tile = 110;
            else
                plan.tile = static_cast<std::int16_t>(column == 30 ? 100 + game.level / 10 : 100 + game.level % 10);
        }
    }
    return plan;
}

void World_Rebuild()
{
    Board_Geometry g{};
    if (!geometry(g))
        return;
    if (rules_host.set_world_cell)
        for (int row = 0; row < g.world_height; ++row)
            for (int column = 0; column < g.world_width; ++column) {
                const World_Cell_Plan plan = World_Rebuild_Cell(row, column, g.world_height);
                rules_host.set_world_cell(row, column, plan.tile, plan.floor);
            }
    if (rules_host.hide_object) {
        if (first_cell_object != 0)
            rules_host.hide_object(first_cell_object);
        if (rules_host.find_object_with_sprite) {
            const int beside = rules_host.find_object_with_sprite(226);
            if (beside != 0)
                rules_host.hide_object(beside);
        }
    }
}
