# The board engine's readers: pictures, tables and font from memory; level files; map files; the renderer.
games_add_fuzz(board3d_readers SOURCES board3d_readers_fuzz.cpp LIBS board3d engine_base)
games_add_fuzz(board3d_level SOURCES board3d_level_fuzz.cpp LIBS board3d engine_base)
games_add_fuzz(board3d_map SOURCES board3d_map_fuzz.cpp LIBS board3d engine_base)
games_add_fuzz(board3d_render SOURCES board3d_render_fuzz.cpp LIBS board3d engine_base)
