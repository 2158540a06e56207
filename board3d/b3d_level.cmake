# Level loading, fatal errors and lines, image resources, objects and animations.
games_add_test(b3d_level_test SOURCES b3d_level_test.cpp LIBS board3d engine_base)
games_add_test(b3d_error_test SOURCES b3d_error_test.cpp LIBS board3d engine_base kx_packer)
games_add_test(b3d_object_test SOURCES b3d_object_test.cpp LIBS board3d engine_base)
games_add_test(b3d_image_test SOURCES b3d_image_test.cpp LIBS board3d engine_base)
if(TARGET b3d_info)
  target_compile_definitions(b3d_image_test PRIVATE B3D_INFO_PATH="$<TARGET_FILE:b3d_info>")
  add_dependencies(b3d_image_test b3d_info)
endif()
