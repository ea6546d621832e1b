# The "Select Controller" dialog's tests (included from tests/CMakeLists.txt): network
# tests, run only by scripts/netns-test.sh (tests/netns/selection_dialog_test.sh).
if(WIN32)
  tavro_add_test(NAME selection_dialog_test
                 SOURCES ${CMAKE_CURRENT_LIST_DIR}/selection_dialog_test.cpp
                         ${CMAKE_CURRENT_LIST_DIR}/selection_dialog_test.rc
                 LIBS tavro_test_support LABELS netns)
  # The dialog under the editor's ids: its resource.h for the script and the record.
  tavro_embed_selection_dialog(selection_dialog_test
                               ${CMAKE_CURRENT_LIST_DIR}/selection_dialog_test.rc)
  target_include_directories(selection_dialog_test PRIVATE ${CMAKE_SOURCE_DIR}/editor)
endif()
