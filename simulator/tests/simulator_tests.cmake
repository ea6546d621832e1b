# Native tests of the simulator and the link's wire format, included from
# simulator/CMakeLists.txt (host build).
tavro_add_test(NAME simulator_test
               SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/kinematics_test.cpp
                       ${CMAKE_CURRENT_SOURCE_DIR}/tests/controller_test.cpp
                       ${CMAKE_CURRENT_SOURCE_DIR}/tests/options_test.cpp
                       ${CMAKE_SOURCE_DIR}/linkserver/tests/link_protocol_test.cpp
               LIBS tavro_simulator_core)
