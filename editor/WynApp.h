// CWynApp: the profile editor's application object. It prepares the settings
// store and COM on the UI thread and runs the main dialog CWynDlg modally as the
// whole user interface; the program ends when the dialog closes. The single
// instance theApp lives for the whole process.
#pragma once

#include "ClassLibrary.h"

class CWynApp : public CWinApp {
 public:
  CWynApp();

  BOOL InitInstance() override;

  DECLARE_MESSAGE_MAP()
};

extern CWynApp theApp;
