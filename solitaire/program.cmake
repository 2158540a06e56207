# The solitaire program: its main window, board drawing, settings and dialogs on Qt.
find_package(Qt6 REQUIRED COMPONENTS Widgets)

add_library(tilmorra_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/board_drawing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tilmorra_form.cpp)
set_target_properties(tilmorra_ui PROPERTIES AUTOMOC ON)
target_include_directories(tilmorra_ui PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(tilmorra_ui PUBLIC solitaire_rules solitaire_ui platform_qt Qt6::Widgets)
target_include_directories(tilmorra_ui PUBLIC $<TARGET_PROPERTY:tilmorra_pictures,INTERFACE_INCLUDE_DIRECTORIES>)

add_executable(tilmorra ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(tilmorra PRIVATE tilmorra_ui tilmorra_pictures)
set_target_properties(tilmorra PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TILMORRA_DIR})
add_dependencies(tilmorra tilmorra_data)

games_add_test(tilmorra_ui_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/settings_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/board_drawing_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tilmorra_form_test.cpp
    ${CMAKE_SOURCE_DIR}/platform/qt/test_app.cpp
  LIBS tilmorra_ui tilmorra_pictures)
if(TARGET tilmorra_ui_test)
  # Keys go through the application's shortcut map as typed ones do.
  find_package(Qt6 REQUIRED COMPONENTS Test)
  target_link_libraries(tilmorra_ui_test PRIVATE Qt6::Test)
  target_include_directories(tilmorra_ui_test PRIVATE ${CMAKE_SOURCE_DIR}/platform/qt)
  target_compile_definitions(tilmorra_ui_test PRIVATE TILMORRA_TEST_DATA_DIR="${TILMORRA_DIR}")
  add_dependencies(tilmorra_ui_test tilmorra_data)
endif()

# The real program started headless, closed and waited for.
games_add_test(tilmorra_program_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/program_test.cpp)
if(TARGET tilmorra_program_test)
  target_compile_definitions(tilmorra_program_test PRIVATE TILMORRA_PROGRAM_DIR="${TILMORRA_DIR}")
  add_dependencies(tilmorra_program_test tilmorra)
endif()
