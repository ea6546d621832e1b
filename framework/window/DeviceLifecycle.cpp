// The device lifecycle: one device at a time, replaced whole by ApplyDeviceSettings.
#include "DeviceLifecycle.h"

#include <memory>
#include <new>

#include "DeviceCursor.h"
#include "DeviceMatching.h"
#include "FrameworkErrors.h"
#include "PlatformSeams.h"
#include "RuntimeFunctions.h"
#include "WinHandles.h"
#include "WindowFit.h"

namespace {

constexpr DWORD kFullScreenStyle = WS_POPUP | WS_SYSMENU;

bool IsWindowed(const DeviceSettings* settings) {
  return settings && settings->presentParams.Windowed == 1;
}

// Sets g_ApplyingSettings for one application and puts back what it was, so that an
// application nested inside another leaves the outer one marked until it returns.
class ApplyingScope {
 public:
  ApplyingScope() : m_saved(g_ApplyingSettings) { g_ApplyingSettings = true; }
  ~ApplyingScope() { g_ApplyingSettings = m_saved; }
  ApplyingScope(const ApplyingScope&) = delete;
  ApplyingScope& operator=(const ApplyingScope&) = delete;

 private:
  bool m_saved;
};

// Software vertex processing where the adapter lacks hardware transform and lighting
// or vertex shaders 1.1.
DWORD ChooseBehaviorFlags(IDirect3D9* direct3D, const DeviceSettings& settings) {
  D3DCAPS9 caps = {};
  // Failing caps read as no hardware vertex processing: the safe choice.
  direct3D->GetDeviceCaps(settings.adapterOrdinal, D3DDEVTYPE_HAL, &caps);
  if (!(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) ||
      caps.VertexShaderVersion < D3DVS_VERSION(1, 1)) {
    return D3DCREATE_SOFTWARE_VERTEXPROCESSING;
  }
  return settings.behaviorFlags;
}

// After a failed creation neither a device nor settings remain. CleanupEnvironment
// leaves the settings alone when CreateDevice itself failed, so they go here.
void DropFailedDevice() {
  CleanupEnvironment(true);
  delete g_DXState->m_deviceSettings;
  g_DXState->m_deviceSettings = nullptr;
}

// Whether hiding the active window can activate this one: shown, enabled, not a child.
bool CanBeActivated(HWND window) {
  const LONG style = GetWindowLongW(window, GWL_STYLE);
  return (style & WS_VISIBLE) && !(style & WS_DISABLED) &&
         (style & (WS_POPUP | WS_CHILD)) != WS_CHILD;
}

// The window of another thread that hiding the window, the active one, activated, else
// null: the foreground window, or while that reads null, the first window below in the
// z-order that can be activated, as the system chooses it. Wine reads the foreground as
// null until the thread of the window activated has taken the activation, which a thread
// that had been deactivated does only when it next handles its messages.
HWND ActivatedByHiding(HWND window) {
  HWND activated = GetForegroundWindow();
  for (HWND next = window; !activated && (next = GetWindow(next, GW_HWNDNEXT));) {
    if (CanBeActivated(next)) activated = next;
  }
  if (!activated ||
      GetWindowThreadProcessId(activated, nullptr) == GetWindowThreadProcessId(window, nullptr)) {
    return nullptr;
  }
  return activated;
}

// Called on the full-screen window's thread once the window handed the activation has
// handled every message sent to it before: data is the full-screen window, whose wait for
// that window (a timer named by it) ends. Also after the wait has run out: that thread's
// own focus request, made late, is then overtaken.
void CALLBACK PostRefocus(HWND handedTo, UINT, ULONG_PTR data, LRESULT) {
  HWND window = reinterpret_cast<HWND>(data);
  KillTimer(window, reinterpret_cast<UINT_PTR>(handedTo));
  PostMessageW(window, WM_REFOCUS_FULL_SCREEN, 0, 0);
}

// The wait for the window handed the activation has run out.
void CALLBACK PostRefocusAtLimit(HWND window, UINT, UINT_PTR timer, DWORD) {
  KillTimer(window, timer);
  PostMessageW(window, WM_REFOCUS_FULL_SCREEN, 0, 0);
}

// Has the window shown in full screen take the focus afresh once handedTo, when there is
// such a window, has handled what the switch sent it, or once the wait for it has run out
// (a timer named by that window); otherwise at once.
void ScheduleRefocus(HWND window, HWND handedTo) {
  if (handedTo && SetTimer(window, reinterpret_cast<UINT_PTR>(handedTo), kRefocusWaitLimitMs,
                           PostRefocusAtLimit)) {
    if (SendMessageCallbackW(handedTo, WM_NULL, 0, 0, PostRefocus,
                             reinterpret_cast<ULONG_PTR>(window))) {
      return;
    }
    KillTimer(window, reinterpret_cast<UINT_PTR>(handedTo));
  }
  PostMessageW(window, WM_REFOCUS_FULL_SCREEN, 0, 0);
}

// Restyles the window for the mode of the new settings, saving what windowed mode had.
// Returns the window of another thread that hiding the window for full screen activated
// (the window was the foreground window before), else null.
HWND StyleWindowForMode(const DeviceSettings* old, const DeviceSettings& target) {
  HWND window = g_DXState->m_hWnd;
  if (IsWindowed(&target)) {
    if (old && !IsWindowed(old)) {
      g_FullScreenWidth = old->presentParams.BackBufferWidth;
      g_FullScreenHeight = old->presentParams.BackBufferHeight;
      SetWindowLongW(window, GWL_STYLE, static_cast<LONG>(g_WindowedStyle));
    } else if (!old && g_WindowedStyle &&
               (static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)) & WS_POPUP)) {
      // A switch to full screen whose device failed left the window styled for it and
      // no settings behind: give the window its frame back.
      SetWindowLongW(window, GWL_STYLE, static_cast<LONG>(g_WindowedStyle));
    }
    return nullptr;
  }
  if (!old || IsWindowed(old)) {
    g_DXState->m_windowedPlacement.length = sizeof(WINDOWPLACEMENT);
    GetWindowPlacement(window, &g_DXState->m_windowedPlacement);
    g_WindowedTopmost = (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    g_WindowedStyle = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)) &
                      ~static_cast<DWORD>(WS_MAXIMIZE | WS_MINIMIZE);
    if (old) {
      g_WindowedWidth = old->presentParams.BackBufferWidth;
      g_WindowedHeight = old->presentParams.BackBufferHeight;
    }
  }
  const bool wasForeground = GetForegroundWindow() == window;
  ShowWindow(window, SW_HIDE);
  HWND handedTo = wasForeground ? ActivatedByHiding(window) : nullptr;
  SetWindowLongW(window, GWL_STYLE, static_cast<LONG>(kFullScreenStyle));
  WINDOWPLACEMENT placement = {};
  placement.length = sizeof placement;
  GetWindowPlacement(window, &placement);
  if (placement.flags & WPF_RESTORETOMAXIMIZED) {
    placement.showCmd = SW_RESTORE;
    placement.flags &= ~static_cast<UINT>(WPF_RESTORETOMAXIMIZED);
    SetWindowPlacement(window, &placement);
  }
  return handedTo;
}

FitRect ToFit(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

// The window's client size, also while it is minimised.
SIZE PresentClientSize(HWND window) {
  RECT client = {};
  if (!IsIconic(window)) {
    GetClientRect(window, &client);
    return {client.right, client.bottom};
  }
  WINDOWPLACEMENT placement = {};
  placement.length = sizeof placement;
  GetWindowPlacement(window, &placement);
  if ((placement.flags & WPF_RESTORETOMAXIMIZED) && placement.showCmd == SW_SHOWMINIMIZED) {
    ShowWindow(window, SW_RESTORE);
    GetClientRect(window, &client);
    ShowWindow(window, SW_MINIMIZE);
    return {client.right, client.bottom};
  }
  RECT frame = {};
  AdjustWindowRect(&frame, g_WindowedStyle, FALSE);
  const RECT& normal = placement.rcNormalPosition;
  return {(normal.right - normal.left) - (frame.right - frame.left),
          (normal.bottom - normal.top) - (frame.bottom - frame.top)};
}

RECT AdapterWorkArea() {
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  GetMonitorInfoDynamic(g_AdapterMonitor, &info);
  return info.rcWork;
}

bool ShouldResize(HWND window, bool clampToMonitor, bool sizeDiffers) {
  if (clampToMonitor && !IsIconic(window)) {
    const RECT work = AdapterWorkArea();
    const HMONITOR windowMonitor = MonitorFromWindowDynamic(window, MONITOR_DEFAULTTOPRIMARY);
    RECT bounds = {};
    GetWindowRect(window, &bounds);
    if (!FitRectInside(ToFit(bounds), ToFit(work)) &&
        (windowMonitor != g_AdapterMonitor || !IsZoomed(window))) {
      return true;
    }
  }
  return sizeDiffers;
}

void ResizeWindow(HWND window, UINT width, UINT height, bool clampToMonitor) {
  if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  if (IsZoomed(window)) ShowWindow(window, SW_RESTORE);
  RECT frame = {0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
  AdjustWindowRect(&frame, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), FALSE);
  if (clampToMonitor) {
    const FitRect work = ToFit(AdapterWorkArea());
    const FitBox box = ClampWindowToWorkArea(ToFit(frame), work);
    SetWindowPos(window, nullptr, box.x, box.y, box.width, box.height, SWP_NOZORDER);
    // The window's minimum tracking size may have made it larger than asked, to the right
    // and downwards: it is placed as it ended up.
    RECT taken = {};
    GetWindowRect(window, &taken);
    const FitBox placed =
        PlaceTakenWindow(ToFit(frame), work, taken.right - taken.left, taken.bottom - taken.top);
    if (placed.x != taken.left || placed.y != taken.top) {
      SetWindowPos(window, nullptr, placed.x, placed.y, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    }
  } else {
    SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOZORDER | SWP_NOMOVE);
  }
}

bool ClientSizeIs(HWND window, UINT width, UINT height) {
  RECT client = {};
  GetClientRect(window, &client);
  return static_cast<UINT>(client.right) == width && static_cast<UINT>(client.bottom) == height;
}

// The callback's failure as the framework reports it.
HRESULT CallbackFailure(HRESULT result, HRESULT framework) {
  return result == DX_E_MEDIA_MISSING ? result : framework;
}

HRESULT CallOnCreateDevice() {
  if (!g_DeviceCallbacks.onCreateDevice) return S_OK;
  return g_DeviceCallbacks.onCreateDevice(g_DXState->m_device, &g_DXState->m_backBufferDesc);
}

HRESULT CallOnResetDevice() {
  if (!g_DeviceCallbacks.onResetDevice) return S_OK;
  return g_DeviceCallbacks.onResetDevice(g_DXState->m_device, &g_DXState->m_backBufferDesc);
}

void CallOnLostDevice() {
  g_DXState->m_deviceReset = 0;
  if (g_DeviceCallbacks.onLostDevice) g_DeviceCallbacks.onLostDevice();
}

void CallOnDestroyDevice() {
  g_DXState->m_deviceCreated = 0;
  if (g_DeviceCallbacks.onDestroyDevice) g_DeviceCallbacks.onDestroyDevice();
}

}  // namespace

HRESULT CreateStartupDevice() {
  DeviceSettings settings = {};
  settings.presentParams.Windowed = 1;
  settings.presentParams.BackBufferWidth = 640;
  settings.presentParams.BackBufferHeight = 480;
  const MatchOptions options = StartupMatchOptions();
  const HRESULT matched = FindValidDeviceSettings(&settings, &settings, &options);
  if (FAILED(matched)) {
    ShowErrorMessage(matched);
    return matched;
  }
  const HRESULT applied = ApplyDeviceSettings(settings, true);
  return FAILED(applied) ? applied : S_OK;
}

HRESULT ApplyDeviceSettings(const DeviceSettings& settings, bool clampToMonitor) {
  IDirect3D9* direct3D = GetDirect3D();
  if (!direct3D) return DX_E_DIRECT3D_INIT;
  DeviceSettings* next = new (std::nothrow) DeviceSettings(settings);
  if (!next) return E_OUTOFMEMORY;
  next->behaviorFlags = ChooseBehaviorFlags(direct3D, *next);

  ApplyingScope applying;
  const UINT width = next->presentParams.BackBufferWidth;
  const UINT height = next->presentParams.BackBufferHeight;
  const bool keepSize = width == 0 && height == 0;
  // The settings being replaced, deleted on every way out.
  const std::unique_ptr<DeviceSettings> old(g_DXState->m_deviceSettings);
  g_DXState->m_deviceSettings = next;
  HWND window = g_DXState->m_hWnd;

  HWND handedTo = StyleWindowForMode(old.get(), *next);
  // The old device goes; the new settings stay.
  if (old) CleanupEnvironment(false);

  const HRESULT created = CreateEnvironment();
  if (FAILED(created)) {
    DropFailedDevice();
    ShowErrorMessage(created);
    return created;
  }
  g_AdapterMonitor = AdapterMonitor(*next);

  const bool windowed = IsWindowed(next);
  if (old && !IsWindowed(old.get()) && windowed) {
    SetWindowPlacement(window, &g_DXState->m_windowedPlacement);
    SetWindowPos(window, g_WindowedTopmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW);
  }

  if (windowed && !keepSize) {
    const SIZE client = PresentClientSize(window);
    const bool sizeDiffers =
        static_cast<UINT>(client.cx) != width || static_cast<UINT>(client.cy) != height;
    if (ShouldResize(window, clampToMonitor, sizeDiffers)) {
      ResizeWindow(window, width, height, clampToMonitor);
    }
    if (!ClientSizeIs(window, width, height)) {
      // The window could not take that size: the device takes the window's instead.
      // The nested application replaces (and deletes) `next`.
      DeviceSettings clientSized = GetDeviceSettings();
      clientSized.presentParams.BackBufferWidth = 0;
      clientSized.presentParams.BackBufferHeight = 0;
      const HRESULT again = ApplyDeviceSettings(clientSized, clampToMonitor);
      if (FAILED(again)) {
        DropFailedDevice();
        return again;
      }
    }
  }

  if (!IsWindowVisible(window)) ShowWindow(window, SW_SHOW);
  // Hiding the active window for full screen handed the activation to another window,
  // and it came back while the window was hidden: the window now shown takes the focus
  // afresh once the other window's thread has handled both (RefocusFullScreenWindow).
  if (!windowed) ScheduleRefocus(window, handedTo);
  g_setThreadExecutionState(IsWindowedMode() ? ES_CONTINUOUS : ES_CONTINUOUS | ES_DISPLAY_REQUIRED);
  return S_OK;
}

HRESULT CreateEnvironment() {
  IDirect3D9* direct3D = GetDirect3D();
  DeviceSettings* settings = g_DXState->m_deviceSettings;
  if (!direct3D || !settings) return DX_E_DEVICE_CREATE;
  IDirect3DDevice9* device = nullptr;
  const HRESULT created =
      direct3D->CreateDevice(settings->adapterOrdinal, D3DDEVTYPE_HAL, g_DXState->m_hWnd,
                             settings->behaviorFlags, &settings->presentParams, &device);
  if (created == D3DERR_DEVICELOST) {
    // No device now; the frame step applies the settings again later.
    g_DXState->m_deviceLost = 1;
    return S_OK;
  }
  if (FAILED(created) || !device) return DX_E_DEVICE_CREATE;
  g_DXState->m_device = device;

  UpdateBackBufferDesc();
  SetupCursor();

  // A callback may end the program (Shutdown), taking the device with it.
  const HRESULT onCreate = CallOnCreateDevice();
  if (!g_DXState->m_device) return E_FAIL;
  if (FAILED(onCreate)) return CallbackFailure(onCreate, DX_E_CREATE_CALLBACK);
  g_DXState->m_deviceCreated = 1;

  const HRESULT onReset = CallOnResetDevice();
  if (!g_DXState->m_device) return E_FAIL;
  if (FAILED(onReset)) return CallbackFailure(onReset, DX_E_RESET_CALLBACK);
  g_DXState->m_deviceReset = 1;
  return S_OK;
}

HRESULT ResetEnvironment() {
  IDirect3DDevice9* device = g_DXState->m_device;
  DeviceSettings* settings = g_DXState->m_deviceSettings;
  if (!device || !settings) return D3DERR_INVALIDCALL;
  if (g_DXState->m_deviceReset) CallOnLostDevice();

  const HRESULT reset = device->Reset(&settings->presentParams);
  if (FAILED(reset)) return reset == D3DERR_DEVICELOST ? D3DERR_DEVICELOST : DX_E_DEVICE_RESET;

  UpdateBackBufferDesc();
  SetupCursor();
  const HRESULT onReset = CallOnResetDevice();
  if (FAILED(onReset)) {
    CallOnLostDevice();
    return CallbackFailure(onReset, DX_E_RESET_CALLBACK);
  }
  g_DXState->m_deviceReset = 1;
  return S_OK;
}

void CleanupEnvironment(bool releaseSettings) {
  IDirect3DDevice9* device = g_DXState->m_device;
  if (!device) return;
  if (g_DXState->m_deviceReset) CallOnLostDevice();
  if (g_DXState->m_deviceCreated) CallOnDestroyDevice();

  if (device->Release() != 0) ShowErrorMessage(DX_E_DEVICE_LEAK);
  g_DXState->m_device = nullptr;
  if (releaseSettings) {
    delete g_DXState->m_deviceSettings;
    g_DXState->m_deviceSettings = nullptr;
  }
  g_DXState->m_backBufferDesc = {};
}

void UpdateBackBufferDesc() {
  g_DXState->m_backBufferDesc = {};
  IDirect3DSurface9* backBuffer = nullptr;
  if (SUCCEEDED(g_DXState->m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer))) {
    backBuffer->GetDesc(&g_DXState->m_backBufferDesc);
    backBuffer->Release();
  }
}

HMONITOR AdapterMonitor(const DeviceSettings& settings) {
  IDirect3D9* direct3D = GetDirect3D();
  return direct3D ? direct3D->GetAdapterMonitor(settings.adapterOrdinal) : nullptr;
}

void TakeFocusAfresh(HWND window) {
  if (GetForegroundWindow() != window || GetFocus() != window) return;
  SetFocus(nullptr);
  SetFocus(window);
}

void RefocusFullScreenWindow(HWND window) {
  if (IsWindowedMode()) return;
  const DWORD wait = RefocusWaitMs(static_cast<DWORD>(GetMessageTime()), GetTickCount());
  if (wait) Sleep(wait);
  TakeFocusAfresh(window);
}

void Shutdown() {
  // The window procedure destroys the window and posts the quit message.
  if (g_DXState->m_hWnd) SendMessageW(g_DXState->m_hWnd, WM_CLOSE, 0, 0);
  CleanupEnvironment(true);
  ReleaseAndClear(g_DXState->m_direct3D);
}
