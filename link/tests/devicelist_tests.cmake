# Device-list tests (included from link/CMakeLists.txt): a real list window under
# Wine, driven by posted messages; no network traffic (the task is never started).
if(WIN32)
  tavro_add_test(NAME devicelist_test
                 SOURCES ${CMAKE_CURRENT_LIST_DIR}/devicelist_test.cpp
                 LIBS tavro_link_ui tavro_test_support)
endif()
