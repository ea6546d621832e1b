# Tests of the editor's dialogs and resources, driven from code under Wine (no
# network: the link server is a fake and the selection dialog is never opened). The
# grid's and the controller's programs drive thousands of window messages (about a
# minute on a quiet machine, seven times that on one kept busy by other Wine
# programs): 900 s.
foreach(part resources grid controller app focus)
  set(_timeout 300)
  if(part STREQUAL "grid" OR part STREQUAL "controller")
    set(_timeout 900)
  endif()
  tavro_add_test(NAME dialog_${part}_test
    SOURCES tests/dialog_${part}_test.cpp tests/dialog_support.cpp WynApp.cpp
            $<TARGET_OBJECTS:tavro_editor_rc>
    LIBS tavro_editor_dialog tavro_test_support tavro_program_windows tavro_resource_checks version
    TIMEOUT ${_timeout})
  target_include_directories(dialog_${part}_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
endforeach()
# The focus test needs the dialog to be the foreground window of the desktop that the
# Wine test programs share.
set_tests_properties(dialog_focus_test PROPERTIES RUN_SERIAL TRUE)
