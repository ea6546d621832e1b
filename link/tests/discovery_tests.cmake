# Discovery tests, included from link/CMakeLists.txt.
#  - the adapter choice: native (host) and under Wine; under Wine also the IP Helper
#    library that the adapters are read with;
#  - tests that use the network (label "netns"): Windows build only, run by
#    scripts/netns-test.sh inside network namespaces of its own, never by plain ctest.
# The wire format's own tests and fuzzer live in common/.
set(_discovery_tests ${CMAKE_CURRENT_SOURCE_DIR}/tests)
if(WIN32)
  tavro_add_test(NAME discovery_adapters_test
                 SOURCES ${_discovery_tests}/discovery_adapters_test.cpp LIBS tavro_link)
  # GetLocalAdapters beside a planted iphlpapi.dll (reads the tables; sends nothing).
  add_executable(local_adapters_probe ${_discovery_tests}/local_adapters_probe.cpp)
  target_link_libraries(local_adapters_probe PRIVATE tavro_link tavro_planted_libraries)
  tavro_add_test(NAME discovery_adapters_library_test
                 SOURCES ${_discovery_tests}/discovery_adapters_library_test.cpp
                 LIBS tavro_planted_libraries)
  add_dependencies(discovery_adapters_library_test local_adapters_probe planted_library)
  # Network tests: only inside the namespaces of scripts/netns.sh (tests/netns/discovery_*.sh).
  tavro_add_test(NAME discovery_adapters_netns_test
                 SOURCES ${_discovery_tests}/discovery_adapters_netns_test.cpp
                 LIBS tavro_link tavro_test_support LABELS netns)
  tavro_add_test(NAME discovery_browse_netns_test
                 SOURCES ${_discovery_tests}/discovery_browse_netns_test.cpp
                 LIBS tavro_link tavro_test_support LABELS netns)
  # Benchmark program (prints figures), run by tests/netns/discovery_benchmark.sh.
  add_executable(discovery_benchmark ${_discovery_tests}/discovery_benchmark.cpp)
  target_link_libraries(discovery_benchmark PRIVATE tavro_link tavro_test_support)
else()
  tavro_add_test(NAME discovery_adapters_test
                 SOURCES ${_discovery_tests}/discovery_adapters_test.cpp
                 LIBS tavro_local_adapters)
endif()
