// A program started by a test or benchmark and the windows of a process or thread:
// starting a program and waiting (bounded) for its window, with its process and thread
// held by owning handles; the visible top-level windows of a process, the top-level
// windows of a thread, window texts and classes. The test programs share one desktop: a
// test looks only at its own windows, never at the desktop's first of a class or title.
// Windows only; called from the one thread that drives.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "WinHandles.h"

std::wstring TextOf(HWND window);  // WM_GETTEXT, bounded in time
std::wstring ClassOf(HWND window);

// The visible top-level windows of a process, and the first that matches.
std::vector<HWND> ProcessWindows(DWORD pid);
HWND FindProcessWindow(DWORD pid, const std::function<bool(HWND)>& match);

// The top-level windows of a thread, hidden ones too, and the first that matches.
std::vector<HWND> ThreadWindows(DWORD threadId);
HWND FindThreadWindow(DWORD threadId, const std::function<bool(HWND)>& match);

// A started program. The process and thread handles close with the object (the
// program keeps running); moving it hands them on.
struct StartedProgram {
  UniqueHandle process;
  UniqueHandle thread;
  DWORD pid = 0;
  DWORD error = 0;        // CreateProcess's error when it did not start, else 0
  HWND window = nullptr;  // the window waited for; null when it did not appear in time
  double shownMs = 0;     // from just before CreateProcess to the window (or the deadline)
};

// Starts <exe> (its quoted path as the command line) and waits, timeoutMs at most and
// asking every pollMs, for a visible top-level window of the process that `match`
// accepts.
StartedProgram StartProgram(const std::wstring& exe, const std::function<bool(HWND)>& match,
                            int timeoutMs = 30000, int pollMs = 2);
