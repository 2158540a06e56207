# The engine's PCX reader, from memory and through the file layer.
games_add_fuzz(engine_pcx SOURCES engine_pcx_fuzz.cpp LIBS engine_media)
