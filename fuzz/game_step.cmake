# The falling-block game step, from fuzzed inputs, random tables and preset rows.
games_add_fuzz(game_step SOURCES game_step_fuzz.cpp LIBS game_rules)
