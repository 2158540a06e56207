# Tests of the engine's sound device, music ring, samples and streaming.
games_add_test(kx_snd_test SOURCES kx_snd_test.cpp LIBS engine_sound s3m_writer)
