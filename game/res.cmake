# The game's own resources in game/res: the menu "kxfalrok" in three languages, the About dialog and the
# icon (library game_res), the command ids, and the names of the data files (game_files, header only,
# shared with the data generator in tools/kxfalrok_data and the tests).
add_library(game_files INTERFACE)
target_include_directories(game_files INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/res)

file(GLOB game_res_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/res/*.cpp)
list(FILTER game_res_sources EXCLUDE REGEX "_test\\.cpp$")
add_library(game_res STATIC ${game_res_sources})
target_link_libraries(game_res PUBLIC game_files engine)
target_link_libraries(game PUBLIC game_res)

games_add_test(app_menu_res_test SOURCES res/app_menu_res_test.cpp LIBS game_res)
games_add_test(app_about_res_test SOURCES res/app_about_res_test.cpp LIBS game_res)

# A program that shows the compiled-in menus and the About box.
if(NOT GAMES_FUZZ)
  add_executable(app_resources_demo ${CMAKE_CURRENT_SOURCE_DIR}/res/demo/app_resources_demo.cpp)
  target_link_libraries(app_resources_demo PRIVATE game_res)
endif()
