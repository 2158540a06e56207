# Tests of the layer's video: modes, surface formats, blits, palettes, presenting and lost surfaces.
games_add_test(platform_sdl_video_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dx_video_test.cpp LIBS platform_sdl PkgConfig::SDL2)
