# RunProfileTask against an in-test fake link (Windows build, under Wine), included
# from editor/CMakeLists.txt.
tavro_add_test(NAME run_profile_task_test
               SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/run_profile_task_test.cpp
               LIBS tavro_editor_tasks tavro_test_support)
