# Control-panel tests, included from framework/CMakeLists.txt: the colour and text rules
# in both builds; under Wine the resource manager, the dialog, the controls and the
# drawing against recording fakes, and the panel drawn on Wine's real device.
tavro_add_test(NAME panel_rules_test
               SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/panel_rules_test.cpp
               LIBS tavro_framework_rules)
if(WIN32)
  set(panel_tests ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  tavro_add_test(NAME panel_test
                 SOURCES ${panel_tests}/panel_support.cpp
                         ${panel_tests}/panel_resources_test.cpp
                         ${panel_tests}/panel_dialog_test.cpp
                         ${panel_tests}/panel_drawing_test.cpp
                         ${panel_tests}/panel_button_test.cpp
                         ${panel_tests}/panel_editbox_test.cpp
                 LIBS tavro_framework tavro_framework_test_support)
  tavro_add_test(NAME panel_picture_test
                 SOURCES ${panel_tests}/panel_support.cpp ${panel_tests}/panel_picture_test.cpp
                 LIBS tavro_framework tavro_framework_test_support)
  # With TAVRO_UPDATE_SCREENSHOTS=1 the picture test leaves panel.bmp in its working
  # folder; this step turns it into the docs picture.
  set_tests_properties(panel_picture_test PROPERTIES FIXTURES_SETUP panel_picture)
  add_test(NAME panel_picture_png
           COMMAND sh -c "if [ \"$TAVRO_UPDATE_SCREENSHOTS\" = 1 ] && [ -f panel.bmp ]; then convert panel.bmp -strip '${CMAKE_SOURCE_DIR}/docs/screenshots/panel.png' && rm panel.bmp && echo 'updated docs/screenshots/panel.png'; fi")
  set_tests_properties(panel_picture_png PROPERTIES FIXTURES_REQUIRED panel_picture LABELS wine)
endif()

# The panel's drawing benchmark (scripts/bench.sh runs it on the test bed's display).
if(WIN32)
  add_executable(panel_benchmark ${CMAKE_CURRENT_SOURCE_DIR}/bench/panel_benchmark.cpp)
  target_link_libraries(panel_benchmark PRIVATE tavro_framework tavro_framework_test_support)
endif()
