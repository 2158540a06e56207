# Tests of the rules on the 3D board engine's model.
games_add_test(board_world_test SOURCES board_world_test.cpp LIBS game board3d engine)
