# Tests of the display's services: the splash window, the message box around full screen, snapshots.
games_add_test(kx_splash_test SOURCES kx_splash_test.cpp LIBS engine game_res)
