# Tests of the layer's RIFF reader on WAV files built in the test.
games_add_test(platform_sdl_riff_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/win_riff_test.cpp LIBS platform_sdl)
