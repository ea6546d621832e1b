// Test support for the editor's dialog tests (see dialog_support.h).
#include "dialog_support.h"

#include <gtest/gtest.h>

#include "MessageBoxes.h"
#include "PlatformSeams.h"
#include "RunProfileTask.h"
#include "VXCLink.h"
#include "WinHandles.h"
#include "WynApp.h"

#include <oleauto.h>

#include <cstring>
#include <deque>
#include <memory>

namespace dialog_test {
namespace {

std::mutex g_mutex;  // guards the file-dialog records below
// One entry is taken per dialog; an empty entry cancels, and so does an empty queue.
std::deque<std::wstring> g_fileScript;
std::vector<FileDialogCall> g_fileCalls;

BOOL FileDialog(OPENFILENAMEW* ofn, bool open) {
  FileDialogCall call{open,
                      ofn->hwndOwner,
                      ofn->Flags,
                      ofn->lpstrDefExt ? ofn->lpstrDefExt : L"",
                      ofn->lpstrFile ? ofn->lpstrFile : L"",
                      L""};
  // The filter is a list of NUL-terminated strings closed by an empty one: "Text\0*.txt\0\0" is
  // recorded as "Text|*.txt|".
  for (const wchar_t* p = ofn->lpstrFilter; p && *p; p += wcslen(p) + 1) {
    call.filter += p;
    call.filter += L'|';
  }
  std::wstring path;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Recorded before the outcome is known, so cancelled dialogs are listed too.
    g_fileCalls.push_back(call);
    if (!g_fileScript.empty()) {
      path = g_fileScript.front();
      g_fileScript.pop_front();
    }
  }
  // nMaxFile counts the terminator: with 260, a path of 259 characters still fits. A longer one
  // ends as Cancel, and its script entry is used up.
  if (path.empty() || path.size() + 1 > ofn->nMaxFile) return FALSE;
  wcscpy(ofn->lpstrFile, path.c_str());
  return TRUE;
}
BOOL WINAPI OpenFileW(OPENFILENAMEW* ofn) { return FileDialog(ofn, true); }
BOOL WINAPI SaveFileW(OPENFILENAMEW* ofn) { return FileDialog(ofn, false); }

// ---- fake link server ----

FakeLinkFactory g_factory;  // hands out the queued links

HRESULT WINAPI FakeCoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid,
                                    LPVOID* object) {
  // Only the link factory is diverted; other classes still come from real COM.
  if (clsid == CLSID_VXCLinkFactory) return g_factory.QueryInterface(iid, object);
  return ::CoCreateInstance(clsid, outer, context, iid, object);
}

// The seams of the dialog tests: boxes recorded, file dialogs scripted, the fake link
// server behind the link creation.
struct DialogSeams {
  BoxRecorder boxes;
  ScopedSeam<FileDialogFn> open{g_getOpenFileName, &OpenFileW};
  ScopedSeam<FileDialogFn> save{g_getSaveFileName, &SaveFileW};
  ScopedSeam<CoCreateInstanceFn> linkServer{g_coCreateInstance, &FakeCoCreateInstance};
};

// The first part must match the name given to SetRegistryKey in RegisterEnvironment, or the tests
// and the application's profile functions would use different keys.
std::wstring SectionPath() {
  return std::wstring(L"Software\\Corvane, Inc\\") + AfxGetAppName() + L"\\Wyn";
}

// Controls of a dialog by id.
HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }

// Timer-driven body of RunModal.
const std::function<void(HWND)>* g_body;
// A timer callback gets no user pointer, so the dialog and the body reach RunBody through globals.
// That allows one RunModal at a time.
CDialog* g_dialog;
void CALLBACK RunBody(HWND, UINT, UINT_PTR id, DWORD) {
  // Timers repeat; without this the body would run again as soon as it pumped messages itself.
  KillTimer(nullptr, id);
  HWND window = g_dialog->m_hWnd;
  // The modal loop shows a dialog without WS_VISIBLE only once it is idle; the timer
  // may come first. Shown now, a dialog still visible after the body is one that the
  // body did not end (EndDialog hides it).
  ShowWindow(window, SW_SHOW);
  (*g_body)(window);
  // The body may already have ended or destroyed the dialog, so both states are tested before
  // ending it here.
  if (IsWindow(window) && IsWindowVisible(window)) g_dialog->EndDialog(IDCANCEL);
}

}  // namespace

std::vector<Box> Boxes() { return ShownBoxes(); }
void ClearBoxes() { ClearShownBoxes(); }
std::vector<std::wstring> BoxTexts() { return ShownBoxTexts(); }

void ScriptFileDialog(const std::wstring& path) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_fileScript.push_back(path);
}
std::vector<FileDialogCall> FileDialogCalls() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_fileCalls;
}
void ClearFileDialogCalls() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_fileCalls.clear();
  g_fileScript.clear();
}

void ClearSettings() { RegDeleteKeyW(HKEY_CURRENT_USER, SectionPath().c_str()); }

void SetSettingString(const wchar_t* name, const std::wstring& value) {
  UniqueKey key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, SectionPath().c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                      key.put(), nullptr) != ERROR_SUCCESS)
    return;
  // The byte count includes the terminator: "ab" is stored as 3 characters, 6 bytes.
  RegSetValueExW(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 DWORD((value.size() + 1) * sizeof(wchar_t)));
}

void SetSettingInt(const wchar_t* name, DWORD value) {
  UniqueKey key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, SectionPath().c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                      key.put(), nullptr) != ERROR_SUCCESS)
    return;
  RegSetValueExW(key.get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                 sizeof value);
}

bool GetSettingString(const wchar_t* name, std::wstring* value) {
  wchar_t buffer[2048];
  DWORD size = sizeof buffer, type = 0;
  // Fails for a missing value, for another type and for text that does not fit the buffer; *value
  // is then left as it was.
  if (RegGetValueW(HKEY_CURRENT_USER, SectionPath().c_str(), name, RRF_RT_REG_SZ, &type, buffer,
                   &size) != ERROR_SUCCESS)
    return false;
  *value = buffer;
  return true;
}

bool GetSettingInt(const wchar_t* name, DWORD* value) {
  DWORD size = sizeof *value;
  return RegGetValueW(HKEY_CURRENT_USER, SectionPath().c_str(), name, RRF_RT_REG_DWORD, nullptr,
                      value, &size) == ERROR_SUCCESS;
}

INT_PTR RunModal(CDialog& dialog, const std::function<void(HWND)>& body) {
  // Only the address is kept, which suffices because DoModal returns before the caller's function
  // object can go away.
  g_body = &body;
  g_dialog = &dialog;
  // Without a window the timer belongs to the thread, and the modal loop dispatches it. It has to
  // be set first because DoModal blocks.
  SetTimer(nullptr, 0, 0, RunBody);
  const INT_PTR result = dialog.DoModal();
  g_body = nullptr;
  g_dialog = nullptr;
  return result;
}

void Click(HWND dialog, int id) {
  // Sent straight to the dialog, so the handler has finished on return, and it runs even for a
  // disabled button.
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(Item(dialog, id)));
}

std::wstring Text(HWND dialog, int id) {
  wchar_t buffer[1024] = L"";
  GetDlgItemTextW(dialog, id, buffer, 1024);
  return buffer;
}

bool Shown(HWND dialog, int id) {
  // IsWindowVisible would also depend on the parent windows being visible.
  return (GetWindowLongW(Item(dialog, id), GWL_STYLE) & WS_VISIBLE) != 0;
}
bool Enabled(HWND dialog, int id) { return IsWindowEnabled(Item(dialog, id)) != FALSE; }
void SetText(HWND dialog, int id, const std::wstring& text) {
  SetDlgItemTextW(dialog, id, text.c_str());
}
int Selection(HWND dialog, int id) {
  return int(SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0));
}
void Select(HWND dialog, int id, int index) {
  // CB_SETCURSEL sends no CBN_SELCHANGE, so the dialog's selection handler does not run from this.
  SendDlgItemMessageW(dialog, id, CB_SETCURSEL, index, 0);
}

void QueueFakeLink(FakeLink* link) { g_factory.Queue(link); }
std::vector<NewLinkCall> NewLinkCalls() { return g_factory.Calls(); }
void ClearFakeLinkServer() { g_factory.Clear(); }

const ::testing::Environment* RegisterEnvironment(bool initializeCom) {
  // The process's set-up, and the seams from the first test to the last.
  class Environment : public ::testing::Environment {
   public:
    explicit Environment(bool initializeCom) : m_initializeCom(initializeCom) {}
    void SetUp() override {
      AfxWinInit(GetModuleHandleW(nullptr), nullptr, GetCommandLineW(), SW_SHOWNORMAL);
      m_seams = std::make_unique<DialogSeams>();
      if (m_initializeCom) {
        CoInitialize(nullptr);
        theApp.SetRegistryKey(L"Corvane, Inc");
      }
    }
    // Ends the seams at a defined point after the last test, before gtest deletes the environment.
    void TearDown() override { m_seams.reset(); }

   private:
    bool m_initializeCom;
    std::unique_ptr<DialogSeams> m_seams;
  };
  // gtest takes ownership of the environment, so nothing deletes it here.
  return ::testing::AddGlobalTestEnvironment(new Environment(initializeCom));
}

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

std::wstring TestFolder(const wchar_t* prefix) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  // Null outside a running test, so the folder can only be asked for from within one.
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::wstring folder =
      std::wstring(temp) + prefix + std::wstring(info->name(), info->name() + strlen(info->name()));
  // Parameterized test names contain a slash: "Case/0" becomes "Case_0", one folder level.
  for (wchar_t& c : folder)
    if (c == L'/') c = L'_';
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder + L"\\";
}

}  // namespace dialog_test
