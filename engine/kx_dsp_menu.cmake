# Tests of the display menus and of the display's window messages.
games_add_test(kx_dsp_menu_test SOURCES kx_dsp_menu_test.cpp LIBS engine game_res)
