// Test support for driving the editor's main dialog from code under Wine: the
// application object's set-up, recorded message boxes and scripted file dialogs (no
// box or file dialog ever blocks a test), a modal run of a dialog with the test's
// body inside its message loop, the settings in the registry, and a fake link
// server whose links record what the editor and its tasks write.
// All of it runs on the test's (UI) thread, except the fake link's methods, which
// the tasks call from their own threads.
#pragma once

#include "ClassLibrary.h"
#include "FakeDirectInput.h"
#include "FakeLink.h"
#include "MessageBoxes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace dialog_test {

// ---- message boxes ----------------------------------------------------------------

using Box = ShownBox;

// Every box the program shows (all go through the message-box seam) since the last
// Clear.
std::vector<Box> Boxes();
void ClearBoxes();
std::vector<std::wstring> BoxTexts();

// ---- file dialogs -----------------------------------------------------------------

struct FileDialogCall {
  bool open;  // open or save dialog
  HWND owner;
  DWORD flags;
  std::wstring defExt, initialFile, filter;  // filter with '|' in place of NULs
};

// The next file dialog ends with OK and this path, or with Cancel when it is empty.
void ScriptFileDialog(const std::wstring& path);
std::vector<FileDialogCall> FileDialogCalls();
void ClearFileDialogCalls();

// ---- settings (HKCU\Software\Corvane, Inc\<program name>\Wyn) ----------------------

void ClearSettings();
void SetSettingString(const wchar_t* name, const std::wstring& value);
void SetSettingInt(const wchar_t* name, DWORD value);
bool GetSettingString(const wchar_t* name, std::wstring* value);
bool GetSettingInt(const wchar_t* name, DWORD* value);

// ---- running a dialog -------------------------------------------------------------

// Runs the dialog modally; body runs inside the modal loop with the dialog's
// window. When body returns and the dialog is still open, it is ended with
// EndDialog(IDCANCEL) (no handler runs). Returns DoModal's result.
INT_PTR RunModal(CDialog& dialog, const std::function<void(HWND)>& body);

// A button click as the dialog gets it from the control.
void Click(HWND dialog, int id);
std::wstring Text(HWND dialog, int id);
bool Shown(HWND dialog, int id);  // the control's own WS_VISIBLE style
bool Enabled(HWND dialog, int id);
void SetText(HWND dialog, int id, const std::wstring& text);
int Selection(HWND dialog, int id);  // CB_GETCURSEL
void Select(HWND dialog, int id, int index);

// ---- fake link server -------------------------------------------------------------

// The factory the link creation reaches (through g_coCreateInstance): every NewLink
// is recorded and hands out the next queued link (or fails when none is left).
using NewLinkCall = FakeLinkFactory::Call;
void QueueFakeLink(FakeLink* link);
std::vector<NewLinkCall> NewLinkCalls();
void ClearFakeLinkServer();

// The test program's gtest environment, which sets up the process once: the class
// library with the editor's application object and, with initializeCom, COM for this
// thread and the registry key; the box and file-dialog recorders and the fake link
// server, in their seams until the last test has run. Call once, at namespace scope:
// const auto* const g_environment = RegisterEnvironment(true);
const ::testing::Environment* RegisterEnvironment(bool initializeCom);

// The text's characters as 8-bit text (the test paths are plain ASCII).
std::string Narrow(const std::wstring& text);

// A fresh folder for the current test's files, in the temporary folder, named
// `prefix` followed by the test's name; returned with a trailing backslash.
std::wstring TestFolder(const wchar_t* prefix);

}  // namespace dialog_test
