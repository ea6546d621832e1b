// Every value the viewer framework keeps for the whole process, in one place: what
// each one is, who writes it, and how long it lives. All are used on the UI thread
// only. The plain values are defined in FrameworkGlobals.cpp and put back to their
// start values by ResetFrameworkGlobals; the single instances of the camera and the
// panel are defined beside their classes. The viewer's own values are in
// viewer/ViewerGlobals.h.
#pragma once

#include <windows.h>

#include "ClickRefocus.h"

struct DXState;
struct DeviceCallbacks;
class DXCamera;
class DXDialog;
class DXDialogResourceManager;
class DXEnumeration;
struct IDirect3D9;

// ---- The state (core) ----

// The one record of the window and device. Allocated zero-filled and freed by the
// program's start-up (RunViewer); null before and after.
extern DXState* g_DXState;
// The program's four device callbacks, filled before its first device and called by
// the device lifecycle; an empty slot succeeds.
extern DeviceCallbacks g_DeviceCallbacks;
// The process's exit code: set by ShowErrorMessage and the device lifecycle's leak
// check, returned by wWinMain; 0 while no framework error was reported.
extern int g_ExitCode;

// ---- The window and its device (window/) ----

// True while ApplyDeviceSettings runs: the window messages it causes re-enter the
// window procedure, where the size and monitor checks then do nothing. Written only by
// ApplyDeviceSettings, which restores it on every return.
extern bool g_ApplyingSettings;
// The monitor of the current device's adapter; set by ApplyDeviceSettings.
extern HMONITOR g_AdapterMonitor;
// Windowed mode's style (without WS_MAXIMIZE and WS_MINIMIZE) and topmost state, saved
// by ApplyDeviceSettings when windowed mode is left for full screen.
extern DWORD g_WindowedStyle;
extern bool g_WindowedTopmost;
// Back-buffer sizes of the mode last left, saved by ApplyDeviceSettings and read by
// ToggleFullScreen: the windowed one for full screen, the full-screen one for a window;
// 0 until that mode has been left once.
extern UINT g_WindowedWidth, g_WindowedHeight;
extern UINT g_FullScreenWidth, g_FullScreenHeight;
// True between WM_ENTERSIZEMOVE and WM_EXITSIZEMOVE (the window procedure).
extern bool g_InSizeMove;
// True from a click's activation of the window (WM_ACTIVATE with WA_CLICKACTIVE) to the
// press of that click, at which the window takes the focus afresh (the window procedure).
extern bool g_ClickActivated;
// The wait after a click's activation, after which the window takes the focus afresh once
// more with a later stamp (the window procedure).
extern ClickRefocus g_ClickRefocus;

// ---- The viewer's values that the framework holds ----

// The overlay's help lines (on at start) and detail tables (off at start): toggled by
// the window procedure on F1 and F12, read by the viewer's overlay.
extern BYTE g_ShowHelp;
extern BYTE g_ShowDetails;
// The caption of the main window and of the framework's message boxes.
constexpr wchar_t kViewerCaption[] = L"Tavro Viewer";
// The smallest outer size the main window can be dragged to (WM_GETMINMAXINFO).
constexpr LONG kViewerMinimumWidth = 900;
constexpr LONG kViewerMinimumHeight = 600;

// ---- The single instances (defined beside their classes) ----

// The first-person camera (scene/DXCamera.cpp), constructed with its defaults before
// the program starts; set up by the viewer, driven by the window procedure and the
// frame step; never destroyed.
extern DXCamera g_Camera;
// The control panel (panel/DXDialog.cpp) and the resource manager that shares its
// fonts and textures (panel/DXDialogResourceManager.cpp); set up by the viewer's
// InitApp, fed the device events by its callbacks; they live for the process.
extern DXDialog g_ControlDialog;
extern DXDialogResourceManager g_DialogResourceManager;

// ---- Caches ----

// The adapter catalogue (display/DXEnumeration.cpp): built on the first
// GetEnumeration, kept to the end of the process, deleted by DestroyEnumeration (also
// at exit, registered once). Owned.
struct EnumerationSlot {
  DXEnumeration* catalogue;    // owned; null when it could not be allocated
  bool created;                // GetEnumeration has tried to make it
  bool destructionRegistered;  // DestroyEnumeration runs at exit
};
extern EnumerationSlot g_Enumeration;

// The functions looked up at run time (core/RuntimeFunctions.cpp): each kept once
// found; the libraries stay loaded for the process. ForgetRuntimeLookups and
// ResetFrameworkGlobals clear them as in a fresh process.
using Direct3DCreate9Fn = IDirect3D9*(WINAPI*)(UINT sdkVersion);
using GetMonitorInfoFn = BOOL(WINAPI*)(HMONITOR monitor, LPMONITORINFO info);
using MonitorFromWindowFn = HMONITOR(WINAPI*)(HWND window, DWORD flags);
using XInputEnableFn = void(WINAPI*)(BOOL enable);
// A USER32 entry: looked up on its first use and kept, found or not.
template <class Fn>
struct User32Entry {
  bool lookedUp;
  Fn entry;
};
struct RuntimeLookups {
  HMODULE direct3D9Library;  // null until loaded
  Direct3DCreate9Fn direct3DCreate9;
  User32Entry<GetMonitorInfoFn> getMonitorInfo;
  User32Entry<MonitorFromWindowFn> monitorFromWindow;
  XInputEnableFn xInputEnable;  // looked up again on each call until found
};
extern RuntimeLookups g_RuntimeLookups;

// Every plain value above back to its start value, as in a fresh process (the
// catalogue is DestroyEnumeration's). For tests.
void ResetFrameworkGlobals();
