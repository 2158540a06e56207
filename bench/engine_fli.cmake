# The FLI/FLC player's cost of decoding one 320 x 200 frame per chunk kind.
games_add_bench(engine_fli_bench SOURCES engine_fli_bench.cpp LIBS engine_media)
