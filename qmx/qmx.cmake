# Tests of the music mixer: pool and layouts, converters, mixing and scheduling, loader, sequencer, effects.
games_add_test(qmx_test SOURCES qmx_pool_test.cpp qmx_mix_test.cpp qmx_s3m_test.cpp qmx_seq_test.cpp qmx_effects_test.cpp
               LIBS qmx s3m_writer z)
