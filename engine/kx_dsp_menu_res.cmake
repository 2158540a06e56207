# Tests of the menu resource, and a program that shows the compiled-in menus and the About box.
games_add_test(kx_dsp_menu_res_test SOURCES kx_dsp_menu_res_test.cpp LIBS engine)

if(NOT GAMES_FUZZ)
  add_executable(kx_resources_demo ${CMAKE_CURRENT_SOURCE_DIR}/demo/kx_resources_demo.cpp)
  target_link_libraries(kx_resources_demo PRIVATE engine)
endif()
