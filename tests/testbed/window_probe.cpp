// window_probe: a Windows console program for the test bed's checks of the programs'
// windows as Windows programs see them. It prints the screen's size (a Wine desktop's
// own), the foreground window and, for every visible top-level window, its thread's
// active and focus windows as the window system holds them (GetGUIThreadInfo), one line
// each:
//   screen <width>x<height>
//   foreground <hwnd> "<title>" pid <pid> tid <tid>
//   window <hwnd> "<title>" class <class> pid <pid> tid <tid> active <hwnd> focus <hwnd>
//          capture <hwnd> flags <hex>
// Started in the prefix of the programs it looks at, it opens no window itself.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// The title's first 255 UTF-16 units in UTF-8 (up to 765 bytes), sized by the conversion.
std::string Title(HWND window) {
  if (!window) return "";
  wchar_t text[256] = {};
  const int length = GetWindowTextW(window, text, 256);
  const int size =
      length > 0 ? WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr) : 0;
  if (size <= 0) return "";
  std::string narrow(size, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, length, &narrow[0], size, nullptr, nullptr);
  return narrow;
}

std::string ClassName(HWND window) {
  char name[256] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

BOOL CALLBACK PrintWindow(HWND window, LPARAM) {
  if (!IsWindowVisible(window)) return TRUE;
  DWORD pid = 0;
  const DWORD tid = GetWindowThreadProcessId(window, &pid);
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(tid, &info);
  std::printf("window %p \"%s\" class %s pid %lu tid %lu active %p focus %p capture %p flags %lx\n",
              static_cast<void*>(window), Title(window).c_str(), ClassName(window).c_str(),
              pid, tid, static_cast<void*>(info.hwndActive), static_cast<void*>(info.hwndFocus),
              static_cast<void*>(info.hwndCapture), info.flags);
  return TRUE;
}

}  // namespace

int main() {
  std::printf("screen %dx%d\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  HWND foreground = GetForegroundWindow();
  DWORD pid = 0;
  const DWORD tid = foreground ? GetWindowThreadProcessId(foreground, &pid) : 0;
  std::printf("foreground %p \"%s\" pid %lu tid %lu\n", static_cast<void*>(foreground),
              Title(foreground).c_str(), pid, tid);
  EnumWindows(PrintWindow, 0);
  std::fflush(stdout);
  return 0;
}
