# Fuzzing the falling-block game's RIFF reader from memory; the reader is plain C++, compiled here by path.
games_add_fuzz(platform_riff
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/platform_riff_fuzz.cpp ${CMAKE_SOURCE_DIR}/platform/sdl/win_riff.cpp)
target_include_directories(fuzz_platform_riff PRIVATE ${CMAKE_SOURCE_DIR}/platform/sdl)
