# Tests of the bitmaps: PCX reading and writing, copies and stretches, palettes and fades.
games_add_test(kx_bitmap_test SOURCES kx_bitmap_test.cpp LIBS engine_media)
