# The music mixer's speed as a real-time factor, beside the memcpy and memset of the same second.
games_add_bench(qmx_mix_bench SOURCES qmx_mix_bench.cpp LIBS qmx s3m_writer)
