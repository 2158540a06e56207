# The falling-block game's levels-file reader.
games_add_fuzz(game_levels SOURCES game_levels_fuzz.cpp LIBS game_rules)
