# Discovery tests, included from link/CMakeLists.txt.
#  - protocol and adapter-choice tests: native (host) and under Wine;
#  - tests that use the network (label "netns"): Windows build only, run by
#    scripts/netns-test.sh inside network namespaces of its own, never by plain ctest;
#  - the protocol fuzzer: host build with clang (link/fuzz).
set(_discovery_tests ${CMAKE_CURRENT_SOURCE_DIR}/tests)
if(WIN32)
  tavro_add_test(NAME discovery_protocol_test
                 SOURCES ${_discovery_tests}/discovery_protocol_test.cpp
                         ${_discovery_tests}/discovery_adapters_test.cpp
                 LIBS tavro_link)
else()
  tavro_add_test(NAME discovery_protocol_test
                 SOURCES ${_discovery_tests}/discovery_protocol_test.cpp
                         ${_discovery_tests}/discovery_adapters_test.cpp
                 LIBS tavro_discovery_protocol)
  # The simulator's responder against the protocol code.
  tavro_add_test(NAME discovery_simulator_test
                 SOURCES ${_discovery_tests}/discovery_simulator_test.cpp
                         ${CMAKE_SOURCE_DIR}/simulator/Discovery.cpp
                 LIBS tavro_discovery_protocol)
  target_include_directories(discovery_simulator_test PRIVATE ${CMAKE_SOURCE_DIR}/simulator)
endif()
if(NOT WIN32)
  add_subdirectory(${CMAKE_CURRENT_SOURCE_DIR}/fuzz ${CMAKE_CURRENT_BINARY_DIR}/fuzz)
endif()
if(WIN32)
  # Network tests: only inside the namespaces of scripts/netns.sh (tests/netns/discovery_*.sh).
  tavro_add_test(NAME discovery_adapters_netns_test
                 SOURCES ${_discovery_tests}/discovery_adapters_netns_test.cpp
                 LIBS tavro_link LABELS netns)
endif()
if(WIN32)
  tavro_add_test(NAME discovery_browse_netns_test
                 SOURCES ${_discovery_tests}/discovery_browse_netns_test.cpp
                 LIBS tavro_link LABELS netns)
endif()
if(WIN32)
  # Benchmark program (prints figures), run by tests/netns/discovery_benchmark.sh.
  add_executable(discovery_benchmark ${_discovery_tests}/discovery_benchmark.cpp)
  target_link_libraries(discovery_benchmark PRIVATE tavro_link)
endif()
