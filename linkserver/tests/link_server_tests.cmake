# VXCLink.dll under Wine against the simulator (tests/e2e/with_simulator.sh starts
# it with the controllers the test expects), included from linkserver/CMakeLists.txt.
if(TAVRO_HOST_BIN)
  add_executable(link_server_test ${CMAKE_CURRENT_SOURCE_DIR}/tests/link_server_test.cpp)
  target_link_libraries(link_server_test PRIVATE tavro_common gtest_main gtest ole32 oleaut32 uuid
                        ws2_32)
  add_dependencies(link_server_test VXCLink)
  add_test(NAME link_server_test
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/with_simulator.sh
                   ${TAVRO_HOST_BIN}/tavro-simulator ${CMAKE_CURRENT_BINARY_DIR}/link_server_test.run
                   --controller model=A,ip=127.0.71.1,ready-ms=500
                   --controller model=B,ip=127.0.71.2,ready-ms=500
                   --helper ${TAVRO_HOST_BIN}/link_fake_controller
                   -- ${CMAKE_SOURCE_DIR}/scripts/wine-run $<TARGET_FILE:link_server_test>)
  set_tests_properties(link_server_test PROPERTIES LABELS "wine" TIMEOUT 120)
else()
  message(STATUS "TAVRO_HOST_BIN not set: link_server_test needs the simulator and is left out")
endif()
