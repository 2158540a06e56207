# The program's start-up from exec to its first attract frame, beside its window alone with one frame.
if(TARGET game AND TARGET kxfalrok_data)
  games_add_bench(kxfalrok_startup_bench SOURCES kxfalrok_startup_bench.cpp LIBS game)
  target_compile_definitions(kxfalrok_startup_bench PRIVATE KXFALROK_DATA_DIR="${KXFALROK_DIR}")
  add_dependencies(kxfalrok_startup_bench kxfalrok_data)
endif()
