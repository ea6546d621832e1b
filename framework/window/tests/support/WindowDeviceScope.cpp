// The window and device tests' bed.
#include "WindowDeviceScope.h"

#include "DeviceLifecycle.h"
#include "FrameworkErrors.h"
#include "MainWindow.h"
#include "WindowedSettings.h"

WindowDeviceScope* WindowDeviceScope::s_current = nullptr;

WindowDeviceScope::WindowDeviceScope(IDirect3D9* direct3D, bool createWindow)
    : m_state(direct3D), m_execution(g_setThreadExecutionState, &RecordExecutionState) {
  s_current = this;
  // The reset comes before the flags and the window, so CreateMainWindow starts from fresh globals
  // with this state already set.
  ResetFrameworkGlobals();
  DXState& state = m_state.State();
  state.m_showMessageBoxes = 1;
  state.m_autoChangeAdapter = 1;
  state.m_active = 1;
  if (createWindow) CreateMainWindow();
}

// Shutdown runs first so that a quit message it leaves is removed by TakeQuit and cannot end a
// later message loop. s_current is cleared last because RecordExecutionState is still installed
// and uses it.
WindowDeviceScope::~WindowDeviceScope() {
  Shutdown();
  TakeQuit();
  ResetFrameworkGlobals();
  s_current = nullptr;
}

bool WindowDeviceScope::TakeQuit() {
  MSG message;
  bool quit = false;
  while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) quit = true;
  return quit;
}

EXECUTION_STATE WINAPI WindowDeviceScope::RecordExecutionState(EXECUTION_STATE flags) {
  // Both vectors grow together, so the same index in each describes one call.
  s_current->executionStates.push_back(flags);
  s_current->applyingAtExecutionState.push_back(g_ApplyingSettings);
  // Nonzero, since zero would mean failure to a caller of SetThreadExecutionState.
  return ES_CONTINUOUS;
}

HMONITOR PrimaryMonitor() { return MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY); }

FakeAdapter PrimaryCard(const std::string& description) {
  FakeAdapter adapter = AcceptingAdapter(description);
  adapter.modes = {Mode(640, 480, D3DFMT_X8R8G8B8), Mode(800, 600, D3DFMT_X8R8G8B8),
                   Mode(1024, 768, D3DFMT_X8R8G8B8), Mode(1280, 1024, D3DFMT_X8R8G8B8)};
  adapter.monitor = PrimaryMonitor();
  return adapter;
}

SIZE ClientSize(HWND window) {
  RECT client = {};
  GetClientRect(window, &client);
  // A client area starts at (0, 0), so right and bottom are its size.
  return {client.right, client.bottom};
}

SIZE OuterSize(HWND window) {
  RECT bounds = {};
  GetWindowRect(window, &bounds);
  return {bounds.right - bounds.left, bounds.bottom - bounds.top};
}

void ResizeWithoutChecks(HWND window, int width, int height) {
  // The old value is put back rather than false, so this also works while settings are being
  // applied. SetWindowPos sends its size messages before it returns, so the window procedure
  // handles them with the flag set.
  const bool applying = g_ApplyingSettings;
  g_ApplyingSettings = true;
  SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
  g_ApplyingSettings = applying;
}

DeviceSettings WindowedSettings(UINT width, UINT height) {
  return WindowedDeviceSettings(0, g_DXState->m_hWnd, width, height);
}
