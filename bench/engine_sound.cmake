# The engine's WAV readers: a one-second sample through the file layer and through the RIFF chunk reader.
games_add_bench(engine_sound_bench SOURCES engine_sound_bench.cpp LIBS engine_media)
