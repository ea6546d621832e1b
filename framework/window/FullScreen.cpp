// Full-screen switching and the size and monitor checks.
#include "FullScreen.h"

#include "DeviceLifecycle.h"
#include "DeviceMatching.h"
#include "RuntimeFunctions.h"

namespace {

// Windowed mode with a device, outside a change of device.
bool WindowedDeviceSettled() {
  return !g_ApplyingSettings && g_DXState->m_device && IsWindowedMode();
}

}  // namespace

HRESULT ToggleFullScreen() {
  DeviceSettings target = GetDeviceSettings();
  const DeviceSettings backup = GetDeviceSettings();
  const bool toWindow = !IsWindowedMode();
  target.presentParams.Windowed = toWindow ? 1 : 0;

  const UINT width = toWindow ? g_WindowedWidth : g_FullScreenWidth;
  const UINT height = toWindow ? g_WindowedHeight : g_FullScreenHeight;
  const bool rememberedSize = width != 0 && height != 0;
  if (rememberedSize) {
    target.presentParams.BackBufferWidth = width;
    target.presentParams.BackBufferHeight = height;
  }
  const MatchOptions options = ToggleMatchOptions(rememberedSize);
  const HRESULT matched = FindValidDeviceSettings(&target, &target, &options);
  if (FAILED(matched)) return matched;

  const bool hadSettings = g_DXState->m_deviceSettings != nullptr;
  const HRESULT applied = ApplyDeviceSettings(target, false);
  if (SUCCEEDED(applied)) return S_OK;
  // Back to the mode that was running; its creation failure has been shown. Without
  // settings at the start (a failed re-creation before) there is no mode to go back
  // to, and an empty record would only fail once more.
  if (!hadSettings || FAILED(ApplyDeviceSettings(backup, false))) Shutdown();
  return applied;
}

void CheckWindowSize() {
  if (!WindowedDeviceSettled()) return;
  RECT client = {};
  GetClientRect(g_DXState->m_hWnd, &client);
  const DeviceSettings current = GetDeviceSettings();
  if (static_cast<UINT>(client.right) == current.presentParams.BackBufferWidth &&
      static_cast<UINT>(client.bottom) == current.presentParams.BackBufferHeight) {
    return;
  }
  DeviceSettings resized = current;
  resized.presentParams.BackBufferWidth = 0;
  resized.presentParams.BackBufferHeight = 0;
  // A failure has been shown and left no device: end the program rather than run on
  // as an empty window.
  if (FAILED(ApplyDeviceSettings(resized, false))) Shutdown();
}

void CheckWindowMonitor() {
  if (!g_DXState->m_autoChangeAdapter || !WindowedDeviceSettled()) return;
  const HMONITOR monitor = MonitorFromWindowDynamic(g_DXState->m_hWnd, MONITOR_DEFAULTTOPRIMARY);
  if (monitor == g_AdapterMonitor) return;
  UINT ordinal = 0;
  if (FAILED(AdapterOrdinalFromMonitor(monitor, &ordinal))) return;

  DeviceSettings moved = GetDeviceSettings();
  moved.adapterOrdinal = ordinal;
  const MatchOptions options = MonitorChangeMatchOptions();
  if (FAILED(FindValidDeviceSettings(&moved, &moved, &options))) return;
  if (FAILED(ApplyDeviceSettings(moved, false))) Shutdown();
}

HRESULT AdapterOrdinalFromMonitor(HMONITOR monitor, UINT* ordinal) {
  *ordinal = 0;
  DXEnumeration* enumeration = GetEnumeration();
  IDirect3D9* direct3D = GetDirect3D();
  if (!enumeration || !direct3D) return E_FAIL;
  for (const auto& adapter : enumeration->Adapters()) {
    if (direct3D->GetAdapterMonitor(adapter->ordinal) == monitor) {
      *ordinal = adapter->ordinal;
      return S_OK;
    }
  }
  return E_FAIL;
}
