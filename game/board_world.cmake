# Tests of the rules on the 3D board engine's model.
games_add_test(board_world_test SOURCES board_world_test.cpp LIBS game board3d engine)
if(GAMES_BUILD_TESTS AND TARGET kxfalrok_data)
  target_compile_definitions(board_world_test PRIVATE KXFALROK_DATA_DIR="${KXFALROK_DIR}")
  add_dependencies(board_world_test kxfalrok_data)
endif()
