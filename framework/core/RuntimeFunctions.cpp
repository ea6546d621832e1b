// Functions looked up at run time.
#include "RuntimeFunctions.h"

#include "FrameworkGlobals.h"
#include "PlatformSeams.h"

namespace {

template <class Fn>
Fn FindEntry(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(g_getProcAddress(module, name)));
}

template <class Fn>
Fn User32Function(User32Entry<Fn>& slot, const char* name) {
  if (!slot.lookedUp) {
    // Set before the search, so a missing function stays null in its slot and is not searched for
    // on each call.
    slot.lookedUp = true;
    if (HMODULE user32 = g_getModuleHandle(L"USER32")) slot.entry = FindEntry<Fn>(user32, name);
  }
  return slot.entry;
}

}  // namespace

bool LoadDirect3D9() {
  if (g_RuntimeLookups.direct3D9Library) return true;
  g_RuntimeLookups.direct3D9Library = LoadSystemLibrary(L"d3d9.dll");
  if (!g_RuntimeLookups.direct3D9Library) return false;
  g_RuntimeLookups.direct3DCreate9 =
      FindEntry<Direct3DCreate9Fn>(g_RuntimeLookups.direct3D9Library, "Direct3DCreate9");
  return true;
}

Direct3DCreate9Fn Direct3DCreate9Entry() { return g_RuntimeLookups.direct3DCreate9; }

BOOL GetMonitorInfoDynamic(HMONITOR monitor, MONITORINFO* info) {
  if (GetMonitorInfoFn entry = User32Function(g_RuntimeLookups.getMonitorInfo, "GetMonitorInfoW")) {
    return entry(monitor, info);
  }
  RECT work;
  // The work area is fetched last, after the handle and size checks, so info is written only once
  // every condition has passed.
  if (monitor != PSEUDO_PRIMARY_MONITOR || !info || info->cbSize < sizeof(MONITORINFO) ||
      !SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) {
    return FALSE;
  }
  SetRect(&info->rcMonitor, 0, 0, g_getSystemMetrics(SM_CXSCREEN), g_getSystemMetrics(SM_CYSCREEN));
  info->rcWork = work;
  info->dwFlags = MONITORINFOF_PRIMARY;
  return TRUE;
}

HMONITOR MonitorFromWindowDynamic(HWND window, DWORD flags) {
  if (MonitorFromWindowFn entry =
          User32Function(g_RuntimeLookups.monitorFromWindow, "MonitorFromWindow")) {
    return entry(window, flags);
  }
  return PSEUDO_PRIMARY_MONITOR;
}

void EnableXInput(bool enable) {
  if (!g_RuntimeLookups.xInputEnable) {
    if (HMODULE library = LoadSystemLibrary(L"xinput1_3.dll")) {
      g_RuntimeLookups.xInputEnable = FindEntry<XInputEnableFn>(library, "XInputEnable");
    }
  }
  if (g_RuntimeLookups.xInputEnable) g_RuntimeLookups.xInputEnable(enable);
}

void ForgetRuntimeLookups() { g_RuntimeLookups = {}; }
