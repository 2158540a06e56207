# Tests of the layer's timer service.
games_add_test(platform_sdl_timer_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/win_timer_test.cpp LIBS platform_sdl)
