# The falling-block game's demonstration-file reader.
games_add_fuzz(game_demo_file SOURCES game_demo_file_fuzz.cpp LIBS game_play)
