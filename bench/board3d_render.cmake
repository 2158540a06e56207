# The board engine's frame: background and world of the game's board level, and the fillers alone.
if(TARGET b3d_render_frame AND TARGET kxfalrok_data)
  games_add_bench(board3d_render_bench SOURCES board3d_render_bench.cpp LIBS b3d_render_frame engine)
  target_compile_definitions(board3d_render_bench PRIVATE KXFALROK_DATA_DIR="${KXFALROK_DIR}")
  add_dependencies(board3d_render_bench kxfalrok_data)
endif()
