# Control-panel tests (included from panel/CMakeLists.txt): the colour and text rules
# in both builds; under Wine the resource manager, the dialog, the controls and the
# drawing against recording fakes.
set(_panel_tests ${CMAKE_CURRENT_LIST_DIR})
tavro_add_test(NAME panel_rules_test SOURCES ${_panel_tests}/panel_rules_test.cpp
               LIBS tavro_framework_panel_rules)
if(WIN32)
  tavro_add_test(NAME panel_test
                 SOURCES ${_panel_tests}/panel_resources_test.cpp
                         ${_panel_tests}/panel_dialog_test.cpp
                         ${_panel_tests}/panel_drawing_test.cpp
                         ${_panel_tests}/panel_button_test.cpp
                         ${_panel_tests}/panel_editbox_test.cpp
                 LIBS tavro_framework_panel_test_support)
endif()
