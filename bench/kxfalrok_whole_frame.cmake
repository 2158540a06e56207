# One whole frame of the game at 640 x 480 with a full board, in a window and in full screen at 32 bits, and the memset of its view.
if(TARGET game AND TARGET kxfalrok_data)
  games_add_bench(kxfalrok_whole_frame_bench SOURCES kxfalrok_whole_frame_bench.cpp LIBS game)
  target_compile_definitions(kxfalrok_whole_frame_bench PRIVATE KXFALROK_DATA_DIR="${KXFALROK_DIR}")
  add_dependencies(kxfalrok_whole_frame_bench kxfalrok_data)
endif()
