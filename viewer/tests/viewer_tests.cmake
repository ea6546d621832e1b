# The viewer's tests, included from viewer/CMakeLists.txt.
#  - the geometry, joint mapping and overlay text: natively and under Wine;
#  - the pose tool: its tables against the neutral pose's (native), and the Windows
#    build under Wine printing the native build's bytes (Windows build);
#  - the resources as the program loads them (Windows build).
set(_viewer_tests ${CMAKE_CURRENT_SOURCE_DIR}/tests)
tavro_add_test(NAME viewer_rules_test
               SOURCES ${_viewer_tests}/platform_geometry_test.cpp
                       ${_viewer_tests}/wire_joints_test.cpp
                       ${_viewer_tests}/overlay_text_test.cpp
               LIBS tavro_viewer_rules)

if(NOT WIN32)
  add_test(NAME pose_tool_test
           COMMAND bash ${_viewer_tests}/pose_tool_test.sh $<TARGET_FILE:tavro-pose>)
  set_tests_properties(pose_tool_test PROPERTIES LABELS host TIMEOUT 60)
elseif(TAVRO_HOST_BIN)
  add_test(NAME pose_tool_wine_test
           COMMAND bash ${_viewer_tests}/pose_tool_test.sh ${TAVRO_HOST_BIN}/tavro-pose
                   ${CMAKE_SOURCE_DIR}/scripts/wine-run $<TARGET_FILE:tavro-pose>)
  set_tests_properties(pose_tool_wine_test PROPERTIES LABELS wine TIMEOUT 120)
endif()

if(WIN32)
  tavro_add_test(NAME viewer_resources_test
                 SOURCES ${_viewer_tests}/viewer_resources_test.cpp
                         $<TARGET_OBJECTS:tavro_viewer_rc>
                 LIBS tavro_resource_checks comctl32 shell32)
  target_include_directories(viewer_resources_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
endif()

# The program's parts under Wine on real devices with the generated media (found in
# bin/media beside the tests): the platform model's drawing, the scene's callbacks.
if(WIN32)
  tavro_add_test(NAME viewer_scene_test
                 SOURCES ${_viewer_tests}/machine_stewart_test.cpp
                         ${_viewer_tests}/scene_callbacks_test.cpp
                         ${_viewer_tests}/overlay_drawing_test.cpp
                 LIBS tavro_viewer_app tavro_framework_window_test_support tavro_framework_scene_test_support tavro_test_support)
  add_dependencies(viewer_scene_test tavro_media)
endif()


# The viewer's panel drawn on Wine's real device: with a plain skin at its pixels, and
# with our skin for the docs (TAVRO_UPDATE_SCREENSHOTS=1 leaves panel.bmp in the
# working folder; the next step turns it into docs/screenshots/panel.png).
if(WIN32)
  tavro_add_test(NAME panel_picture_test SOURCES ${_viewer_tests}/panel_picture_test.cpp
                 LIBS tavro_viewer_app tavro_framework_panel_test_support)
  set_tests_properties(panel_picture_test PROPERTIES FIXTURES_SETUP panel_picture)
  add_test(NAME panel_picture_png
           COMMAND sh -c "if [ \"$TAVRO_UPDATE_SCREENSHOTS\" = 1 ] && [ -f panel.bmp ]; then convert panel.bmp -strip '${CMAKE_SOURCE_DIR}/docs/screenshots/panel.png' && rm panel.bmp && echo 'updated docs/screenshots/panel.png'; fi")
  set_tests_properties(panel_picture_png PROPERTIES FIXTURES_REQUIRED panel_picture LABELS wine)
endif()

# The viewer's benchmarks (scripts/bench.sh prints them): they print, test nothing.
# viewer_benchmark (run by viewer/bench/viewer_benchmark.sh) is in bin beside the
# media and the program; panel_benchmark draws the viewer's panel on the test bed's
# display.
if(WIN32)
  add_executable(viewer_benchmark ${CMAKE_CURRENT_SOURCE_DIR}/bench/viewer_benchmark.cpp
                                  $<TARGET_OBJECTS:tavro_viewer_rc>)
  target_link_libraries(viewer_benchmark PRIVATE tavro_viewer_app tavro_program_windows)
  target_link_options(viewer_benchmark PRIVATE -municode)
  add_dependencies(viewer_benchmark TavroViewer VXCLink)

  add_executable(panel_benchmark ${CMAKE_CURRENT_SOURCE_DIR}/bench/panel_benchmark.cpp)
  target_link_libraries(panel_benchmark PRIVATE tavro_viewer_app
                        tavro_framework_core_test_support)
endif()

# The frame step and the panel's actions against the framework's fake devices and the
# fake link server; the start-up from a folder with no media near it.
if(WIN32)
  tavro_add_test(NAME viewer_app_test
                 SOURCES ${_viewer_tests}/frame_step_test.cpp
                         ${_viewer_tests}/control_events_test.cpp
                 LIBS tavro_viewer_app tavro_framework_window_test_support tavro_framework_scene_test_support tavro_test_support)
  tavro_add_test(NAME viewer_startup_test
                 SOURCES ${_viewer_tests}/startup_test.cpp
                 LIBS tavro_viewer_app tavro_framework_window_test_support tavro_framework_scene_test_support tavro_test_support)
  set_target_properties(viewer_startup_test PROPERTIES
                        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/viewer-startup/no-media)
  add_dependencies(viewer_startup_test tavro_media)
endif()
