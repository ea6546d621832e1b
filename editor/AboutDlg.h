// CAboutDlg: the editor's About box (template IDD_ABOUTBOX), opened modally from
// the main dialog's system menu on the UI thread; lives only while it is shown.
#pragma once

#include "ClassLibrary.h"
#include "resource.h"

class CAboutDlg : public CDialog {
 public:
  CAboutDlg();

  enum { IDD = IDD_ABOUTBOX };

 protected:
  DECLARE_MESSAGE_MAP()
};
