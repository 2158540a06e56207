# Tests of the engine's input and player modules.
games_add_test(kx_input_test SOURCES kx_input_test.cpp LIBS engine_input)
