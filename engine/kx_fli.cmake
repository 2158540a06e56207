# Tests of the FLI/FLC player: decoding every chunk kind, delays, drawing, bad and truncated files.
games_add_test(kx_fli_test SOURCES kx_fli_test.cpp LIBS engine_display game_res)
