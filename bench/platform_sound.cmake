# The software sound mixer's cost per block of output frames, by the number of playing buffers.
games_add_bench(platform_sound_bench SOURCES platform_sound_bench.cpp LIBS platform_sdl)
