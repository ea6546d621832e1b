// System functions looked up at run time, so that the viewer starts also where a
// library or function is missing: Direct3D 9's entry point, the multi-monitor
// functions of USER32 (with a primary-screen fallback) and XInputEnable.
// UI thread only; what is loaded stays loaded for the life of the process.
#pragma once

#include <d3d9.h>
#include <windows.h>

using Direct3DCreate9Fn = IDirect3D9*(WINAPI*)(UINT sdkVersion);

// Loads d3d9.dll once and looks up Direct3DCreate9; false while the library cannot be
// loaded (a later call tries again). True also when the entry point is missing.
bool LoadDirect3D9();

// Direct3DCreate9 after a successful LoadDirect3D9, else null.
Direct3DCreate9Fn Direct3DCreate9Entry();
