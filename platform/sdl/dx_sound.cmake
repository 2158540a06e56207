# Tests of the layer's sound: buffers, locks, cursors, the software mixer and the audio device.
games_add_test(platform_sdl_sound_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dx_sound_test.cpp LIBS platform_sdl)
