# Tests of the main window, the device lifecycle, full screen, monitor tracking and
# the device cursor (included from window/CMakeLists.txt): the window-fit and cursor
# rules in both builds; under Wine the window procedure, the lifecycle and the
# switches against the lifecycle fakes, and the same on Wine's real device on Xvfb.
set(_window_tests ${CMAKE_CURRENT_LIST_DIR})
tavro_add_test(NAME window_rules_test SOURCES ${_window_tests}/window_rules_test.cpp
               LIBS tavro_framework_window_rules)
if(WIN32)
  tavro_add_test(NAME window_device_test
                 SOURCES ${_window_tests}/device_lifecycle_test.cpp
                         ${_window_tests}/full_screen_test.cpp
                         ${_window_tests}/main_window_test.cpp
                         ${_window_tests}/device_cursor_test.cpp
                 LIBS tavro_framework_window_test_support tavro_program_windows)
  # Where the main window takes the keyboard focus. Alone: every Wine test program that
  # shows a window takes the foreground of the one desktop that they share.
  tavro_add_test(NAME window_focus_test SOURCES ${_window_tests}/focus_test.cpp
                 LIBS tavro_framework_window_test_support)
  set_tests_properties(window_focus_test PROPERTIES RUN_SERIAL TRUE)
  tavro_add_test(NAME window_device_real_test
                 SOURCES ${_window_tests}/window_device_real_test.cpp
                 LIBS tavro_framework_window_test_support)

  # One device change and a full-screen round trip on Wine's device (scripts/bench.sh).
  add_executable(window_device_benchmark ${_window_tests}/window_device_benchmark.cpp)
  target_link_libraries(window_device_benchmark PRIVATE tavro_framework_window_test_support)
endif()
