// The platform calls that tests replace, one pointer per call, each defaulting to the
// platform's own function. Code that a test must be able to watch or steer calls
// through these pointers instead of the platform directly. UI thread only: a test
// swaps a pointer with ScopedSeam before the code under test runs.
#pragma once

#include <windows.h>
#include <commdlg.h>
#include <objbase.h>

// Every message box of the programs and the framework, wide text. MessageBoxW.
using MessageBoxFn = int(WINAPI*)(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
extern MessageBoxFn g_messageBox;

// GetSystemMetrics: the framework asks it whether it runs in a remote session.
using GetSystemMetricsFn = int(WINAPI*)(int index);
extern GetSystemMetricsFn g_getSystemMetrics;

// GetCursorPos: the camera measures the mouse's movement with it.
using GetCursorPosFn = BOOL(WINAPI*)(LPPOINT point);
extern GetCursorPosFn g_getCursorPos;

// SetCapture and ReleaseCapture: the camera holds the mouse for the length of a drag,
// the panel's controls while pressed.
using SetCaptureFn = HWND(WINAPI*)(HWND window);
extern SetCaptureFn g_setCapture;
using ReleaseCaptureFn = BOOL(WINAPI*)();
extern ReleaseCaptureFn g_releaseCapture;

// LoadLibraryExW, GetModuleHandleW and GetProcAddress: the functions looked up at run
// time (Direct3D 9, the multi-monitor functions, XInput, the IP Helper). Every library
// is loaded through LoadSystemLibrary, which calls the seam.
using LoadLibraryFn = HMODULE(WINAPI*)(LPCWSTR name, HANDLE reserved, DWORD flags);
extern LoadLibraryFn g_loadLibrary;
using GetModuleHandleFn = HMODULE(WINAPI*)(LPCWSTR name);
extern GetModuleHandleFn g_getModuleHandle;
using GetProcAddressFn = FARPROC(WINAPI*)(HMODULE module, LPCSTR name);
extern GetProcAddressFn g_getProcAddress;

// A library of the system (a file name such as L"d3d9.dll") from the system folder only,
// never from the program's folder, the current folder or PATH, so that a DLL of that
// name beside the program is not loaded; null when it cannot be loaded. Where the
// system predates LOAD_LIBRARY_SEARCH_SYSTEM32 (Windows 7 without update KB2533623),
// the library's full path in the system folder is loaded instead. A module of that
// name that the process holds already (e.g. a program's import, which the loader looks
// for beside the program first) is the one returned: a library loaded here is not
// also imported.
HMODULE LoadSystemLibrary(const wchar_t* name);

// GetCaretBlinkTime: the edit box's caret interval in milliseconds (INFINITE: no blink).
using GetCaretBlinkTimeFn = UINT(WINAPI*)();
extern GetCaretBlinkTimeFn g_getCaretBlinkTime;

// GetKeyState: Shift and Ctrl while the edit box handles a key (held when negative).
using GetKeyStateFn = SHORT(WINAPI*)(int key);
extern GetKeyStateFn g_getKeyState;

// QueryPerformanceCounter: the global timer's counter, so a test can set the clock.
using QueryPerformanceCounterFn = BOOL(WINAPI*)(LARGE_INTEGER* count);
extern QueryPerformanceCounterFn g_queryPerformanceCounter;

// SetThreadExecutionState: the device lifecycle keeps the display on in full screen.
using SetThreadExecutionStateFn = EXECUTION_STATE(WINAPI*)(EXECUTION_STATE flags);
extern SetThreadExecutionStateFn g_setThreadExecutionState;

// ClipCursor: the device cursor and the window release the cursor's clip with it (a clip
// holds for the whole display, so tests watch the call instead).
using ClipCursorFn = BOOL(WINAPI*)(const RECT* rect);
extern ClipCursorFn g_clipCursor;

// GetDIBits: the device cursor reads the cursor's bitmaps with it.
using GetDIBitsFn = int(WINAPI*)(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits,
                                 LPBITMAPINFO info, UINT usage);
extern GetDIBitsFn g_getDIBits;

// CoCreateInstance: the link creation reaches the link server's factory through it.
using CoCreateInstanceFn = HRESULT(WINAPI*)(REFCLSID clsid, LPUNKNOWN outer, DWORD context,
                                            REFIID iid, LPVOID* object);
extern CoCreateInstanceFn g_coCreateInstance;

// DirectInput8Create (dinput8): the editor's game-controller set-up.
using DirectInput8CreateFn = HRESULT(WINAPI*)(HINSTANCE instance, DWORD version, REFIID iid,
                                              LPVOID* object, LPUNKNOWN outer);
extern DirectInput8CreateFn g_directInput8Create;

// GetOpenFileNameW and GetSaveFileNameW (comdlg32): the class library's file dialogs.
using FileDialogFn = BOOL(WINAPI*)(OPENFILENAMEW* ofn);
extern FileDialogFn g_getOpenFileName;
extern FileDialogFn g_getSaveFileName;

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
