# Worker-thread and link-wrapper tests (Windows build, under Wine), included from
# link/CMakeLists.txt.
if(WIN32)
  set(_link_tests ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  tavro_add_test(NAME thread_test SOURCES ${_link_tests}/thread_test.cpp LIBS tavro_link tavro_test_time)
  tavro_add_test(NAME vxclink_test SOURCES ${_link_tests}/vxclink_test.cpp
                 LIBS tavro_link tavro_test_support)
endif()
