# Tests of the texts, high scores, demonstrations, menu and overlays.
games_add_test(play_test
  SOURCES play_texts_test.cpp play_hi_score_test.cpp play_demos_test.cpp play_menu_test.cpp
  LIBS game_play engine_base)
