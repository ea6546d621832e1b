# The device list and the "Select Controller" dialog (included from link/CMakeLists.txt).
#  - tavro_link_ui: the device list (CEthernetDeviceList) over the class-library layer;
#  - tavro_selection_dialog: ControllerSelDlg, built once; its template and clip ids
#    come from g_SelectionDialogIds (SelectionDialogIds.h), which the linking program
#    defines from its own resource.h;
#  - the search clip, written by the host tool make_search_clip (TAVRO_HOST_BIN);
#  - tavro_embed_selection_dialog(<target> <rc file>): links the dialog library and
#    lets the resource script, which has read its program's resource.h, include
#    ControllerSelDlg.rc.inc, which embeds the clip.
if(WIN32)
  add_library(tavro_link_ui STATIC ${CMAKE_CURRENT_LIST_DIR}/EthernetDeviceList.cpp)
  target_include_directories(tavro_link_ui PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(tavro_link_ui PUBLIC tavro_link tavro_classlib)

  add_library(tavro_selection_dialog STATIC ${CMAKE_CURRENT_LIST_DIR}/ControllerSelDlg.cpp)
  target_link_libraries(tavro_selection_dialog PUBLIC tavro_link_ui)

  set(TAVRO_SEARCH_CLIP_DIR ${CMAKE_BINARY_DIR}/generated/search_clip)
  set(TAVRO_SEARCH_CLIP ${TAVRO_SEARCH_CLIP_DIR}/search_clip.avi)
  if(TAVRO_HOST_BIN)
    add_custom_command(OUTPUT ${TAVRO_SEARCH_CLIP}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${TAVRO_SEARCH_CLIP_DIR}
      COMMAND ${TAVRO_HOST_BIN}/make_search_clip ${TAVRO_SEARCH_CLIP}
      DEPENDS ${TAVRO_HOST_BIN}/make_search_clip
      COMMENT "Writing the search animation")
  endif()
  add_custom_target(tavro_search_clip DEPENDS ${TAVRO_SEARCH_CLIP})

  function(tavro_embed_selection_dialog target rc_file)
    if(NOT TAVRO_HOST_BIN)
      message(FATAL_ERROR "${target}: the search clip needs TAVRO_HOST_BIN (the host build's bin)")
    endif()
    set(_clip_dir ${CMAKE_BINARY_DIR}/generated/search_clip)
    target_link_libraries(${target} PRIVATE tavro_selection_dialog)
    add_dependencies(${target} tavro_search_clip)
    set_property(SOURCE ${rc_file} APPEND PROPERTY OBJECT_DEPENDS ${_clip_dir}/search_clip.avi
                 ${CMAKE_SOURCE_DIR}/link/ControllerSelDlg.rc.inc)
    target_include_directories(${target} PRIVATE ${_clip_dir} ${CMAKE_SOURCE_DIR}/link)
  endfunction()
endif()
