# Tests of the layer's modal dialogs and icon resources.
games_add_test(platform_sdl_dialog_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/win_dialog_test.cpp LIBS platform_sdl)
