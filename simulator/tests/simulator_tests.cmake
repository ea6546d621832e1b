# Native tests of the simulator, included from simulator/CMakeLists.txt (host build).
tavro_add_test(NAME simulator_test
               SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/kinematics_test.cpp
                       ${CMAKE_CURRENT_SOURCE_DIR}/tests/controller_test.cpp
                       ${CMAKE_CURRENT_SOURCE_DIR}/tests/options_test.cpp
               LIBS tavro_simulator_core)

# The program itself, started as a child process on 127.0.75.x.
tavro_add_test(NAME simulator_process_test
               SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/simulator_process_test.cpp
               LIBS tavro_simulator_core)
target_compile_definitions(simulator_process_test PRIVATE
                           TAVRO_SIMULATOR_PATH="$<TARGET_FILE:tavro-simulator>")
add_dependencies(simulator_process_test tavro-simulator)

# The simulator's discovery responder against the protocol code.
tavro_add_test(NAME discovery_simulator_test
               SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/discovery_simulator_test.cpp
               LIBS tavro_simulator_core)
