# Tests of the About dialog resource and the program icon.
games_add_test(kx_about_res_test SOURCES kx_about_res_test.cpp LIBS engine)
