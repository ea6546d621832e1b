# Native tests of the simulator and the link's wire format, included from
# simulator/CMakeLists.txt (host build).
tavro_add_test(NAME simulator_test
               SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/kinematics_test.cpp
                       ${CMAKE_CURRENT_SOURCE_DIR}/tests/controller_test.cpp
                       ${CMAKE_CURRENT_SOURCE_DIR}/tests/options_test.cpp
                       ${CMAKE_SOURCE_DIR}/linkserver/tests/link_protocol_test.cpp
               LIBS tavro_simulator_core)

# The program itself, started as a child process on 127.0.75.x.
tavro_add_test(NAME simulator_process_test
               SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/simulator_process_test.cpp
               LIBS tavro_simulator_core)
target_compile_definitions(simulator_process_test PRIVATE
                           TAVRO_SIMULATOR_PATH="$<TARGET_FILE:tavro-simulator>")
add_dependencies(simulator_process_test tavro-simulator)
