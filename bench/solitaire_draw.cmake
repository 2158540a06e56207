# Speed of the solitaire's board drawing: a full redraw of 144 tiles, and one tile's redraw.
if(TARGET tilmorra_ui)
  games_add_bench(solitaire_draw_bench SOURCES solitaire_draw_bench.cpp LIBS tilmorra_ui)
endif()
