# Speed of the solitaire's rules: the free scan that runs on every timer tick.
games_add_bench(solitaire_bench SOURCES solitaire_bench.cpp LIBS solitaire_rules)
