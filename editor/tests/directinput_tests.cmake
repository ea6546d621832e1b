# Game-controller tests, included from editor/CMakeLists.txt: the pure motion logic in
# both builds, the DirectInput set-up and the task under Wine.
tavro_add_test(NAME joystick_motion_test
               SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/joystick_motion_test.cpp
               LIBS tavro_joystick_motion)
if(WIN32 AND TARGET tavro_editor_tasks)
  tavro_add_test(NAME directinput_test
                 SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/directinput_init_test.cpp
                         ${CMAKE_CURRENT_SOURCE_DIR}/tests/directinput_task_test.cpp
                 LIBS tavro_editor_tasks tavro_test_support)
endif()
