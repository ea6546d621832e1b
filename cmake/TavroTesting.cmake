# Test helpers shared by every folder.
#
# tavro_add_test(NAME <name> SOURCES <files...> [LIBS <libs...>] [LABELS <labels...>]
#                [TIMEOUT <seconds>])
#   A GoogleTest program registered with ctest. In the Windows build ctest runs it
#   under Wine (the toolchain's emulator, scripts/wine-run) and labels it "wine";
#   in the host build it runs natively and is labelled "host". Its time limit is
#   TIMEOUT (default 300 s): a guard against a hang, several times what the program
#   takes on a quiet machine, since a busy one runs Wine's window traffic many times
#   slower.
#   Tests labelled "netns" are left to scripts/netns-test.sh, which runs them
#   inside network namespaces of its own.

macro(tavro_add_googletest)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endmacro()

function(tavro_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} gmock gtest_main)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(WIN32)
    set(labels wine ${T_LABELS})
  else()
    set(labels host ${T_LABELS})
  endif()
  set_tests_properties(${T_NAME} PROPERTIES LABELS "${labels}" TIMEOUT ${T_TIMEOUT})
endfunction()
