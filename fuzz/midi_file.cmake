# Fuzzing the solitaire's MIDI file reader: it is plain C++, so it is compiled here by path.
games_add_fuzz(midi_file
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/midi_file_fuzz.cpp ${CMAKE_SOURCE_DIR}/platform/qt/midi_file.cpp)
target_include_directories(fuzz_midi_file PRIVATE ${CMAKE_SOURCE_DIR}/platform/qt)
