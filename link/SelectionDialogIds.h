// The resource ids of the "Select Controller" dialog in the program that links it: the
// dialog template and the search clip. Each program defines g_SelectionDialogIds from
// its own resource.h, the header its resource script reads before
// ControllerSelDlg.rc.inc, so the code and the resources cannot disagree.
#pragma once

#include <windows.h>

struct SelectionDialogIds {
  UINT dialogTemplate;  // IDD_CONTROLLER_SEL
  UINT searchClip;      // IDR_SEARCH_ANIMATION
};

extern const SelectionDialogIds g_SelectionDialogIds;
