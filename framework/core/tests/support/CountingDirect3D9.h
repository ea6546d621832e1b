// CountingDirect3D9: an IDirect3D9 that passes every call on to another one (normally
// Wine's real object) and counts it, so a benchmark can tell how many platform queries
// an operation made. Test thread only. Holds one reference to the wrapped object; the
// test owns the wrapper, whose Release never deletes it.
#pragma once

#include <d3d9.h>

#include "Direct3D9Calls.h"

// Lets a test hand code an ordinary IDirect3D9 pointer and read afterwards, from calls, which
// queries it made. The test builds the wrapper around an existing object, passes it on, and
// destroys it once nothing uses it any more. Two reference counts are kept apart: the one held on
// the wrapped object lasts from constructor to destructor, while m_refs only follows what users of
// the wrapper do.
class CountingDirect3D9 final : public IDirect3D9 {
 public:
  explicit CountingDirect3D9(IDirect3D9* wrapped);
  // Not virtual, as IDirect3D9 has no virtual destructor: destroy the wrapper as a
  // CountingDirect3D9, not through an interface pointer.
  ~CountingDirect3D9();

  // Public so that tests can read it directly. Nothing in this class resets it, so the counts add
  // up over the wrapper's life.
  Direct3D9Calls calls;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  // A plain increment, not an interlocked one, which is why the wrapper must stay on one thread.
  // It returns the new count, 2 for the first call.
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++m_refs); }
  // Reaching 0 has no effect, so the wrapper can be a local variable or a member.
  ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--m_refs); }

  // IDirect3D9
  HRESULT STDMETHODCALLTYPE RegisterSoftwareDevice(void* initializeFunction) override;
  UINT STDMETHODCALLTYPE GetAdapterCount() override;
  HRESULT STDMETHODCALLTYPE GetAdapterIdentifier(UINT adapter, DWORD flags,
                                                 D3DADAPTER_IDENTIFIER9* identifier) override;
  UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT adapter, D3DFORMAT format) override;
  HRESULT STDMETHODCALLTYPE EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT index,
                                             D3DDISPLAYMODE* mode) override;
  HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
  HRESULT STDMETHODCALLTYPE CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                            D3DFORMAT backBufferFormat, BOOL windowed) override;
  HRESULT STDMETHODCALLTYPE CheckDeviceFormat(UINT adapter, D3DDEVTYPE type,
                                              D3DFORMAT adapterFormat, DWORD usage,
                                              D3DRESOURCETYPE resourceType,
                                              D3DFORMAT format) override;
  HRESULT STDMETHODCALLTYPE CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type,
                                                       D3DFORMAT surfaceFormat, BOOL windowed,
                                                       D3DMULTISAMPLE_TYPE multiSampleType,
                                                       DWORD* qualityLevels) override;
  HRESULT STDMETHODCALLTYPE CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type,
                                                   D3DFORMAT adapterFormat,
                                                   D3DFORMAT renderTargetFormat,
                                                   D3DFORMAT depthStencilFormat) override;
  HRESULT STDMETHODCALLTYPE CheckDeviceFormatConversion(UINT adapter, D3DDEVTYPE type,
                                                        D3DFORMAT sourceFormat,
                                                        D3DFORMAT targetFormat) override;
  HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override;
  HMONITOR STDMETHODCALLTYPE GetAdapterMonitor(UINT adapter) override;
  HRESULT STDMETHODCALLTYPE CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow,
                                         DWORD behaviorFlags, D3DPRESENT_PARAMETERS* presentParams,
                                         IDirect3DDevice9** device) override;

  // A copy would hold the same wrapped pointer without a reference of its own, and the two
  // destructors would release it twice.
  CountingDirect3D9(const CountingDirect3D9&) = delete;
  CountingDirect3D9& operator=(const CountingDirect3D9&) = delete;

 private:
  IDirect3D9* m_wrapped;  // one reference, released by the destructor
  // Starts at 1 for the owner, so a user that balances its AddRef and Release calls leaves it at
  // 1.
  LONG m_refs = 1;
};
