# The solitaire's other modes: two-player and Rivers games, layout files and editor, hall of fame.
target_sources(solitaire_rules PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/tilmorra_game.cpp
  ${CMAKE_CURRENT_LIST_DIR}/two_player.cpp
  ${CMAKE_CURRENT_LIST_DIR}/layout_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/layout_editor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hall_of_fame.cpp)

games_add_test(solitaire_modes_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tilmorra_game_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/layout_file_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/layout_editor_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/hall_of_fame_test.cpp
  LIBS solitaire_rules)
