# One frame of the display (the view drawn and presented) in a window and in full screen, unchanged or changed.
games_add_bench(kxfalrok_frame_bench SOURCES kxfalrok_frame_bench.cpp LIBS game_res engine)
