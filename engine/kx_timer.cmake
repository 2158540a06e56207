# Tests of the engine's multimedia timer.
games_add_test(kx_timer_test SOURCES kx_timer_test.cpp LIBS engine_base)
