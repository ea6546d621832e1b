// The platform calls that tests replace, one pointer per call, each defaulting to the
// platform's own function. Code that a test must be able to watch or steer calls
// through these pointers instead of the platform directly. UI thread only: a test
// swaps a pointer with ScopedSeam before the code under test runs.
#pragma once

#include <windows.h>

// Every message box of the programs and the framework, wide text. MessageBoxW.
using MessageBoxFn = int(WINAPI*)(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
extern MessageBoxFn g_messageBox;

// GetSystemMetrics: the framework asks it whether it runs in a remote session.
using GetSystemMetricsFn = int(WINAPI*)(int index);
extern GetSystemMetricsFn g_getSystemMetrics;

// SetCapture and ReleaseCapture: the panel's controls hold the mouse while pressed.
using SetCaptureFn = HWND(WINAPI*)(HWND window);
extern SetCaptureFn g_setCapture;
using ReleaseCaptureFn = BOOL(WINAPI*)();
extern ReleaseCaptureFn g_releaseCapture;

// GetCaretBlinkTime: the edit box's caret interval in milliseconds (INFINITE: no blink).
using GetCaretBlinkTimeFn = UINT(WINAPI*)();
extern GetCaretBlinkTimeFn g_getCaretBlinkTime;

// GetKeyState: Shift and Ctrl while the edit box handles a key (held when negative).
using GetKeyStateFn = SHORT(WINAPI*)(int key);
extern GetKeyStateFn g_getKeyState;

// QueryPerformanceCounter: the global timer's counter, so a test can set the clock.
using QueryPerformanceCounterFn = BOOL(WINAPI*)(LARGE_INTEGER* count);
extern QueryPerformanceCounterFn g_queryPerformanceCounter;

// Puts a replacement into one seam for the life of the object, then restores it.
template <class Fn>
class ScopedSeam {
 public:
  ScopedSeam(Fn& seam, Fn replacement) : m_seam(seam), m_saved(seam) { m_seam = replacement; }
  ~ScopedSeam() { m_seam = m_saved; }

  ScopedSeam(const ScopedSeam&) = delete;
  ScopedSeam& operator=(const ScopedSeam&) = delete;

 private:
  Fn& m_seam;
  Fn m_saved;
};
