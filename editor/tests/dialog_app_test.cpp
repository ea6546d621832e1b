// The editor's application object and About box under Wine: InitInstance with the
// UI thread's COM already set up either way, the registry key it sets, the About
// item of the system menu, the system commands that open the About box and those
// that keep their usual effect, and the drag icon.
#include "dialog_support.h"

#include "ProgramWindows.h"
#include "WynApp.h"
#include "WynDlg.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using namespace dialog_test;

namespace {

const auto* const g_environment = RegisterEnvironment(false);

// Closes the first main dialog that InitInstance shows, from inside its modal loop.
std::wstring g_shownTitle;
void CALLBACK CloseMainDialog(HWND, UINT, UINT_PTR id, DWORD) {
  CWnd* main = AfxGetMainWnd();
  if (!main || !main->m_hWnd) return;  // not yet shown: try again
  KillTimer(nullptr, id);
  wchar_t title[128] = L"";
  GetWindowTextW(main->m_hWnd, title, 128);
  g_shownTitle = title;
  PostMessageW(main->m_hWnd, WM_COMMAND, IDCANCEL, 0);
}

struct ComCase {
  const char* name;
  DWORD before;  // how the thread's COM was set up before; -1: not at all
  bool dialogShown;
};
class InitInstanceTest : public ::testing::TestWithParam<ComCase> {};

TEST_P(InitInstanceTest, RunsTheDialogUnlessCoInitializeFails) {
  const ComCase& c = GetParam();
  ClearBoxes();
  g_shownTitle.clear();
  BOOL result = TRUE;
  std::thread ui([&] {
    if (c.before != DWORD(-1)) CoInitializeEx(nullptr, c.before);
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, CloseMainDialog);
    result = theApp.InitInstance();
    KillTimer(nullptr, timer);
    theApp.m_pMainWnd = nullptr;
    if (c.dialogShown) CoUninitialize();  // the reference InitInstance took
    if (c.before != DWORD(-1)) CoUninitialize();
  });
  ui.join();
  EXPECT_FALSE(result);
  EXPECT_STREQ(theApp.m_pszRegistryKey, L"Corvane, Inc");
  if (c.dialogShown) {
    EXPECT_EQ(g_shownTitle, L"Wyn - Tavro Profile Editor");
    EXPECT_TRUE(Boxes().empty());
  } else {
    EXPECT_EQ(g_shownTitle, L"");
    const std::vector<Box> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"CoInitialize(nullptr) failed");
    EXPECT_EQ(boxes[0].caption, L"CWynApp::InitInstance");
    EXPECT_EQ(boxes[0].type, UINT(MB_ICONWARNING | MB_OK));
    EXPECT_EQ(boxes[0].owner, nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Com, InitInstanceTest,
    ::testing::Values(ComCase{"Fresh", DWORD(-1), true},
                      ComCase{"AlreadySingleThreaded", COINIT_APARTMENTTHREADED, true},
                      ComCase{"AlreadyMultiThreaded", COINIT_MULTITHREADED, false}),
    [](const ::testing::TestParamInfo<ComCase>& info) { return std::string(info.param.name); });

// Reaches the application's message map, which the class keeps protected.
struct AppMapReader : CWynApp {
  static const AFX_MSGMAP* Map() { return GetThisMessageMap(); }
  static const AFX_MSGMAP* BaseMap() { return CWinApp::GetThisMessageMap(); }
};

TEST(ApplicationObject, RestartFlagAndHelpCommand) {
  EXPECT_EQ(theApp.m_dwRestartManagerSupportFlags, DWORD(AFX_RESTART_MANAGER_SUPPORT_RESTART));
  EXPECT_EQ(AfxGetApp(), &theApp);

  // One entry: the help command (57670) as a plain command, on top of CWinApp's map.
  const AFX_MSGMAP* map = AppMapReader::Map();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->pfnGetBaseMap(), AppMapReader::BaseMap());
  const AFX_MSGMAP_ENTRY* entry = map->lpEntries;
  EXPECT_EQ(entry[0].nMessage, UINT(WM_COMMAND));
  EXPECT_EQ(entry[0].nCode, 0u);
  EXPECT_EQ(entry[0].nID, 57670u);
  EXPECT_EQ(entry[0].nLastID, 57670u);
  EXPECT_NE(entry[0].pfn, nullptr);
  EXPECT_EQ(entry[1].nMessage, 0u) << "a second entry";
}

// The About box, found among this thread's windows (another program's box of that title
// may be in front) and closed from inside its own modal loop.
bool g_aboutShown;
void CALLBACK CloseAbout(HWND, UINT, UINT_PTR id, DWORD) {
  HWND about = FindThreadWindow(GetCurrentThreadId(), [](HWND window) {
    return IsWindowVisible(window) && TextOf(window) == L"About Wyn";
  });
  if (!about) return;
  KillTimer(nullptr, id);
  g_aboutShown = true;
  PostMessageW(about, WM_COMMAND, IDOK, 0);
}

struct CommandCase {
  const char* name;
  UINT command;
  bool opensAbout;
};
class SystemCommandTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(SystemCommandTest, AboutRangeOpensTheAboutBox) {
  CoInitialize(nullptr);
  theApp.SetRegistryKey(L"Corvane, Inc");
  ClearSettings();
  CWynDlg dlg;
  RunModal(dlg, [&](HWND d) {
    g_aboutShown = false;
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, CloseAbout);
    SendMessageW(d, WM_SYSCOMMAND, GetParam().command, 0);
    KillTimer(nullptr, timer);
    EXPECT_EQ(g_aboutShown, GetParam().opensAbout);
    EXPECT_TRUE(IsWindow(d));
  });
}

INSTANTIATE_TEST_SUITE_P(Commands, SystemCommandTest,
                         ::testing::Values(CommandCase{"About", 0x0010, true},
                                           CommandCase{"AboutLowBits", 0x001F, true},
                                           CommandCase{"NextId", 0x0020, false}),
                         [](const ::testing::TestParamInfo<CommandCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(SystemMenu, AboutIsTheLastItemAfterASeparator) {
  CoInitialize(nullptr);
  theApp.SetRegistryKey(L"Corvane, Inc");
  ClearSettings();
  CWynDlg dlg;
  RunModal(dlg, [&](HWND d) {
    HMENU menu = GetSystemMenu(d, FALSE);
    const int count = GetMenuItemCount(menu);
    ASSERT_GE(count, 2);
    EXPECT_EQ(GetMenuItemID(menu, count - 1), UINT(IDM_ABOUTBOX));
    wchar_t text[64] = L"";
    GetMenuStringW(menu, count - 1, text, 64, MF_BYPOSITION);
    EXPECT_STREQ(text, L"&About Wyn...");
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE;
    GetMenuItemInfoW(menu, count - 2, TRUE, &info);
    EXPECT_TRUE(info.fType & MFT_SEPARATOR);

    // The platform's own commands keep their effect.
    SendMessageW(d, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(d));
    SendMessageW(d, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsIconic(d));
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(d, WM_QUERYDRAGICON, 0, 0)), dlg.m_hIcon);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(d, WM_GETICON, ICON_BIG, 0)), dlg.m_hIcon);
    EXPECT_NE(dlg.m_hIcon, nullptr);
  });
}

TEST(SystemMenu, CloseEndsTheDialogThroughCancel) {
  CoInitialize(nullptr);
  theApp.SetRegistryKey(L"Corvane, Inc");
  ClearSettings();
  CWynDlg dlg;
  const INT_PTR result = RunModal(dlg, [&](HWND d) {
    dlg.m_inputTask.Start();  // no device: nothing to send, but a thread to stop
    SendMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0);
    // Let the dialog manager deliver what Close turned into.
    for (int i = 0; i < 200 && IsWindowVisible(d); ++i) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (!IsDialogMessageW(d, &msg)) {
          TranslateMessage(&msg);
          DispatchMessageW(&msg);
        }
      }
      if (dlg.m_inputTask.m_state == THREAD_STATE_FINISHED) break;
      Sleep(5);
    }
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(dlg.m_inputTask.m_state, THREAD_STATE_FINISHED);
}

}  // namespace
