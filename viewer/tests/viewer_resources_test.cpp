// The viewer's resources as the program loads them: the "Select Controller" template
// with its controls and the search clip under the viewer's ids, the program icon as
// the file's first icon, the version block and the manifest. Runs under Wine; the
// template is shown with a plain dialog procedure, so nothing is searched for.
// windows.h before the headers that build on it.
// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
// clang-format on

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ResourceChecks.h"
#include "resource.h"

namespace {

// Only WM_INITDIALOG gets a nonzero answer, which lets the system set the first focus. Zero for
// every other message leaves it to the dialog manager's default handling.
INT_PTR CALLBACK PlainDialog(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG;
}

std::wstring ClassOf(HWND window) {
  // The buffer starts empty, so a failed call gives an empty string; a longer name would be cut to
  // 63 characters.
  wchar_t name[64] = L"";
  GetClassNameW(window, name, 64);
  return name;
}

std::wstring TextOf(HWND window) {
  wchar_t text[128] = L"";
  GetWindowTextW(window, text, 128);
  return text;
}

class SelectionTemplate : public ::testing::Test {
 protected:
  void SetUp() override {
    // The template uses SysListView32 and SysAnimate32. Both window classes must be registered
    // before the dialog is created, or its creation fails.
    const INITCOMMONCONTROLSEX controls = {sizeof controls,
                                           ICC_LISTVIEW_CLASSES | ICC_ANIMATE_CLASS};
    ASSERT_TRUE(InitCommonControlsEx(&controls));
    m_dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_CONTROLLER_SEL),
                                  nullptr, PlainDialog, 0);
    ASSERT_TRUE(m_dialog) << GetLastError();
  }
  void TearDown() override {
    // TearDown also runs after a failed assertion in SetUp, when there may be no dialog.
    if (m_dialog) DestroyWindow(m_dialog);
  }
  HWND m_dialog = nullptr;
};

TEST_F(SelectionTemplate, CaptionSizeAndControls) {
  EXPECT_EQ(L"Select Controller", TextOf(m_dialog));
  const LONG style = GetWindowLongW(m_dialog, GWL_STYLE);
  EXPECT_TRUE(style & WS_POPUP);
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME. Comparing the whole mask keeps a window
  // with a border alone from passing.
  EXPECT_EQ(WS_CAPTION, style & WS_CAPTION);
  EXPECT_TRUE(style & WS_SYSMENU);
  // In dialog units until MapDialogRect turns it into pixels for the dialog's font. Since it
  // starts at 0, 0, right and bottom are the client width and height.
  RECT client, want = {0, 0, 379, 135};
  GetClientRect(m_dialog, &client);
  MapDialogRect(m_dialog, &want);
  EXPECT_EQ(want.right, client.right);
  EXPECT_EQ(want.bottom, client.bottom);

  struct Control {
    int id;
    const wchar_t* className;
    const wchar_t* text;
    // Here right and bottom hold the width and height, not the far edges.
    RECT layout;  // x, y, width, height in dialog units
    LONG styles;  // all of these set
  };
  const Control controls[] = {
      {IDOK, L"Button", L"OK", {316, 7, 56, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP},
      {IDCANCEL, L"Button", L"Cancel", {316, 22, 56, 14}, WS_TABSTOP},
      {1000,
       L"SysListView32",
       L"",
       {7, 7, 306, 121},
       LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP},
      {1001, L"SysAnimate32", L"", {319, 81, 53, 47}, ACS_TRANSPARENT | ACS_AUTOPLAY},
  };
  for (const Control& c : controls) {
    SCOPED_TRACE(c.id);
    HWND control = GetDlgItem(m_dialog, c.id);
    ASSERT_TRUE(control);
    EXPECT_EQ(c.className, ClassOf(control));
    EXPECT_EQ(c.text, TextOf(control));
    EXPECT_EQ(c.styles, GetWindowLongW(control, GWL_STYLE) & c.styles);
    // MapDialogRect scales each member by itself, so a width in right converts correctly. With
    // base units of 6 by 13 pixels, a 56 by 14 button becomes 84 by 23 (56 * 6 / 4, and 14 * 13 /
    // 8 rounded).
    RECT want = {c.layout.left, c.layout.top, c.layout.right, c.layout.bottom};
    MapDialogRect(m_dialog, &want);
    RECT have;
    GetWindowRect(control, &have);
    // GetWindowRect answers in screen coordinates, while the template places controls relative to
    // the dialog's client area. Both corners are mapped, so the size is still their difference.
    MapWindowPoints(nullptr, m_dialog, reinterpret_cast<POINT*>(&have), 2);
    EXPECT_EQ(want.left, have.left);
    EXPECT_EQ(want.top, have.top);
    EXPECT_EQ(want.right, have.right - have.left);
    EXPECT_EQ(want.bottom, have.bottom - have.top);
  }
}

// The clip under the viewer's id opens in the template's animation control.
TEST_F(SelectionTemplate, SearchClipOpensInTheAnimation) {
  const std::vector<BYTE> clip =
      resource_checks::ResourceBytes(L"AVI", MAKEINTRESOURCEW(IDR_SEARCH_ANIMATION));
  // A RIFF file starts with a four-byte tag, a four-byte size and a four-byte form type. The
  // assertion keeps the reads below inside the data.
  ASSERT_GT(clip.size(), 12u);
  EXPECT_EQ("RIFF", std::string(clip.begin(), clip.begin() + 4));
  EXPECT_EQ("AVI ", std::string(clip.begin() + 8, clip.begin() + 12));
  HWND animation = GetDlgItem(m_dialog, 1001);
  EXPECT_TRUE(SendMessageW(animation, ACM_OPENW,
                           reinterpret_cast<WPARAM>(GetModuleHandleW(nullptr)),
                           reinterpret_cast<LPARAM>(MAKEINTRESOURCEW(IDR_SEARCH_ANIMATION))));
  // A null clip name closes the clip before TearDown destroys the dialog.
  SendMessageW(animation, ACM_OPENW, 0, 0);
}

// A resource named by number arrives as that number in the pointer itself, so it is stored as an
// integer and never read as a string. TRUE continues the enumeration.
BOOL CALLBACK CollectName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR names) {
  reinterpret_cast<std::vector<ULONG_PTR>*>(names)->push_back(reinterpret_cast<ULONG_PTR>(name));
  return TRUE;
}

// The main window's class takes the first icon of the program's file (ExtractIcon
// with index 0): ours is the only one.
TEST(ProgramIcon, IsTheFilesFirstIconAtEverySizeAndDepth) {
  std::vector<ULONG_PTR> groups;
  EnumResourceNamesW(GetModuleHandleW(nullptr), RT_GROUP_ICON, CollectName,
                     reinterpret_cast<LONG_PTR>(&groups));
  // Braces make a list holding this one id, so a second icon group fails the comparison too.
  EXPECT_EQ(std::vector<ULONG_PTR>{IDR_MAINFRAME}, groups);

  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  HINSTANCE instance = GetModuleHandleW(nullptr);
  // Index -1 asks for the number of icons, returned in place of a handle.
  EXPECT_EQ(1u, reinterpret_cast<UINT_PTR>(ExtractIconW(instance, path, UINT(-1))));
  HICON first = ExtractIconW(instance, path, 0);
  // ExtractIconW returns null when it finds no icon and 1 for a file of the wrong kind, so only a
  // larger value is a handle.
  EXPECT_GT(reinterpret_cast<UINT_PTR>(first), 1u);
  if (first) DestroyIcon(first);

  EXPECT_TRUE(resource_checks::HasEveryIconSizeAndDepth(IDR_MAINFRAME));
}

TEST(VersionBlock, VersionsAndNames) {
  const resource_checks::VersionBlock block =
      resource_checks::ReadVersionBlock({L"CompanyName", L"FileDescription", L"FileVersion",
                                         L"OriginalFilename", L"ProductName", L"ProductVersion"});
  ASSERT_TRUE(block.found);
  // The binary version numbers are stored apart from the version strings, so both are checked.
  EXPECT_EQ((std::vector<WORD>{1, 0, 6, 0}), std::vector<WORD>(block.file, block.file + 4));
  EXPECT_EQ((std::vector<WORD>{1, 0, 6, 0}), std::vector<WORD>(block.product, block.product + 4));
  EXPECT_EQ((std::map<std::wstring, std::wstring>{{L"CompanyName", L"Corvane, Inc"},
                                                  {L"FileDescription", L"Tavro Viewer"},
                                                  {L"FileVersion", L"1.0.6.0"},
                                                  {L"OriginalFilename", L"TavroViewer.exe"},
                                                  {L"ProductName", L"Tavro Viewer"},
                                                  {L"ProductVersion", L"1.0.6.0"}}),
            block.values);
}

TEST(Manifest, InvokerLevelDpiAwarenessAndCommonControls) {
  EXPECT_TRUE(resource_checks::HasProgramManifest());
}

}  // namespace
