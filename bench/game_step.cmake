# The falling-block game step: up to 21 of them run in one frame.
games_add_bench(game_step_bench SOURCES game_step_bench.cpp LIBS game_rules)
