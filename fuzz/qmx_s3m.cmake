# The music mixer's S3M loader, playing what loads.
games_add_fuzz(qmx_s3m SOURCES qmx_s3m_fuzz.cpp LIBS qmx)
