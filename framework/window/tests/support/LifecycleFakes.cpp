// The lifecycle fakes: surfaces, devices, their maker, the callbacks and monitors.
#include "LifecycleFakes.h"

#include <cstring>

#include "PlatformSeams.h"
#include "RuntimeFunctions.h"

// FakeSurface

FakeSurface::FakeSurface(CallLog* log, std::string name, const D3DSURFACE_DESC& description)
    : FakeObject(log, std::move(name), static_cast<IDirect3DSurface9*>(this)),
      desc(description),
      pitch(description.Width * 4 + 16),
      bytes(static_cast<size_t>(pitch) * description.Height, 0xCD) {}

// Byte offset is y * pitch + x * 4. A surface 10 pixels wide has a pitch of 56, so pixel (2, 1)
// starts at byte 64. Coordinates are not checked and must lie inside the surface.
uint32_t FakeSurface::PixelAt(UINT x, UINT y) const {
  uint32_t pixel;
  std::memcpy(&pixel, &bytes[static_cast<size_t>(y) * pitch + x * 4], 4);
  return pixel;
}

HRESULT FakeSurface::GetDesc(D3DSURFACE_DESC* out) {
  *out = desc;
  return D3D_OK;
}

HRESULT FakeSurface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD) {
  if (rect) return D3DERR_INVALIDCALL;  // the framework locks whole surfaces
  // The caller gets the surface's own storage, not a copy: what it writes is what PixelAt reads,
  // and UnlockRect has nothing to copy back. The pointer holds only while `bytes` is not resized.
  locked->Pitch = static_cast<INT>(pitch);
  locked->pBits = bytes.data();
  return D3D_OK;
}

HRESULT FakeSurface::UnlockRect() { return D3D_OK; }

// FakeLifecycleDevice

FakeLifecycleDevice::FakeLifecycleDevice(CallLog* log, std::string name,
                                         const D3DPRESENT_PARAMETERS& params)
    : FakeDevice(log, std::move(name)), presentParams(params) {}

ULONG FakeLifecycleDevice::Release() { return ReleaseFake(true); }

HRESULT FakeLifecycleDevice::TestCooperativeLevel() {
  m_log->Add(Call(m_name, "TestCooperativeLevel"));
  return cooperativeLevel;
}

HRESULT FakeLifecycleDevice::Reset(D3DPRESENT_PARAMETERS* params) {
  m_log->Add(
      Call(m_name, "Reset", {params->BackBufferWidth, params->BackBufferHeight, params->Windowed}));
  // A failed Reset is logged too but keeps the old parameters, so GetBackBuffer goes on describing
  // the last size that took effect.
  if (SUCCEEDED(resetResult)) presentParams = *params;
  return resetResult;
}

HRESULT FakeLifecycleDevice::Present(const RECT*, const RECT*, HWND, const RGNDATA*) {
  m_log->Add(Call(m_name, "Present"));
  return presentResult;
}

HRESULT FakeLifecycleDevice::GetBackBuffer(UINT, UINT index, D3DBACKBUFFER_TYPE,
                                           IDirect3DSurface9** out) {
  *out = nullptr;
  // Only back buffer 0 exists; for another index the caller is left with a null surface.
  if (index != 0) return D3DERR_INVALIDCALL;
  D3DSURFACE_DESC desc = {};
  desc.Format = presentParams.BackBufferFormat;
  desc.Type = D3DRTYPE_SURFACE;
  desc.Usage = D3DUSAGE_RENDERTARGET;
  desc.Pool = D3DPOOL_DEFAULT;
  desc.MultiSampleType = presentParams.MultiSampleType;
  desc.MultiSampleQuality = presentParams.MultiSampleQuality;
  desc.Width = presentParams.BackBufferWidth;
  desc.Height = presentParams.BackBufferHeight;
  // Each successful call makes a new surface from the current presentParams, so two calls return
  // different pointers. The device keeps them all, and since the vector holds unique_ptrs, earlier
  // pointers stay valid as it grows.
  surfaces.push_back(std::make_unique<FakeSurface>(m_log, m_name + ".backbuffer", desc));
  *out = surfaces.back().get();
  return D3D_OK;
}

HRESULT FakeLifecycleDevice::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format,
                                                         D3DPOOL pool, IDirect3DSurface9** out,
                                                         HANDLE*) {
  *out = nullptr;
  // A steered failure leaves the output null and adds nothing to `surfaces`.
  if (FAILED(surfaceResult)) return surfaceResult;
  D3DSURFACE_DESC desc = {};
  desc.Format = format;
  desc.Type = D3DRTYPE_SURFACE;
  desc.Pool = pool;
  desc.Width = width;
  desc.Height = height;
  surfaces.push_back(std::make_unique<FakeSurface>(m_log, m_name + ".surface", desc));
  *out = surfaces.back().get();
  return D3D_OK;
}

HRESULT FakeLifecycleDevice::SetCursorProperties(UINT x, UINT y, IDirect3DSurface9* image) {
  m_log->Add(Call(m_name, "SetCursorProperties", {x, y}));
  // On failure the image of the previous successful call stays in cursorImage.
  if (FAILED(cursorPropertiesResult)) return cursorPropertiesResult;
  // The downcast is unchecked, so the image must be a FakeSurface or null.
  cursorImage = static_cast<FakeSurface*>(image);
  return D3D_OK;
}

void FakeLifecycleDevice::SetCursorPosition(int x, int y, DWORD) {
  m_log->Add(Call(m_name, "SetCursorPosition", {x, y}));
}

// The result is FALSE whatever was shown before; the visibility can be read only from the log.
WINBOOL FakeLifecycleDevice::ShowCursor(WINBOOL show) {
  m_log->Add(Call(m_name, "ShowCursor", {show}));
  return FALSE;
}

// FakeDeviceMaker

FakeDeviceMaker::FakeDeviceMaker(FakeDirect3D9* direct3D, CallLog* log)
    : m_direct3D(direct3D), m_log(log) {
  // The hook captures `this`, so the maker must stay alive while it is installed; the destructor
  // removes it, which in turn needs the Direct3D object to outlive the maker.
  m_direct3D->createDevice = [this](UINT adapter, D3DDEVTYPE, HWND focus, DWORD flags,
                                    D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) {
    // The text is built before the size is filled in below, so a windowed 0 x 0 request is logged
    // with zeros, not with the client size.
    const std::string call =
        "CreateDevice(" + std::to_string(adapter) + ", " + std::to_string(flags) + ", " +
        std::to_string(params->BackBufferWidth) + ", " + std::to_string(params->BackBufferHeight) +
        ", " + std::to_string(params->Windowed) + ")";
    *device = nullptr;
    HRESULT result = D3D_OK;
    if (!results.empty()) {
      // Results are used up from the front: with {D3DERR_NOTAVAILABLE, D3D_OK} the first call
      // fails, and the second and all later ones succeed.
      result = results.front();
      results.erase(results.begin());
    }
    if (FAILED(result)) {
      m_log->Add(call + " -> failed");
      return result;
    }
    m_log->Add(call);
    // Both sizes must be zero for this. The device window is measured if there is one, otherwise
    // the focus window. The size goes into the caller's structure before the device copies it, so
    // both agree.
    if (params->Windowed && params->BackBufferWidth == 0 && params->BackBufferHeight == 0) {
      RECT client = {};
      GetClientRect(params->hDeviceWindow ? params->hDeviceWindow : focus, &client);
      params->BackBufferWidth = static_cast<UINT>(client.right);
      params->BackBufferHeight = static_cast<UINT>(client.bottom);
    }
    devices.push_back(std::make_unique<FakeLifecycleDevice>(
        m_log, "device" + std::to_string(devices.size() + 1), *params));
    // Runs before the caller receives the device, so steered results already apply to its first
    // call on it.
    if (configure) configure(*devices.back());
    *device = devices.back().get();
    return D3D_OK;
  };
}

FakeDeviceMaker::~FakeDeviceMaker() { m_direct3D->createDevice = nullptr; }

// RecordingCallbacks

namespace {

std::string CallbackEntry(const char* name, IDirect3DDevice9* device, const D3DSURFACE_DESC& desc) {
  return std::string(name) + "(" + FakeName(device) + ", " + std::to_string(desc.Width) + ", " +
         std::to_string(desc.Height) + ")";
}

}  // namespace

RecordingCallbacks* RecordingCallbacks::s_current = nullptr;

// m_saved copies the previous callbacks before the body replaces them. The callbacks are static
// and reach their object through s_current, so that is set first.
RecordingCallbacks::RecordingCallbacks(CallLog* log) : m_log(log), m_saved(g_DeviceCallbacks) {
  s_current = this;
  g_DeviceCallbacks = {&OnCreate, &OnReset, &OnLost, &OnDestroy};
}

RecordingCallbacks::~RecordingCallbacks() {
  g_DeviceCallbacks = m_saved;
  s_current = nullptr;
}

// The call is counted and logged before duringCreate runs, so that hook sees it as already made.
// createResult is read last, so the hook can still change what is returned.
HRESULT RecordingCallbacks::OnCreate(IDirect3DDevice9* device, const D3DSURFACE_DESC* desc) {
  RecordingCallbacks& self = *s_current;
  ++self.creates;
  self.lastDesc = *desc;
  self.m_log->Add(CallbackEntry("OnCreateDevice", device, *desc));
  if (self.keepReference) device->AddRef();
  if (self.duringCreate) self.duringCreate();
  return self.createResult;
}

HRESULT RecordingCallbacks::OnReset(IDirect3DDevice9* device, const D3DSURFACE_DESC* desc) {
  RecordingCallbacks& self = *s_current;
  ++self.resets;
  self.lastDesc = *desc;
  self.m_log->Add(CallbackEntry("OnResetDevice", device, *desc));
  return self.resetResult;
}

void RecordingCallbacks::OnLost() {
  ++s_current->losts;
  s_current->m_log->Add("OnLostDevice()");
}

void RecordingCallbacks::OnDestroy() {
  ++s_current->destroys;
  s_current->m_log->Add("OnDestroyDevice()");
}

// FakeMonitors

FakeMonitors* FakeMonitors::s_current = nullptr;

// m_next must be read before m_lookup installs Lookup, which the declaration order of the members
// ensures. The other way round, m_next would be Lookup itself and forwarding would never end.
FakeMonitors::FakeMonitors(std::vector<FakeMonitor> list)
    : monitors(std::move(list)), m_next(g_getProcAddress), m_lookup(g_getProcAddress, &Lookup) {
  s_current = this;
  ForgetRuntimeLookups();
}

// m_lookup puts the previous lookup back once this body has run.
FakeMonitors::~FakeMonitors() {
  ForgetRuntimeLookups();
  s_current = nullptr;
}

FARPROC WINAPI FakeMonitors::Lookup(HMODULE module, LPCSTR name) {
  if (strcmp(name, "MonitorFromWindow") == 0)
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&FromWindow));
  if (strcmp(name, "GetMonitorInfoW") == 0)
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&Info));
  return s_current->m_next(module, name);
}

// The largest overlap wins, a tie keeps the earlier monitor, and a window outside them all gets
// the first; the flags are ignored. With two monitors side by side meeting at x = 1000, a window
// 100 high from x = 900 to 1200 covers 10000 and 20000 pixels, so the second is returned. The list
// must not be empty.
HMONITOR WINAPI FakeMonitors::FromWindow(HWND window, DWORD) {
  RECT bounds = {};
  GetWindowRect(window, &bounds);
  HMONITOR best = s_current->monitors.front().handle;
  long bestArea = 0;
  for (const FakeMonitor& monitor : s_current->monitors) {
    RECT overlap;
    if (!IntersectRect(&overlap, &bounds, &monitor.area)) continue;
    const long area = (overlap.right - overlap.left) * (overlap.bottom - overlap.top);
    if (area > bestArea) {
      bestArea = area;
      best = monitor.handle;
    }
  }
  return best;
}

// The position in the list decides the primary flag. An unknown handle returns FALSE and leaves
// `info` untouched.
BOOL WINAPI FakeMonitors::Info(HMONITOR handle, LPMONITORINFO info) {
  for (size_t i = 0; i < s_current->monitors.size(); ++i) {
    const FakeMonitor& monitor = s_current->monitors[i];
    if (monitor.handle != handle) continue;
    info->rcMonitor = monitor.area;
    info->rcWork = monitor.work;
    info->dwFlags = i == 0 ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
  }
  return FALSE;
}
