# The engine's resource-file reader.
games_add_fuzz(engine_resource SOURCES engine_resource_fuzz.cpp LIBS engine_base)
