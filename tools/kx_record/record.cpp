// The recorder: the real rules in playback, driven by the scripted player.
#include "record.h"

#include "app_files.h"
#include "levels.h"
#include "rules_levels.h"
#include "rules_pieces.h"
#include "rules_rand.h"
#include "rules_state.h"
#include "rules_step.h"

#include <cstring>
#include <map>

namespace {

// The board as the game gives it to the rules, as far as it feeds back into them: the cell objects,
// and the explosion a bomb or an anchor plays on them, which holds the piece until it has played once.
// Its clock runs as the board engine's animation updates run an animation of sprite pictures played
// once from its first frame, so a recording keeps the game's pace through every explosion.
struct Explosion_Clock {
    double time_left;
    int frame;
    int loops;
};
int objects_made = 0;
std::map<int, Explosion_Clock> explosions;

void board_animate(double dt)
{
    for (auto& [object, a] : explosions) {
        const double t = a.time_left - dt;
        if (t >= 0) {
            a.time_left = t;
            continue;
        }
        int f = a.frame + 1;
        if (f >= kExplosionFrames) {
            if (a.loops > 0)
                --a.loops;
            f = a.loops != 0 ? 0 : kExplosionFrames - 1;
        }
        a.frame = f;
        a.time_left = kExplosionDelay - t;
    }
}

void install_board_host()
{
    objects_made = 0;
    explosions.clear();
    rules_host.geometry = [](Board_Geometry* g) {
        *g = Board_Geometry{40, 12, 12, 8};
        return true;
    };
    rules_host.create_object = [](int, double, double, double) { return ++objects_made; };
    rules_host.explode_object = [](int object) {
        explosions[object] = Explosion_Clock{kExplosionDelay, 0, 1};
        return true;
    };
    rules_host.object_loops = [](int object) {
        const auto it = explosions.find(object);
        return it == explosions.end() ? 0 : it->second.loops;
    };
    rules_host.animate = board_animate;
    Pieces_Init();
}

} // namespace

Step_State Step_State_Now()
{
    Step_State s{};
    for (int r = 0; r < PLAY_ROWS; ++r)
        for (int c = 0; c < 10; ++c)
            s.cells[r][c] = game.board.cell[r][c + 1];
    s.score = game.score;
    s.draws = demo.draw_index;
    return s;
}

bool Demo_Replay_Reset(int set, int level, std::string& error)
{
    game = Game_State{};
    game_preferences = Game_Preferences{};
    rules_host = Rules_Host{};
    rules_key_map = nullptr;
    install_board_host();
    const std::string levels = kxdata::levels_file();
    if (!Levels_Parse(levels.data(), levels.size(), level_table, error))
        return false;
    demo.playback = 1;
    demo.finished = 0;
    demo.step_index = 0;
    demo.draw_index = 0;
    game.set_size = static_cast<std::uint8_t>(set == PIECE_TYPES ? PIECE_TYPES : 7);
    game.level = level;
    game.world = 0;
    game.score = 0;
    game.paused = 0;
    game.game_over_timer = 0;
    return true;
}

bool Demo_Record(const Record_Options& options, Record_Result& result, std::string& error)
{
    result = Record_Result{};
    if ((options.set != 7 && options.set != PIECE_TYPES) || options.level < 1 || options.level >= LEVEL_TABLE_SIZE ||
        options.max_steps < 1 || options.max_steps > DEMO_MAX_STEPS) {
        error = "a recording takes set 7 or 17, a level 1..49 and 1..20000 steps";
        return false;
    }
    if (!Demo_Replay_Reset(options.set, options.level, error))
        return false;

    // The draws come from a table filled beforehand, so that recording and replay read the same values;
    // the ones the game took are what the file keeps.
    demo.playback = 0;
    Game_Rand_Seed(options.seed);
    for (std::int32_t& d : demo.Rand_Table)
        d = Game_Rand();
    std::memset(demo.Player_Movement_Table, 0, sizeof demo.Player_Movement_Table);
    demo.playback = 1;
    demo.draws = DEMO_MAX_DRAWS;
    demo.steps = DEMO_MAX_STEPS;
    Level_Start();
    for (int k = 0; game.level_start_phase; ++k) {
        if (k > 1000) {
            error = "the level-start phase does not end";
            return false;
        }
        Game_Step();
    }

    Scripted_Player player(options.style);
    int steps = 0, after = -1, last_lines = game.lines_left;
    const std::int32_t draw_margin = DEMO_MAX_DRAWS - 64; // room for the step that follows the recording
    while (steps < options.max_steps && after != 0 && demo.draw_index < draw_margin) {
        demo.Player_Movement_Table[steps] = player.next();
        const std::uint8_t was_new = game.piece.new_piece;
        Game_Step();
        ++steps;
        result.trace.push_back(Step_State_Now());
        if (game.piece.new_piece && !was_new && game.piece.type >= PIECE_BOMB)
            ++result.specials;
        if (game.lines_left < last_lines)
            result.rows_cleared += last_lines - game.lines_left;
        last_lines = game.lines_left;
        if (after > 0)
            --after;
        else if (after < 0 && game.lines_left <= 0)
            after = options.after_goal;
    }
    // The step after the last recorded one reads no input and ends the demonstration; its draws belong
    // to the file too.
    demo.steps = steps;
    Game_Step();
    result.trace.push_back(Step_State_Now());
    if (!demo.finished) {
        error = "the recording did not end where the game ends a demonstration";
        return false;
    }
    result.demo.set_size = game.set_size;
    result.demo.level = options.level;
    result.demo.steps.assign(demo.Player_Movement_Table, demo.Player_Movement_Table + steps);
    result.demo.draws.assign(demo.Rand_Table, demo.Rand_Table + demo.draw_index);
    std::vector<std::uint8_t> bytes;
    return Demo_File_Encode(result.demo, bytes, error);
}

const std::vector<Shipped_Demo>& Shipped_Demos()
{
    // An early and a late level of each set; the late ones fall fast enough to need no pressing down.
    static const std::vector<Shipped_Demo> table = {
        {app_files::kDemoFiles[0], {7, 1, 1101, 12000, 150, {14, 0.45}}},
        {app_files::kDemoFiles[1], {17, 6, 2606, 12000, 150, {12, 0.5}}},
        {app_files::kDemoFiles[2], {7, 40, 4040, 14000, 150, {4, 0.1}}},
        {app_files::kDemoFiles[3], {17, 42, 4242, 14000, 150, {6, 0.1}}},
    };
    return table;
}
