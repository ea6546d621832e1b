// FakeDirect3D9: an IDirect3D9 whose adapters are described as data, so that the
// enumeration, the settings matching and the device lifecycle can be run against any
// adapter table without a device; also the adapter list of the matching tool. Test
// (UI) thread only. The test owns the object: Release counts down but never deletes,
// so a test can check that the code under test released what it took.
//
// Describing adapters: one FakeAdapter per ordinal, in FakeDirect3D9::adapters (public;
// change it between calls, e.g. the desktop mode). AcceptingAdapter gives an adapter
// on which every check succeeds; narrow it by replacing rule lists:
//
//   FakeAdapter adapter = AcceptingAdapter("Card A");
//   adapter.modes = {Mode(1024, 768, D3DFMT_X8R8G8B8), Mode(640, 480, D3DFMT_R5G6B5)};
//   adapter.depthFormats = {{kAnyFormat, D3DFMT_D16}, {kAnyFormat, D3DFMT_D24S8}};
//   adapter.multiSamples = {{kAnyFormat, kAnyWindowed, D3DMULTISAMPLE_NONE, 1}};
//   FakeDirect3D9 direct3D({adapter});
//
// A check succeeds when one rule of its list matches the call (kAnyFormat and
// kAnyWindowed match every value); it fails with D3DERR_NOTAVAILABLE otherwise. An
// ordinal without adapter fails with D3DERR_INVALIDCALL (counts 0, monitor null).
#pragma once

#include <d3d9.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Direct3D9Calls.h"

constexpr D3DFORMAT kAnyFormat = D3DFMT_UNKNOWN;
constexpr int kAnyWindowed = -1;

struct FakeAdapter {
  // CheckDeviceType (HAL only).
  struct DeviceTypeRule {
    D3DFORMAT adapterFormat;
    D3DFORMAT backBufferFormat;
    int windowed;  // 0, 1 or kAnyWindowed
  };
  // CheckDeviceFormat: blending rules answer D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING
  // on D3DRTYPE_TEXTURE, depth rules D3DUSAGE_DEPTHSTENCIL on D3DRTYPE_SURFACE; every
  // other usage fails.
  struct FormatRule {
    D3DFORMAT adapterFormat;
    D3DFORMAT format;
  };
  // CheckDepthStencilMatch.
  struct DepthMatchRule {
    D3DFORMAT adapterFormat;
    D3DFORMAT renderTargetFormat;
    D3DFORMAT depthStencilFormat;
  };
  // CheckDeviceMultiSampleType: the first matching rule gives the quality levels.
  struct MultiSampleRule {
    D3DFORMAT surfaceFormat;  // a back-buffer or a depth-stencil format
    int windowed;
    D3DMULTISAMPLE_TYPE type;
    DWORD qualityLevels;
  };

  std::string description;            // GetAdapterIdentifier's Description
  std::vector<D3DDISPLAYMODE> modes;  // all formats, in order; listed per format
  D3DDISPLAYMODE desktop = {};        // GetAdapterDisplayMode
  HRESULT desktopResult = D3D_OK;     // a failure: GetAdapterDisplayMode writes nothing
  D3DCAPS9 caps = {};                 // AdapterOrdinal and DeviceType are filled in
  std::optional<UINT> capsOrdinal;    // the caps' AdapterOrdinal; none: the adapter's own
  HRESULT capsResult = D3D_OK;        // a failure: GetDeviceCaps writes nothing
  HMONITOR monitor = nullptr;         // GetAdapterMonitor
  std::vector<DeviceTypeRule> deviceTypes;
  std::vector<FormatRule> blending;
  std::vector<FormatRule> depthFormats;
  std::vector<DepthMatchRule> depthMatches;
  std::vector<MultiSampleRule> multiSamples;
};

// Every check succeeds (multisample: every type with one quality level); hardware
// transform and lighting, intervals IMMEDIATE and ONE, vertex shaders 3.0; desktop
// 1280 x 1024 at 60 Hz in X8R8G8B8; no display modes.
FakeAdapter AcceptingAdapter(const std::string& description);

inline D3DDISPLAYMODE Mode(UINT width, UINT height, D3DFORMAT format, UINT refreshRate = 60) {
  return {width, height, refreshRate, format};
}

class FakeDirect3D9 final : public IDirect3D9 {
 public:
  using CreateDeviceFn =
      std::function<HRESULT(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                            D3DPRESENT_PARAMETERS* presentParams, IDirect3DDevice9** device)>;

  explicit FakeDirect3D9(std::vector<FakeAdapter> adapterList = {});

  std::vector<FakeAdapter> adapters;
  // CreateDevice's answer; without one it fails with D3DERR_NOTAVAILABLE. The hook
  // writes *device itself (a fake device, a real one, or null with an error).
  CreateDeviceFn createDevice;
  Direct3D9Calls calls;  // every IDirect3D9 call made

  LONG RefCount() const { return m_refs; }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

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

  FakeDirect3D9(const FakeDirect3D9&) = delete;
  FakeDirect3D9& operator=(const FakeDirect3D9&) = delete;

 private:
  const FakeAdapter* Find(UINT adapter) const;
  // The index-th mode of that format, or null.
  const D3DDISPLAYMODE* FindMode(const FakeAdapter& adapter, D3DFORMAT format, UINT index) const;

  LONG m_refs = 1;
};
