# Tests of the layer's windows, messages and menus, and the demonstration program of windows and video.
games_add_test(platform_sdl_window_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/win_window_test.cpp LIBS platform_sdl PkgConfig::SDL2)

if(NOT GAMES_FUZZ)
  add_executable(sdl_layer_demo ${CMAKE_CURRENT_SOURCE_DIR}/demo/sdl_layer_demo.cpp)
  target_link_libraries(sdl_layer_demo PRIVATE platform_sdl)
endif()
