# The falling-block game's high-score file reader.
games_add_fuzz(game_hi_score SOURCES game_hi_score_fuzz.cpp LIBS game_play)
