# Tests of the program's shell: start-up, window procedure, main loop, About dialog and shutdown.
games_add_test(app_main_test SOURCES app_main_test.cpp LIBS game kx_packer)
