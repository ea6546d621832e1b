# Tests of what the scene draws with (included from scene/CMakeLists.txt): the
# camera's arithmetic, the colour rule and the bounded media path natively and under
# Wine; the camera, the text writer, the X-file mesh and the scene effect under Wine.
set(_scene_tests ${CMAKE_CURRENT_LIST_DIR})
tavro_add_test(NAME framework_scene_rules_test
               SOURCES ${_scene_tests}/camera_rules_test.cpp ${_scene_tests}/text_color_test.cpp
               LIBS tavro_framework_scene_rules)
tavro_add_test(NAME media_path_test SOURCES ${_scene_tests}/media_path_test.cpp
               LIBS tavro_framework_scene_rules)

if(WIN32)
  tavro_add_test(NAME camera_test SOURCES ${_scene_tests}/camera_test.cpp
                 LIBS tavro_framework_scene)
  tavro_add_test(NAME text_writer_test SOURCES ${_scene_tests}/text_writer_test.cpp
                 LIBS tavro_framework_scene tavro_framework_core_test_support)

  # Both programs live in bin/mesh-tests: their fixtures go into a media folder of
  # their own there (found first), the generated media are found in ..\media.
  set(mesh_tests_bin ${CMAKE_BINARY_DIR}/bin/mesh-tests)

  tavro_add_test(NAME file_mesh_test SOURCES ${_scene_tests}/file_mesh_test.cpp
    LIBS tavro_framework_scene_test_support)
  set_target_properties(file_mesh_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${mesh_tests_bin})
  add_dependencies(file_mesh_test tavro_media)

  # The scene effect: our assembler against D3DX's, the effect's load and the pixel
  # checks; the wrapper renews docs/screenshots/room.png when asked.
  add_executable(scene_render_test ${_scene_tests}/scene_render_test.cpp)
  target_link_libraries(scene_render_test PRIVATE tavro_framework_scene_test_support
    tavro_shader_asm gmock gtest_main)
  target_compile_definitions(scene_render_test PRIVATE
    TAVRO_SCENE_SHADER="${CMAKE_SOURCE_DIR}/media/scene.psh")
  set_target_properties(scene_render_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${mesh_tests_bin})
  add_dependencies(scene_render_test tavro_media)
  add_test(NAME scene_render_test
    COMMAND bash ${_scene_tests}/scene_render_test.sh
            $<TARGET_FILE:scene_render_test> ${CMAKE_SOURCE_DIR}/docs/screenshots/room.png)
  set_tests_properties(scene_render_test PROPERTIES LABELS wine TIMEOUT 300)

  # The media's load and draw times (scripts/bench.sh prints them).
  add_executable(media_benchmark ${CMAKE_CURRENT_LIST_DIR}/../bench/media_benchmark.cpp)
  target_link_libraries(media_benchmark PRIVATE tavro_framework_scene_test_support)
  set_target_properties(media_benchmark PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${mesh_tests_bin})
  add_dependencies(media_benchmark tavro_media)
endif()
