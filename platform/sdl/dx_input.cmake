# Tests of the layer's input service.
games_add_test(platform_sdl_input_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dx_input_test.cpp LIBS platform_sdl PkgConfig::SDL2)
