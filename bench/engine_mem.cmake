# The memory tracker's cost per allocation and free, which grows with the number of live blocks.
games_add_bench(engine_mem_bench SOURCES engine_mem_bench.cpp LIBS engine_base)
