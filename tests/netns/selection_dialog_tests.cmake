# The "Select Controller" dialog's tests (included from tests/CMakeLists.txt): network
# tests, run only by scripts/netns-test.sh (tests/netns/selection_dialog_test.sh).
if(WIN32)
  tavro_add_test(NAME selection_dialog_test
                 SOURCES ${CMAKE_CURRENT_LIST_DIR}/selection_dialog_test.cpp
                         ${CMAKE_CURRENT_LIST_DIR}/selection_dialog_test.rc
                 LIBS tavro_test_support LABELS netns)
  tavro_embed_selection_dialog(selection_dialog_test editor
                               ${CMAKE_CURRENT_LIST_DIR}/selection_dialog_test.rc)
endif()
