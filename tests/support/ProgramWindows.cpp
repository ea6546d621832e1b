// Starting a program and finding its windows (ProgramWindows.h).
#include "ProgramWindows.h"

#include "TestTime.h"

// A hung window costs 2 seconds at most and gives an empty string, as the buffer starts out empty.
// Longer texts are cut at 1023 characters, the last place being the terminator's.
std::wstring TextOf(HWND window) {
  wchar_t buffer[1024] = L"";
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG,
                      2000, &copied);
  return buffer;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = L"";
  GetClassNameW(window, name, 64);
  return name;
}

std::vector<HWND> ProcessWindows(DWORD pid) {
  struct Search {
    DWORD pid;
    std::vector<HWND> found;
  } search{pid, {}};
  // A lambda without captures converts to the callback type, so the search state travels through
  // the LPARAM. Returning TRUE keeps the enumeration going.
  EnumWindows(
      [](HWND window, LPARAM context) -> BOOL {
        auto* s = reinterpret_cast<Search*>(context);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == s->pid && IsWindowVisible(window)) s->found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The windows are collected first, so `match` runs outside the enumeration and may send messages
// or take its time; a window may have closed by then.
HWND FindProcessWindow(DWORD pid, const std::function<bool(HWND)>& match) {
  for (HWND window : ProcessWindows(pid))
    if (match(window)) return window;
  return nullptr;
}

std::vector<HWND> ThreadWindows(DWORD threadId) {
  std::vector<HWND> found;
  EnumThreadWindows(
      threadId,
      [](HWND window, LPARAM context) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(context)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

HWND FindThreadWindow(DWORD threadId, const std::function<bool(HWND)>& match) {
  for (HWND window : ThreadWindows(threadId))
    if (match(window)) return window;
  return nullptr;
}

StartedProgram StartProgram(const std::wstring& exe, const std::function<bool(HWND)>& match,
                            int timeoutMs, int pollMs) {
  StartedProgram program;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // CreateProcessW may write into its command line, so it gets a buffer of its own. The quotes
  // keep a path with spaces in one piece.
  std::wstring commandLine = L"\"" + exe + L"\"";
  const double start = NowMs();
  if (!CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &info)) {
    // Read at once, before another call can replace it. The handles, pid and window stay empty.
    program.error = GetLastError();
    return program;
  }
  program.process.reset(info.hProcess);
  program.thread.reset(info.hThread);
  program.pid = info.dwProcessId;
  // The condition stores the window while testing for it, so after a timeout program.window is the
  // null of the last try.
  WaitFor([&] { return (program.window = FindProcessWindow(program.pid, match)) != nullptr; },
          timeoutMs, pollMs);
  program.shownMs = NowMs() - start;
  return program;
}
