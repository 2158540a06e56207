# Tests of the program's shell: start-up, window procedure, main loop, About dialog and shutdown.
games_add_test(app_main_test SOURCES app_main_test.cpp LIBS game kx_packer)
if(TARGET app_main_test AND TARGET kxfalrok_data)
  target_compile_definitions(app_main_test PRIVATE KXFALROK_DATA_DIR="${KXFALROK_DIR}")
  add_dependencies(app_main_test kxfalrok_data)
endif()

# The program itself on X displays of its own (Xvfb), without a window manager; skipped without Xvfb.
if(GAMES_BUILD_TESTS AND TARGET kxfalrok)
  add_test(NAME kxfalrok_desktop_check
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app_main_desktop_check.sh ${KXFALROK_DIR})
  # Alone, so a busy machine does not starve the real program's start-up of the check's time.
  set_tests_properties(kxfalrok_desktop_check PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120 RUN_SERIAL TRUE)
endif()

# Golden runs of the start-up and shutdown on the generated data (app_main_golden_test.golden beside it).
games_add_test(app_main_golden_test SOURCES app_main_golden_test.cpp LIBS game games_golden)
if(TARGET app_main_golden_test)
  target_compile_definitions(app_main_golden_test PRIVATE KXFALROK_DIR="${KXFALROK_DIR}")
  if(TARGET kxfalrok_data)
    add_dependencies(app_main_golden_test kxfalrok_data)
  endif()
endif()

# The whole program headless on the generated data: attract loop, menu, a game to its end, high scores.
games_add_test(app_game_test SOURCES app_game_test.cpp LIBS game)
if(TARGET app_game_test AND TARGET kxfalrok_data)
  target_compile_definitions(app_game_test PRIVATE KXFALROK_DATA_DIR="${KXFALROK_DIR}")
  add_dependencies(app_game_test kxfalrok_data)
endif()

# The attract loop headless on the generated data: the whole list twice, each entry to its end, the wrap.
games_add_test(app_attract_test SOURCES app_attract_test.cpp LIBS game)
if(TARGET app_attract_test AND TARGET kxfalrok_data)
  target_compile_definitions(app_attract_test PRIVATE KXFALROK_DATA_DIR="${KXFALROK_DIR}")
  add_dependencies(app_attract_test kxfalrok_data)
endif()
