# Tests of the layer's key state service.
games_add_test(platform_sdl_keystate_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/win_keystate_test.cpp LIBS platform_sdl PkgConfig::SDL2)
