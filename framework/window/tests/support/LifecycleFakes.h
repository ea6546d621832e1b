// Fakes for tests of the device lifecycle and what runs on it, under Wine: FakeSurface
// (a described, lockable surface), FakeLifecycleDevice (a FakeDevice that also
// answers Reset, TestCooperativeLevel, Present, GetBackBuffer and the device cursor,
// with steerable results), FakeDeviceMaker (FakeDirect3D9's CreateDevice hook, one new
// device per call), RecordingCallbacks (the four device callbacks in g_DeviceCallbacks,
// logging and steerable) and FakeMonitors (monitors described as data behind the
// multi-monitor functions). Test thread only; the test owns every fake, and Release
// only counts.
//
// Log entries, in one CallLog with the other recording fakes:
//   "CreateDevice(adapter, behaviorFlags, width, height, windowed)" and
//   "CreateDevice(...) -> failed" for a steered failure; "device1.Release()",
//   "device1.Reset(width, height, windowed)", "device1.ShowCursor(1)",
//   "device1.SetCursorPosition(x, y)", "device1.SetCursorProperties(x, y)",
//   "device1.TestCooperativeLevel()", "device1.Present()";
//   "OnCreateDevice(device1, width, height)", "OnResetDevice(device1, width, height)",
//   "OnLostDevice()", "OnDestroyDevice()".
#pragma once

#include <d3d9.h>
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "DXState.h"
#include "FakeDirect3D9.h"
#include "PlatformSeams.h"
#include "RecordingD3D.h"

class FakeSurface : public IDirect3DSurface9, public FakeObject {
 public:
  // Pixels for LockRect, rows `pitch` bytes apart (wider than a row, so code that
  // ignores the pitch shows).
  FakeSurface(CallLog* log, std::string name, const D3DSURFACE_DESC& description);

  D3DSURFACE_DESC desc;
  UINT pitch;
  std::vector<uint8_t> bytes;
  // The pixel at (x, y) from the top, as 0xAARRGGBB.
  uint32_t PixelAt(UINT x, UINT y) const;

  FAKE_IUNKNOWN(false)
  FAKE_NOTIMPL(GetDevice, (IDirect3DDevice9**))
  FAKE_NOTIMPL(SetPrivateData, (REFGUID, const void*, DWORD, DWORD))
  FAKE_NOTIMPL(GetPrivateData, (REFGUID, void*, DWORD*))
  FAKE_NOTIMPL(FreePrivateData, (REFGUID))
  FAKE_ZERO(DWORD, SetPriority, (DWORD))
  FAKE_ZERO(DWORD, GetPriority, ())
  FAKE_ZERO(void, PreLoad, ())
  D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_SURFACE; }
  FAKE_NOTIMPL(GetContainer, (REFIID, void**))
  HRESULT STDMETHODCALLTYPE GetDesc(D3DSURFACE_DESC* out) override;
  HRESULT STDMETHODCALLTYPE LockRect(D3DLOCKED_RECT* locked, const RECT* rect,
                                     DWORD flags) override;
  HRESULT STDMETHODCALLTYPE UnlockRect() override;
  FAKE_NOTIMPL(GetDC, (HDC*))
  FAKE_NOTIMPL(ReleaseDC, (HDC))
};

class FakeLifecycleDevice : public FakeDevice {
 public:
  FakeLifecycleDevice(CallLog* log, std::string name, const D3DPRESENT_PARAMETERS& params);

  D3DPRESENT_PARAMETERS presentParams;  // of the creation, then of the last good Reset
  HRESULT resetResult = D3D_OK;
  HRESULT cooperativeLevel = D3D_OK;
  HRESULT presentResult = D3D_OK;
  HRESULT surfaceResult = D3D_OK;                      // CreateOffscreenPlainSurface
  HRESULT cursorPropertiesResult = D3D_OK;             // SetCursorProperties
  std::vector<std::unique_ptr<FakeSurface>> surfaces;  // back buffers and cursor images
  FakeSurface* cursorImage = nullptr;                  // of the last SetCursorProperties

  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override;
  HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* params) override;
  HRESULT STDMETHODCALLTYPE Present(const RECT*, const RECT*, HWND, const RGNDATA*) override;
  HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                                          IDirect3DSurface9** out) override;
  HRESULT STDMETHODCALLTYPE CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format,
                                                        D3DPOOL pool, IDirect3DSurface9** out,
                                                        HANDLE* shared) override;
  HRESULT STDMETHODCALLTYPE SetCursorProperties(UINT x, UINT y, IDirect3DSurface9* image) override;
  void STDMETHODCALLTYPE SetCursorPosition(int x, int y, DWORD flags) override;
  WINBOOL STDMETHODCALLTYPE ShowCursor(WINBOOL show) override;
};

// Puts itself into the Direct3D object's CreateDevice hook for its lifetime. Each call
// takes the next of `results` (success once they run out): a success makes device1,
// device2, ... with the presentation parameters, where a windowed 0 x 0 back buffer
// takes the focus window's client size and is written back, as Direct3D does.
class FakeDeviceMaker {
 public:
  FakeDeviceMaker(FakeDirect3D9* direct3D, CallLog* log);
  ~FakeDeviceMaker();

  std::vector<HRESULT> results;
  std::function<void(FakeLifecycleDevice&)> configure;  // each new device, before use
  std::vector<std::unique_ptr<FakeLifecycleDevice>> devices;
  FakeLifecycleDevice* Last() const { return devices.empty() ? nullptr : devices.back().get(); }

  FakeDeviceMaker(const FakeDeviceMaker&) = delete;
  FakeDeviceMaker& operator=(const FakeDeviceMaker&) = delete;

 private:
  FakeDirect3D9* m_direct3D;
  CallLog* m_log;
};

// The four device callbacks in g_DeviceCallbacks for its lifetime (one at a time).
class RecordingCallbacks {
 public:
  explicit RecordingCallbacks(CallLog* log);
  ~RecordingCallbacks();

  HRESULT createResult = S_OK;
  HRESULT resetResult = S_OK;
  bool keepReference = false;          // OnCreateDevice takes a reference it never gives back
  std::function<void()> duringCreate;  // runs inside OnCreateDevice, before its result
  int creates = 0, resets = 0, losts = 0, destroys = 0;
  D3DSURFACE_DESC lastDesc = {};  // handed to the last OnCreateDevice or OnResetDevice

  RecordingCallbacks(const RecordingCallbacks&) = delete;
  RecordingCallbacks& operator=(const RecordingCallbacks&) = delete;

 private:
  static HRESULT OnCreate(IDirect3DDevice9* device, const D3DSURFACE_DESC* desc);
  static HRESULT OnReset(IDirect3DDevice9* device, const D3DSURFACE_DESC* desc);
  static void OnLost();
  static void OnDestroy();
  static RecordingCallbacks* s_current;

  CallLog* m_log;
  DeviceCallbacks m_saved;
};

// One monitor: its handle, whole area and work area.
struct FakeMonitor {
  HMONITOR handle;
  RECT area;
  RECT work;
};

// For its lifetime MonitorFromWindowDynamic and GetMonitorInfoDynamic see these
// monitors (the first is the primary): a window belongs to the one that holds most of
// it. The run-time lookups are forgotten before and after.
class FakeMonitors {
 public:
  explicit FakeMonitors(std::vector<FakeMonitor> monitors);
  ~FakeMonitors();

  std::vector<FakeMonitor> monitors;

  FakeMonitors(const FakeMonitors&) = delete;
  FakeMonitors& operator=(const FakeMonitors&) = delete;

 private:
  static FARPROC WINAPI Lookup(HMODULE module, LPCSTR name);
  static HMONITOR WINAPI FromWindow(HWND window, DWORD flags);
  static BOOL WINAPI Info(HMONITOR monitor, LPMONITORINFO info);
  static FakeMonitors* s_current;

  GetProcAddressFn m_next;  // what was in the seam: every other lookup
  ScopedSeam<GetProcAddressFn> m_lookup;
};
