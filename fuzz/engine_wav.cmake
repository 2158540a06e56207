# The engine's WAV readers: samples through the file layer and the stream's RIFF chunk reader.
games_add_fuzz(engine_wav SOURCES engine_wav_fuzz.cpp LIBS engine_media)
