// CWinApp and the process-wide functions of our class-library layer
// (ClassLibrary.h): the application object, its names and settings, the instance
// and resource handles, AfxWinInit and AfxWinMain. UI thread.
#include "ClassLibrary.h"

#include "ProgramName.h"

// Keeps the current application object and the instance and resource handles in globals that the
// Afx functions read. AfxWinMain drives the run: the application object must already exist,
// AfxWinInit stores the handles, InitInstance decides whether Run pumps messages, and ExitInstance
// supplies the exit code on both paths. Settings go through OpenSectionKey, which yields nothing
// until SetRegistryKey has been called; reads then give the caller's default and writes report
// FALSE.
IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

namespace {

CWinApp* g_app = nullptr;  // the application object, when there is one
HINSTANCE g_instance = nullptr;
HINSTANCE g_resources = nullptr;

}  // namespace

CWinApp::CWinApp(LPCWSTR appName) {
  g_app = this;
  m_exeName = ProgramName().c_str();
  m_appName = appName ? CString(appName) : m_exeName;
  // The public pointers look into the two strings, so code that changes m_exeName or m_appName
  // later has to set them again.
  m_pszExeName = m_exeName;
  m_pszAppName = m_appName;
}

CWinApp::~CWinApp() {
  // The object built last is the current one. Clearing the pointer only when it still names this
  // object keeps an older application's end from unregistering a newer one.
  if (g_app == this) g_app = nullptr;
}

void CWinApp::SetCurrentHandles(HINSTANCE instance, LPWSTR cmdLine, int cmdShow) {
  m_hInstance = instance;
  m_lpCmdLine = cmdLine;
  m_nCmdShow = cmdShow;
}

BOOL CWinApp::InitInstance() {
  if (m_dwRestartManagerSupportFlags & AFX_RESTART_MANAGER_SUPPORT_RESTART)
    RegisterApplicationRestart(nullptr, 0);
  return TRUE;
}

int CWinApp::ExitInstance() { return m_quitCode; }

int CWinApp::Run() {
  MSG msg;
  // WM_QUIT makes GetMessageW return 0 and ends the loop; its wParam, the value given to
  // PostQuitMessage, becomes the exit code.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  m_quitCode = static_cast<int>(msg.wParam);
  return ExitInstance();
}

HICON CWinApp::LoadIcon(UINT resourceId) const {
  return ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(resourceId));
}

// ---------------------------------------------------------------------------------
// Settings: HKCU\Software\<registry key>\<application name>\<section>\<entry>

void CWinApp::SetRegistryKey(LPCWSTR registryKey) {
  m_registryKey = registryKey ? registryKey : L"";
  m_profileName = m_appName;
  m_pszRegistryKey = m_registryKey;
  m_pszProfileName = m_profileName;
}

UniqueKey CWinApp::OpenSectionKey(LPCWSTR section, bool create) {
  if (!m_pszRegistryKey || !section) return UniqueKey();
  CString path = CString(L"Software\\") + m_registryKey + L"\\" + m_profileName + L"\\" + section;
  HKEY key = nullptr;
  // Reading opens an existing key with read access, so looking up an unknown section leaves no
  // empty key behind; the write paths create it.
  LONG status = create ? RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0,
                                         KEY_READ | KEY_WRITE, nullptr, &key, nullptr)
                       : RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key);
  return UniqueKey(status == ERROR_SUCCESS ? key : nullptr);
}

CString CWinApp::GetProfileString(LPCWSTR section, LPCWSTR entry, LPCWSTR defaultValue) {
  CString value(defaultValue);
  const UniqueKey key = OpenSectionKey(section, false);
  if (!key) return value;
  DWORD type = 0, bytes = 0;
  // The first query asks for type and size alone, the second fetches the text into a buffer of
  // that size. A wrong type or a failure at either step keeps the default.
  if (RegQueryValueExW(key.get(), entry, nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
      type == REG_SZ) {
    CString stored;
    int chars = static_cast<int>(bytes / sizeof(wchar_t));
    if (RegQueryValueExW(key.get(), entry, nullptr, &type,
                         reinterpret_cast<BYTE*>(stored.GetBuffer(chars)),
                         &bytes) == ERROR_SUCCESS) {
      stored.ReleaseBuffer();  // up to the first NUL; a stored terminator is optional
      value = stored;
    }
  }
  return value;
}

UINT CWinApp::GetProfileInt(LPCWSTR section, LPCWSTR entry, int defaultValue) {
  UINT value = static_cast<UINT>(defaultValue);
  const UniqueKey key = OpenSectionKey(section, false);
  if (!key) return value;
  DWORD type = 0, stored = 0, bytes = sizeof(stored);
  // bytes goes in as 4, so longer data fails with ERROR_MORE_DATA, and shorter data is turned away
  // by the size check.
  if (RegQueryValueExW(key.get(), entry, nullptr, &type, reinterpret_cast<BYTE*>(&stored),
                       &bytes) == ERROR_SUCCESS &&
      type == REG_DWORD && bytes == sizeof(stored))
    value = stored;
  return value;
}

BOOL CWinApp::WriteProfileString(LPCWSTR section, LPCWSTR entry, LPCWSTR value) {
  if (!entry) {
    // No entry: the whole section goes.
    if (!m_pszRegistryKey || !section) return FALSE;
    CString path = CString(L"Software\\") + m_registryKey + L"\\" + m_profileName + L"\\" + section;
    // RegDeleteKeyW refuses a key that has subkeys, so such a section stays and the result is
    // FALSE. An absent section counts as deleted.
    LONG status = RegDeleteKeyW(HKEY_CURRENT_USER, path);
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
  }
  const UniqueKey key = OpenSectionKey(section, true);
  if (!key) return FALSE;
  LONG status;
  if (!value) {
    status = RegDeleteValueW(key.get(), entry);
    if (status == ERROR_FILE_NOT_FOUND) status = ERROR_SUCCESS;
  } else {
    // Registry sizes are in bytes and include the terminator: "abc" gives (3 + 1) * 2 = 8.
    DWORD bytes = static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t));
    status =
        RegSetValueExW(key.get(), entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), bytes);
  }
  return status == ERROR_SUCCESS;
}

BOOL CWinApp::WriteProfileInt(LPCWSTR section, LPCWSTR entry, int value) {
  const UniqueKey key = OpenSectionKey(section, true);
  if (!key) return FALSE;
  DWORD stored = static_cast<DWORD>(value);
  LONG status = RegSetValueExW(key.get(), entry, 0, REG_DWORD,
                               reinterpret_cast<const BYTE*>(&stored), sizeof(stored));
  return status == ERROR_SUCCESS;
}

// ---------------------------------------------------------------------------------
// Process-wide functions

CWinApp* AfxGetApp() { return g_app; }

CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }

LPCWSTR AfxGetAppName() {
  if (g_app) return g_app->m_pszAppName;
  // Built on the first call without an application object and then kept, so the returned pointer
  // stays valid.
  static const CString name = ProgramName().c_str();
  return name;
}

HINSTANCE AfxGetInstanceHandle() { return g_instance ? g_instance : GetModuleHandleW(nullptr); }

// AfxSetResourceHandle can point resource lookups at another module; setting it to null brings
// back the instance handle.
HINSTANCE AfxGetResourceHandle() { return g_resources ? g_resources : AfxGetInstanceHandle(); }

void AfxSetResourceHandle(HINSTANCE instance) { g_resources = instance; }

BOOL AfxWinInit(HINSTANCE instance, HINSTANCE prevInstance, LPWSTR cmdLine, int cmdShow) {
  g_instance = instance;
  g_resources = instance;
  if (g_app) g_app->SetCurrentHandles(AfxGetInstanceHandle(), cmdLine, cmdShow);
  return TRUE;
}

int AfxWinMain(HINSTANCE instance, HINSTANCE prevInstance, LPWSTR cmdLine, int cmdShow) {
  CWinApp* app = AfxGetApp();
  if (!app || !AfxWinInit(instance, prevInstance, cmdLine, cmdShow)) return -1;
  // m_pMainWnd may name a dialog object that InitInstance has already destroyed, so
  // nothing here touches it afterwards.
  if (!app->InitInstance()) return app->ExitInstance();
  return app->Run();
}
