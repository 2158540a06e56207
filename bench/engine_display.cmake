# The display's conversion of the 8-bit view into 16-, 24- and 32-bit surfaces, and the PCX decoder.
games_add_bench(engine_display_bench SOURCES engine_display_bench.cpp LIBS engine)
