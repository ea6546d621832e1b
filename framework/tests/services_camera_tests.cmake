# Tests of the framework's state, errors and services and of the camera, included from
# framework/CMakeLists.txt. The pure rules (error table, timer, colour rule) natively
# and under Wine; the rest under Wine against seams, fakes and Wine's D3DX.
tavro_add_test(NAME framework_rules_test
               SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/error_table_test.cpp
                       ${CMAKE_CURRENT_SOURCE_DIR}/tests/global_timer_test.cpp
                       ${CMAKE_CURRENT_SOURCE_DIR}/tests/text_color_test.cpp
               LIBS tavro_framework_rules)
tavro_add_test(NAME camera_rules_test
               SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/camera_rules_test.cpp
               LIBS tavro_framework_rules)

if(WIN32)
  # Run by media_folder_test from a folder tree of the test's making.
  add_executable(media_folder_probe ${CMAKE_CURRENT_SOURCE_DIR}/tests/media_folder_probe.cpp)
  target_link_libraries(media_folder_probe PRIVATE tavro_framework)

  tavro_add_test(NAME framework_services_test
                 SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/error_report_test.cpp
                         ${CMAKE_CURRENT_SOURCE_DIR}/tests/runtime_functions_test.cpp
                         ${CMAKE_CURRENT_SOURCE_DIR}/tests/media_folder_test.cpp
                         ${CMAKE_CURRENT_SOURCE_DIR}/tests/text_writer_test.cpp
                 LIBS tavro_framework tavro_framework_test_support)
  add_dependencies(framework_services_test media_folder_probe)

  tavro_add_test(NAME camera_test
                 SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/camera_test.cpp
                 LIBS tavro_framework)
endif()
