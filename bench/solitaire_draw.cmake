# Speed of the solitaire's board drawing: a full redraw of 144 tiles, and one tile's redraw.
if(TARGET solitaire_forms)
  games_add_bench(solitaire_draw_bench SOURCES solitaire_draw_bench.cpp LIBS solitaire_forms)
endif()
