// Message boxes in tests: see MessageBoxes.h.
#include "MessageBoxes.h"

#include <mutex>

namespace {

std::mutex g_mutex;  // guards g_boxes
std::vector<ShownBox> g_boxes;

}  // namespace

int WINAPI RecordMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  // The owner may be gone once the box is closed: its class is taken now.
  wchar_t ownerClass[64] = {};
  if (owner) GetClassNameW(owner, ownerClass, 64);
  std::lock_guard<std::mutex> lock(g_mutex);
  g_boxes.push_back(
      {owner, text ? text : L"(null)", caption ? caption : L"(null)", type, ownerClass});
  return IDOK;
}

int WINAPI SilentMessageBox(HWND, LPCWSTR, LPCWSTR, UINT) { return IDOK; }

std::vector<ShownBox> ShownBoxes() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_boxes;
}

std::vector<std::wstring> ShownBoxTexts() {
  std::vector<std::wstring> texts;
  for (const ShownBox& box : ShownBoxes()) texts.push_back(box.text);
  return texts;
}

void ClearShownBoxes() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_boxes.clear();
}
