// The main window, its class and its window procedure.
#include "MainWindow.h"

#include <commctrl.h>
#include <shellapi.h>

#include "DXCamera.h"
#include "DXDialog.h"
#include "DXState.h"
#include "DeviceLifecycle.h"
#include "FullScreen.h"
#include "GlobalTimer.h"
#include "PlatformSeams.h"
#include "RuntimeFunctions.h"

namespace {

constexpr wchar_t kWindowClass[] = L"Direct3DWindowClass";

void CheckSizeAndMonitor() {
  CheckWindowSize();
  CheckWindowMonitor();
}

void OnSize(HWND hWnd, WPARAM kind) {
  DXState& state = *g_DXState;
  if (kind == SIZE_MINIMIZED) {
    state.m_minimized = 1;
    state.m_maximized = 0;
    return;
  }
  RECT client = {};
  GetClientRect(hWnd, &client);
  if (client.top == 0 && client.bottom == 0) return;
  if (kind == SIZE_MAXIMIZED) {
    state.m_minimized = 0;
    state.m_maximized = 1;
    CheckSizeAndMonitor();
  } else if (kind == SIZE_RESTORED) {
    if (state.m_maximized) {
      state.m_maximized = 0;
      CheckSizeAndMonitor();
    } else if (state.m_minimized) {
      state.m_minimized = 0;
      CheckSizeAndMonitor();
    } else if (!g_InSizeMove) {
      CheckSizeAndMonitor();
    }
    // During a size or move WM_EXITSIZEMOVE does the checks once.
  }
}

void OnActivateApp(bool active) {
  DXState& state = *g_DXState;
  if (active && !state.m_active) {
    state.m_active = 1;
    EnableXInput(true);
  } else if (!active && state.m_active) {
    state.m_active = 0;
    EnableXInput(false);
    if (!IsWindowedMode()) g_clipCursor(nullptr);
  }
}

// The device cursor is in use: active, full screen, with a device.
bool DeviceCursorShown() { return g_DXState->m_active && !IsWindowedMode() && g_DXState->m_device; }

// A press of a mouse button, in the client area or on the frame.
bool IsButtonPress(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
    case WM_NCXBUTTONDOWN: return true;
    default: return false;
  }
}

bool IsFrameCommand(WPARAM command) {
  switch (command & 0xFFF0) {
    case SC_SIZE:
    case SC_MOVE:
    case SC_MAXIMIZE:
    case SC_KEYMENU: return true;
    default: return false;
  }
}

}  // namespace

void InitFramework() {
  InitCommonControls();
  g_DXState->m_showMessageBoxes = 1;
  if (HMODULE user32 = LoadSystemLibrary(L"user32.dll")) {
    using SetProcessDPIAwareFn = BOOL(WINAPI*)();
    auto setAware = reinterpret_cast<SetProcessDPIAwareFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDPIAware")));
    if (setAware) setAware();
    FreeLibrary(user32);
  }
  GetGlobalTimer()->Start();
}

HRESULT CreateMainWindow() {
  if (g_DXState->m_hWnd) return S_OK;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  HICON icon = ExtractIconA(instance, path, 0);

  WNDCLASSW windowClass = {};
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = MainWindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = icon;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszClassName = kWindowClass;
  if (!RegisterClassW(&windowClass)) {
    const DWORD error = GetLastError();
    if (error != ERROR_CLASS_ALREADY_EXISTS) return HRESULT_FROM_WIN32(error);
  }

  RECT frame;
  SetRect(&frame, 0, 0, 640, 480);
  AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
  HWND window = CreateWindowExW(0, kWindowClass, kViewerCaption, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                                nullptr, nullptr, instance, nullptr);
  if (!window) return HRESULT_FROM_WIN32(GetLastError());
  g_DXState->m_hWnd = window;
  return S_OK;
}

LRESULT CALLBACK MainWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MOUSEWHEEL) {
    // The wheel's position comes in screen coordinates; the panel and the camera work
    // in client coordinates.
    POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ScreenToClient(hWnd, &point);
    lParam = MAKELPARAM(static_cast<short>(point.x), static_cast<short>(point.y));
  }
  // The press of the click that activated the window: the window takes the focus afresh
  // with the click's time (TakeFocusAfresh), before the panel and the camera see it.
  if (g_ClickActivated && IsButtonPress(message)) {
    g_ClickActivated = false;
    TakeFocusAfresh(hWnd);
  }
  if (g_ControlDialog.MsgProc(hWnd, message, wParam, lParam)) return 0;
  g_Camera.HandleWindowMessage(hWnd, message, wParam, lParam);

  switch (message) {
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE)
        SendMessageW(hWnd, WM_CLOSE, 0, 0);
      else if (wParam == VK_F1)
        g_ShowHelp = !g_ShowHelp;
      else if (wParam == VK_F12)
        g_ShowDetails = !g_ShowDetails;
      break;
    case WM_SYSKEYDOWN:
      if (wParam == VK_RETURN && (lParam & (1 << 29))) {
        ToggleFullScreen();
        return 0;
      }
      break;
    case WM_SIZE: OnSize(hWnd, wParam); break;
    case WM_ENTERSIZEMOVE: g_InSizeMove = true; break;
    case WM_EXITSIZEMOVE:
      CheckSizeAndMonitor();
      g_InSizeMove = false;
      break;
    case WM_GETMINMAXINFO:
      reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {kViewerMinimumWidth,
                                                               kViewerMinimumHeight};
      break;
    case WM_ACTIVATE:
      g_ClickActivated = LOWORD(wParam) == WA_CLICKACTIVE;
      g_ClickRefocus.OnActivate(hWnd, LOWORD(wParam));
      break;
    case WM_TIMER:
      if (g_ClickRefocus.OnTimer(hWnd, wParam)) return 0;
      break;
    case ClickRefocus::kMessage: g_ClickRefocus.OnMessage(hWnd); return 0;
    case WM_ACTIVATEAPP: OnActivateApp(wParam == TRUE); break;
    case WM_SETCURSOR:
      if (DeviceCursorShown()) {
        // The device cursor replaces the system cursor.
        g_DXState->m_device->ShowCursor(TRUE);
        return TRUE;
      }
      break;
    case WM_MOUSEMOVE:
      if (DeviceCursorShown()) {
        POINT cursor = {};
        g_getCursorPos(&cursor);
        g_DXState->m_device->SetCursorPosition(cursor.x, cursor.y, 0);
      }
      break;
    case WM_NCHITTEST:
      // In full screen the whole window is client area, so the frame never reacts.
      if (!IsWindowedMode()) return HTCLIENT;
      break;
    case WM_SYSCOMMAND:
      if (!IsWindowedMode() && IsFrameCommand(wParam)) return 0;
      break;
    case WM_POWERBROADCAST:
      if (wParam == PBT_APMQUERYSUSPEND) return TRUE;
      if (wParam == PBT_APMRESUMESUSPEND) {
        // Time is measured afresh after the resume.
        GetGlobalTimer()->Start();
        return TRUE;
      }
      break;
    case WM_MENUCHAR:
      // No menu item: close the menu without a beep.
      return MAKELRESULT(0, MNC_CLOSE);
    case WM_CLOSE:
      // Releases nothing of the device: the program ends through WM_DESTROY.
      DestroyWindow(hWnd);
      UnregisterClassW(kWindowClass, GetModuleHandleW(nullptr));
      g_DXState->m_hWnd = nullptr;
      return 0;
    case WM_DESTROY: PostQuitMessage(0); break;
    case WM_REFOCUS_FULL_SCREEN: RefocusFullScreenWindow(hWnd); return 0;
  }
  return DefWindowProcW(hWnd, message, wParam, lParam);
}
