# Tests of the falling-block rules, driven directly through the host seams.
games_add_test(rules_test
  SOURCES rules_board_test.cpp rules_step_test.cpp rules_board_events_test.cpp rules_levels_test.cpp
  LIBS game_rules)
