# Tests of the display module: pixel routines, settings, window geometry, display modes and presenting.
games_add_test(kx_dsp_test SOURCES kx_dsp_test.cpp LIBS engine)
# A small program that shows a generated picture through the display, in a window and in full screen.
if(NOT GAMES_FUZZ)
  add_executable(kx_display_demo ${CMAKE_CURRENT_SOURCE_DIR}/demo/kx_display_demo.cpp)
  target_link_libraries(kx_display_demo PRIVATE engine)
endif()
