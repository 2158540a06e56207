# Tests of the layer's string table.
games_add_test(platform_sdl_strings_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/win_strings_test.cpp LIBS platform_sdl)
