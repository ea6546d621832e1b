// The viewer's main window: the framework's set-up before it exists (InitFramework),
// its class and creation (CreateMainWindow), and its window procedure, which hands
// every message first to the control panel, then to the camera, and then handles the
// window's own keys, sizing, activation, power and full-screen concerns. UI thread
// only; the window belongs to g_DXState (m_hWnd) from creation to WM_CLOSE.
#pragma once

#include <windows.h>

#include "FrameworkGlobals.h"

// Common controls, message boxes on, DPI awareness where the system has it, and the
// global timer started. Cannot fail.
void InitFramework();

// The hidden main window "Tavro Viewer" of the class "Direct3DWindowClass", with the
// program file's first icon: S_OK (also when it exists already), or HRESULT_FROM_WIN32
// of the error, m_hWnd then null.
HRESULT CreateMainWindow();

LRESULT CALLBACK MainWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
