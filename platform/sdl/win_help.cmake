# Tests of the layer's help call.
games_add_test(platform_sdl_help_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/win_help_test.cpp LIBS platform_sdl)
