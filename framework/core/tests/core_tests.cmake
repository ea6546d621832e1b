# Tests of the framework's state, errors and services (included from
# core/CMakeLists.txt): the error table and the timer natively and under Wine; the
# report, the run-time functions and the media folder search under Wine against seams.
set(_core_tests ${CMAKE_CURRENT_LIST_DIR})
tavro_add_test(NAME framework_core_rules_test
               SOURCES ${_core_tests}/error_table_test.cpp ${_core_tests}/global_timer_test.cpp
               LIBS tavro_framework_core_rules)

if(WIN32)
  # Run by media_folder_test from a folder tree of the test's making.
  add_executable(media_folder_probe ${_core_tests}/media_folder_probe.cpp)
  target_link_libraries(media_folder_probe PRIVATE tavro_framework_core)

  tavro_add_test(NAME framework_services_test
                 SOURCES ${_core_tests}/error_report_test.cpp
                         ${_core_tests}/runtime_functions_test.cpp
                         ${_core_tests}/media_folder_test.cpp
                 LIBS tavro_framework_core tavro_test_support tavro_program_output)
  add_dependencies(framework_services_test media_folder_probe)
endif()
