// Message boxes in tests: the one recorder and a silent stand-in for the message-box
// seam (g_messageBox), so no box ever blocks a test. The record is shared by the
// process and thread-safe (workers show boxes too).
#pragma once

#include "PlatformSeams.h"

#include <string>
#include <vector>

struct ShownBox {
  HWND owner;
  std::wstring text, caption;  // "(null)" for a null pointer
  UINT type;
  std::wstring ownerClass;  // the owner's window class while the box was up; "" without one
};

// Records the box and answers IDOK.
int WINAPI RecordMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
// Answers IDOK, records nothing.
int WINAPI SilentMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

// What RecordMessageBox saw since the last clear, in order.
std::vector<ShownBox> ShownBoxes();
std::vector<std::wstring> ShownBoxTexts();
void ClearShownBoxes();

// Records every box while it lives, starting from an empty record.
class BoxRecorder {
 public:
  BoxRecorder() : m_seam(g_messageBox, &RecordMessageBox) { ClearShownBoxes(); }

 private:
  ScopedSeam<MessageBoxFn> m_seam;
};
