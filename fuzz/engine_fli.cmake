# The engine's FLI/FLC player, decoding from memory and through the file layer.
games_add_fuzz(engine_fli SOURCES engine_fli_fuzz.cpp LIBS engine_media)
