// The profile editor's application object and its start-up (UI thread).
#include "WynApp.h"

#include "PlatformSeams.h"
#include "WynDlg.h"

BEGIN_MESSAGE_MAP(CWynApp, CWinApp)
  ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CWynApp::CWynApp() {
  // Restart registration only; no other restart or recovery support.
  m_dwRestartManagerSupportFlags = AFX_RESTART_MANAGER_SUPPORT_RESTART;
}

CWynApp theApp;

BOOL CWynApp::InitInstance() {
  CWinApp::InitInstance();

  // Settings live under Software\Corvane, Inc\<program name>\Wyn.
  SetRegistryKey(L"Corvane, Inc");

  // A single-threaded apartment for the UI thread; "already initialised" is fine.
  if (FAILED(CoInitialize(nullptr))) {
    g_messageBox(nullptr, L"CoInitialize(nullptr) failed", L"CWynApp::InitInstance",
                 MB_ICONWARNING | MB_OK);
    return FALSE;
  }

  CWynDlg dlg;
  m_pMainWnd = &dlg;
  dlg.DoModal();

  // No message loop of our own: the program ends with the dialog.
  return FALSE;
}
