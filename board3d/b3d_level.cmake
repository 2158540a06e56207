# Level loading, fatal errors and lines, image resources, objects and animations.
games_add_test(b3d_level_test SOURCES b3d_level_test.cpp LIBS board3d)
games_add_test(b3d_error_test SOURCES b3d_error_test.cpp LIBS board3d kx_packer)
