# Tests of the base layer's box, and of the display installing its box and palette under the lower layers.
games_add_test(kx_report_test SOURCES kx_report_test.cpp LIBS engine_base)
games_add_test(kx_layers_test SOURCES kx_layers_test.cpp LIBS engine)
