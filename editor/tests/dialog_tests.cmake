# Tests of the editor's dialogs and resources, driven from code under Wine (no
# network: the link server is a fake and the selection dialog is never opened).
foreach(part resources grid controller app)
  tavro_add_test(NAME dialog_${part}_test
    SOURCES tests/dialog_${part}_test.cpp tests/dialog_support.cpp WynApp.cpp
            $<TARGET_OBJECTS:tavro_editor_rc>
    LIBS tavro_editor_dialog tavro_test_support tavro_resource_checks version)
  target_include_directories(dialog_${part}_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
endforeach()
