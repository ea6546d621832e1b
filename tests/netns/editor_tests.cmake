# The profile editor's network tests (included from tests/CMakeLists.txt), run only by
# scripts/netns-test.sh: tests/netns/editor_e2e.sh and editor_benchmark.sh start the
# real program under Wine and work it from outside with this driver.
if(WIN32)
  add_executable(editor_driver ${CMAKE_CURRENT_LIST_DIR}/editor_driver.cpp
                               ${CMAKE_CURRENT_LIST_DIR}/DriverSupport.cpp)
  target_link_options(editor_driver PRIVATE -municode)
  target_link_libraries(editor_driver PRIVATE tavro_program_windows tavro_common comctl32 advapi32)
  add_dependencies(editor_driver TavroProfileEditor VXCLink)
endif()
