// Resource ids of the viewer (TavroViewer.rc); included by the resource script and
// by the viewer's code.
#pragma once

// The program icon: the first icon in the file, which the main window's class takes.
#define IDR_MAINFRAME 101

// The "Select Controller" dialog and its search clip (link/ControllerSelDlg.rc.inc).
#define IDD_CONTROLLER_SEL 113
#define IDR_SEARCH_ANIMATION 114
