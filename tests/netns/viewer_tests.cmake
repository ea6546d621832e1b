# The viewer's network test (included from tests/CMakeLists.txt), run only by
# scripts/netns-test.sh: tests/netns/viewer_e2e.sh works the real program from outside
# with this driver, and the viewer's own code inside it (with the simulator's
# kinematics to check the joints); tests/netns/viewer_beside_editor.sh has it work the
# viewer and the editor with X test input from outside.
if(WIN32)
  add_executable(viewer_driver ${CMAKE_CURRENT_LIST_DIR}/viewer_driver.cpp
                               ${CMAKE_CURRENT_LIST_DIR}/viewer_kinematics.cpp
                               ${CMAKE_CURRENT_LIST_DIR}/DriverSupport.cpp
                               ${CMAKE_SOURCE_DIR}/simulator/Kinematics.cpp
                               $<TARGET_OBJECTS:tavro_viewer_rc>)
  target_include_directories(viewer_driver PRIVATE ${CMAKE_SOURCE_DIR}/simulator)
  target_link_options(viewer_driver PRIVATE -municode)
  target_link_libraries(viewer_driver PRIVATE tavro_viewer_app tavro_program_windows comctl32 gdi32
                        advapi32)
  add_dependencies(viewer_driver TavroViewer TavroProfileEditor VXCLink tavro_media)
endif()
