# Tests of the scene: stars, planets, the board view and the credits.
games_add_test(scene_test SOURCES scene_test.cpp LIBS game board3d engine)
