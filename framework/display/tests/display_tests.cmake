# Tests of the adapter catalogue, the settings matching and the matching tool
# (included from display/CMakeLists.txt): the format bit counts in both builds, the
# rest under Wine on the fake Direct3D object and on Wine's real one.
set(_display_tests ${CMAKE_CURRENT_LIST_DIR})
tavro_add_test(NAME format_bits_test SOURCES ${_display_tests}/format_bits_test.cpp
               LIBS tavro_framework_display_rules)
if(WIN32)
  tavro_add_test(NAME enumeration_test
                 SOURCES ${_display_tests}/enumeration_test.cpp
                         ${_display_tests}/matching_test.cpp
                 LIBS tavro_framework_display_test_support)
  tavro_add_test(NAME enumeration_real_adapter_test
                 SOURCES ${_display_tests}/enumeration_real_adapter_test.cpp
                 LIBS tavro_framework_display_test_support)
  # d3d9.dll disabled, so GetDirect3D finds no Direct3D 9.
  tavro_add_test(NAME enumeration_no_direct3d_test
                 SOURCES ${_display_tests}/enumeration_no_direct3d_test.cpp
                 LIBS tavro_framework_display_test_support)
  set_tests_properties(enumeration_no_direct3d_test PROPERTIES
                       ENVIRONMENT "WINEDLLOVERRIDES=mscoree,mshtml,d3d9=")
  tavro_add_test(NAME device_match_tool_test
                 SOURCES ${_display_tests}/device_match_tool_test.cpp
                 LIBS tavro_device_match_tool_parts)
  target_compile_definitions(device_match_tool_test PRIVATE
    TAVRO_TOOL_SAMPLES_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tools/samples")
  add_dependencies(device_match_tool_test device_match_tool)

  # Benchmark program (prints figures), run by scripts/bench.sh.
  add_executable(enumeration_benchmark ${_display_tests}/enumeration_benchmark.cpp)
  target_link_libraries(enumeration_benchmark PRIVATE tavro_framework_display_test_support)
endif()
