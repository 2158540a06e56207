# The engine's string-file reader and writer.
games_add_fuzz(engine_strfile SOURCES engine_strfile_fuzz.cpp LIBS engine_base)
