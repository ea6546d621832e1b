// System functions looked up at run time, so that the viewer starts also where a
// library or function is missing: Direct3D 9's entry point, the multi-monitor
// functions of USER32 (with a primary-screen fallback) and XInputEnable.
// UI thread only; what is loaded stays loaded for the life of the process. Libraries
// come from the system folder (LoadSystemLibrary); the lookups go through the seams
// g_loadLibrary, g_getModuleHandle and g_getProcAddress.
#pragma once

#include <d3d9.h>
#include <windows.h>

#include "FrameworkGlobals.h"

// Loads d3d9.dll once and looks up Direct3DCreate9; false while the library cannot be
// loaded (a later call tries again). True also when the entry point is missing.
bool LoadDirect3D9();

// Direct3DCreate9 after a successful LoadDirect3D9, else null.
Direct3DCreate9Fn Direct3DCreate9Entry();

// The monitor handle that stands for the primary screen where USER32 has no
// multi-monitor functions.
#define PSEUDO_PRIMARY_MONITOR (reinterpret_cast<HMONITOR>(static_cast<UINT_PTR>(0x12340042)))

// GetMonitorInfoW where USER32 has it. Otherwise only PSEUDO_PRIMARY_MONITOR is known:
// the whole screen, the work area and the primary flag, for an info of at least the
// size of MONITORINFO; FALSE with the info untouched in every other case.
BOOL GetMonitorInfoDynamic(HMONITOR monitor, MONITORINFO* info);

// MonitorFromWindow where USER32 has it, else PSEUDO_PRIMARY_MONITOR for any window.
HMONITOR MonitorFromWindowDynamic(HWND window, DWORD flags);

// XInputEnable(enable) of xinput1_3.dll; nothing while the library or the entry is
// missing, and then each call tries the load again.
void EnableXInput(bool enable);

// Forgets every lookup, as in a fresh process (the libraries stay loaded). For tests.
void ForgetRuntimeLookups();
