# Tests of the engine's base modules: errors, memory, strings and lists, files, string files, the check.
games_add_test(kx_error_test SOURCES kx_error_test.cpp LIBS engine_base)
games_add_test(kx_mem_test SOURCES kx_mem_test.cpp LIBS engine_base)
games_add_test(kx_str_test SOURCES kx_str_test.cpp LIBS engine_base)
games_add_test(kx_io_test SOURCES kx_io_test.cpp LIBS engine_base kx_packer)
games_add_test(kx_strfile_test SOURCES kx_strfile_test.cpp LIBS engine_base kx_packer)
games_add_test(kx_dx_test SOURCES kx_dx_test.cpp LIBS engine_base)
games_add_test(kx_bytes_test SOURCES kx_bytes_test.cpp LIBS engine_bytes)
