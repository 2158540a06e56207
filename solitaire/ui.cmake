# The solitaire's smaller forms and widgets: link label, hall-of-fame dialog and side panel, editor panel.
find_package(Qt6 REQUIRED COMPONENTS Widgets)

add_library(solitaire_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/url_label.cpp
  ${CMAKE_CURRENT_LIST_DIR}/high_score_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hall_panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor_panel.cpp)
set_target_properties(solitaire_ui PROPERTIES AUTOMOC ON)
target_include_directories(solitaire_ui PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_include_directories(solitaire_ui PRIVATE $<TARGET_PROPERTY:tilmorra_pictures,INTERFACE_INCLUDE_DIRECTORIES>)
target_link_libraries(solitaire_ui PUBLIC solitaire_rules platform_qt Qt6::Widgets)

games_add_test(solitaire_ui_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/url_label_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/high_score_dialog_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/hall_panel_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor_panel_test.cpp
    ${CMAKE_SOURCE_DIR}/platform/qt/test_app.cpp
  LIBS solitaire_ui tilmorra_pictures)

# The hall of fame through the main window (the form is built in program.cmake, included before).
if(TARGET tilmorra_ui)
  games_add_test(solitaire_ui_form_test
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/hall_of_fame_form_test.cpp
      ${CMAKE_SOURCE_DIR}/platform/qt/test_app.cpp
    LIBS tilmorra_ui tilmorra_pictures)
  if(TARGET solitaire_ui_form_test)
    target_compile_definitions(solitaire_ui_form_test PRIVATE TILMORRA_TEST_DATA_DIR="${TILMORRA_DIR}")
    add_dependencies(solitaire_ui_form_test tilmorra_data)
  endif()
endif()
