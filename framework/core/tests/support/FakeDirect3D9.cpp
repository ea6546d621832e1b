// The data-driven IDirect3D9.
#include "FakeDirect3D9.h"

#include <cstdio>

namespace {

// The wildcard works on the rule side alone. Because kAnyFormat is D3DFMT_UNKNOWN, a rule cannot
// single out a query for D3DFMT_UNKNOWN: such a query matches only wildcard rules, and a rule for
// D3DFMT_X8R8G8B8 rejects it.
bool FormatMatches(D3DFORMAT rule, D3DFORMAT asked) { return rule == kAnyFormat || rule == asked; }
// BOOL is an int, so the asked value is reduced to 0 or 1 first; a caller passing 2 for true still
// matches a rule of 1.
bool WindowedMatches(int rule, BOOL asked) {
  return rule == kAnyWindowed || rule == (asked ? 1 : 0);
}

// Both formats must match within the same rule. With {X8R8G8B8, D16} and {R5G6B5, D24S8}, asking
// for X8R8G8B8 with D24S8 is refused. An empty list refuses everything.
bool Allows(const std::vector<FakeAdapter::FormatRule>& rules, D3DFORMAT adapterFormat,
            D3DFORMAT format) {
  for (const FakeAdapter::FormatRule& rule : rules) {
    if (FormatMatches(rule.adapterFormat, adapterFormat) && FormatMatches(rule.format, format)) {
      return true;
    }
  }
  return false;
}

}  // namespace

// Caps fields not set here stay zero from FakeAdapter's initializer, so code that reads another
// cap sees it as unsupported until the test fills it in.
FakeAdapter AcceptingAdapter(const std::string& description) {
  FakeAdapter adapter;
  adapter.description = description;
  adapter.desktop = Mode(1280, 1024, D3DFMT_X8R8G8B8);
  adapter.caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
  adapter.caps.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
  adapter.caps.VertexShaderVersion = D3DVS_VERSION(3, 0);
  adapter.caps.PixelShaderVersion = D3DPS_VERSION(3, 0);
  adapter.deviceTypes = {{kAnyFormat, kAnyFormat, kAnyWindowed}};
  adapter.blending = {{kAnyFormat, kAnyFormat}};
  adapter.depthFormats = {{kAnyFormat, kAnyFormat}};
  adapter.depthMatches = {{kAnyFormat, kAnyFormat, kAnyFormat}};
  // MultiSampleRule has no wildcard for the type, so each type needs its own rule. The loop runs
  // from 0 to 16 inclusive and adds 17 rules.
  for (int type = D3DMULTISAMPLE_NONE; type <= D3DMULTISAMPLE_16_SAMPLES; ++type) {
    adapter.multiSamples.push_back(
        {kAnyFormat, kAnyWindowed, static_cast<D3DMULTISAMPLE_TYPE>(type), 1});
  }
  return adapter;
}

FakeDirect3D9::FakeDirect3D9(std::vector<FakeAdapter> adapterList)
    : adapters(std::move(adapterList)) {}

// The pointer leads into the public vector, so it dies when a test resizes the list. The methods
// therefore look the adapter up again on each call and keep nothing.
const FakeAdapter* FakeDirect3D9::Find(UINT adapter) const {
  return adapter < adapters.size() ? &adapters[adapter] : nullptr;
}

// The index counts modes of the asked format only. With X8R8G8B8, R5G6B5, X8R8G8B8 in the list,
// index 1 for X8R8G8B8 skips the middle entry and returns the third.
const D3DDISPLAYMODE* FakeDirect3D9::FindMode(const FakeAdapter& adapter, D3DFORMAT format,
                                              UINT index) const {
  for (const D3DDISPLAYMODE& mode : adapter.modes) {
    if (mode.Format != format) continue;
    if (index == 0) return &mode;
    --index;
  }
  return nullptr;
}

HRESULT FakeDirect3D9::QueryInterface(REFIID iid, void** object) {
  if (iid == __uuidof(IUnknown) || iid == __uuidof(IDirect3D9)) {
    *object = static_cast<IDirect3D9*>(this);
    // COM hands out an interface with a reference of its own, so the caller owes one Release,
    // which RefCount makes visible.
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG FakeDirect3D9::AddRef() { return static_cast<ULONG>(++m_refs); }
ULONG FakeDirect3D9::Release() { return static_cast<ULONG>(--m_refs); }

HRESULT FakeDirect3D9::RegisterSoftwareDevice(void*) {
  // Each IDirect3D9 method counts before it looks at its arguments, so the totals include calls
  // that fail.
  calls.Add(D3D9Method::RegisterSoftwareDevice);
  return D3DERR_NOTAVAILABLE;
}

UINT FakeDirect3D9::GetAdapterCount() {
  calls.Add(D3D9Method::GetAdapterCount);
  return static_cast<UINT>(adapters.size());
}

HRESULT FakeDirect3D9::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* id) {
  calls.Add(D3D9Method::GetAdapterIdentifier);
  const FakeAdapter* fake = Find(adapter);
  if (!fake || !id) return D3DERR_INVALIDCALL;
  *id = D3DADAPTER_IDENTIFIER9{};
  // The structure was cleared just before, so the IDs and version stay zero; snprintf cuts a long
  // description to the field and still terminates it.
  snprintf(id->Driver, sizeof id->Driver, "fake.dll");
  snprintf(id->Description, sizeof id->Description, "%s", fake->description.c_str());
  // Device names count from 1 while ordinals count from 0: adapter 0 becomes \\.\DISPLAY1.
  snprintf(id->DeviceName, sizeof id->DeviceName, "\\\\.\\DISPLAY%u", adapter + 1);
  return D3D_OK;
}

UINT FakeDirect3D9::GetAdapterModeCount(UINT adapter, D3DFORMAT format) {
  calls.Add(D3D9Method::GetAdapterModeCount);
  const FakeAdapter* fake = Find(adapter);
  if (!fake) return 0;
  UINT count = 0;
  // This is the same exact format test as in FindMode, so indices 0 to count - 1 are those
  // EnumAdapterModes accepts. kAnyFormat is no wildcard here.
  for (const D3DDISPLAYMODE& mode : fake->modes) count += mode.Format == format ? 1 : 0;
  return count;
}

HRESULT FakeDirect3D9::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT index,
                                        D3DDISPLAYMODE* mode) {
  calls.Add(D3D9Method::EnumAdapterModes);
  const FakeAdapter* fake = Find(adapter);
  const D3DDISPLAYMODE* found = fake ? FindMode(*fake, format, index) : nullptr;
  // Running past the last mode gives the same error as an unknown ordinal.
  if (!found || !mode) return D3DERR_INVALIDCALL;
  *mode = *found;
  return D3D_OK;
}

HRESULT FakeDirect3D9::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) {
  calls.Add(D3D9Method::GetAdapterDisplayMode);
  const FakeAdapter* fake = Find(adapter);
  if (!fake || !mode) return D3DERR_INVALIDCALL;
  // The prepared failure comes after the argument checks, so a bad ordinal still answers
  // D3DERR_INVALIDCALL.
  if (FAILED(fake->desktopResult)) return fake->desktopResult;
  *mode = fake->desktop;
  return D3D_OK;
}

HRESULT FakeDirect3D9::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                       D3DFORMAT backBufferFormat, BOOL windowed) {
  calls.Add(D3D9Method::CheckDeviceType);
  const FakeAdapter* fake = Find(adapter);
  if (!fake) return D3DERR_INVALIDCALL;
  // The ordinal is checked before the device type: a reference device on an unknown ordinal gives
  // D3DERR_INVALIDCALL, on a known one D3DERR_NOTAVAILABLE.
  if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
  for (const FakeAdapter::DeviceTypeRule& rule : fake->deviceTypes) {
    if (FormatMatches(rule.adapterFormat, adapterFormat) &&
        FormatMatches(rule.backBufferFormat, backBufferFormat) &&
        WindowedMatches(rule.windowed, windowed)) {
      return D3D_OK;
    }
  }
  return D3DERR_NOTAVAILABLE;
}

HRESULT FakeDirect3D9::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                         DWORD usage, D3DRESOURCETYPE resourceType,
                                         D3DFORMAT format) {
  calls.Add(D3D9Method::CheckDeviceFormat);
  const FakeAdapter* fake = Find(adapter);
  if (!fake) return D3DERR_INVALIDCALL;
  if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
  // Usage is compared as a whole value, not bit by bit, so a query that combines this flag with
  // another one is refused.
  if (usage == D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING && resourceType == D3DRTYPE_TEXTURE) {
    return Allows(fake->blending, adapterFormat, format) ? D3D_OK : D3DERR_NOTAVAILABLE;
  }
  if (usage == D3DUSAGE_DEPTHSTENCIL && resourceType == D3DRTYPE_SURFACE) {
    return Allows(fake->depthFormats, adapterFormat, format) ? D3D_OK : D3DERR_NOTAVAILABLE;
  }
  return D3DERR_NOTAVAILABLE;
}

HRESULT FakeDirect3D9::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type,
                                                  D3DFORMAT surfaceFormat, BOOL windowed,
                                                  D3DMULTISAMPLE_TYPE multiSampleType,
                                                  DWORD* qualityLevels) {
  calls.Add(D3D9Method::CheckDeviceMultiSampleType);
  const FakeAdapter* fake = Find(adapter);
  if (!fake) return D3DERR_INVALIDCALL;
  if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
  // Order matters here, unlike in the other rule lists: a specific rule with 3 quality levels must
  // stand before a wildcard rule of the same type with 1, or it is never reached.
  for (const FakeAdapter::MultiSampleRule& rule : fake->multiSamples) {
    if (FormatMatches(rule.surfaceFormat, surfaceFormat) &&
        WindowedMatches(rule.windowed, windowed) && rule.type == multiSampleType) {
      // Callers may pass null when they only want a yes or no. On refusal the value is left
      // untouched.
      if (qualityLevels) *qualityLevels = rule.qualityLevels;
      return D3D_OK;
    }
  }
  return D3DERR_NOTAVAILABLE;
}

HRESULT FakeDirect3D9::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type,
                                              D3DFORMAT adapterFormat, D3DFORMAT renderTargetFormat,
                                              D3DFORMAT depthStencilFormat) {
  calls.Add(D3D9Method::CheckDepthStencilMatch);
  const FakeAdapter* fake = Find(adapter);
  if (!fake) return D3DERR_INVALIDCALL;
  if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
  for (const FakeAdapter::DepthMatchRule& rule : fake->depthMatches) {
    if (FormatMatches(rule.adapterFormat, adapterFormat) &&
        FormatMatches(rule.renderTargetFormat, renderTargetFormat) &&
        FormatMatches(rule.depthStencilFormat, depthStencilFormat)) {
      return D3D_OK;
    }
  }
  return D3DERR_NOTAVAILABLE;
}

HRESULT FakeDirect3D9::CheckDeviceFormatConversion(UINT adapter, D3DDEVTYPE, D3DFORMAT, D3DFORMAT) {
  calls.Add(D3D9Method::CheckDeviceFormatConversion);
  // No rule list exists for conversions, so a known adapter refuses them all, even one from
  // AcceptingAdapter.
  return Find(adapter) ? D3DERR_NOTAVAILABLE : D3DERR_INVALIDCALL;
}

HRESULT FakeDirect3D9::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) {
  calls.Add(D3D9Method::GetDeviceCaps);
  const FakeAdapter* fake = Find(adapter);
  if (!fake || !caps) return D3DERR_INVALIDCALL;
  if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
  if (FAILED(fake->capsResult)) return fake->capsResult;
  *caps = fake->caps;
  // These fields are written after the copy and so override whatever the test put into caps. The
  // ordinal alone can be changed, through capsOrdinal.
  caps->DeviceType = type;
  caps->AdapterOrdinal = fake->capsOrdinal.value_or(adapter);
  caps->MasterAdapterOrdinal = adapter;
  // Each adapter is reported as the master of its own group of one.
  caps->NumberOfAdaptersInGroup = 1;
  return D3D_OK;
}

HMONITOR FakeDirect3D9::GetAdapterMonitor(UINT adapter) {
  calls.Add(D3D9Method::GetAdapterMonitor);
  const FakeAdapter* fake = Find(adapter);
  return fake ? fake->monitor : nullptr;
}

HRESULT FakeDirect3D9::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow,
                                    DWORD behaviorFlags, D3DPRESENT_PARAMETERS* presentParams,
                                    IDirect3DDevice9** device) {
  calls.Add(D3D9Method::CreateDevice);
  // The hook gets the arguments unchecked, including an unknown ordinal or a null device pointer,
  // and its result is returned as it is.
  if (createDevice) {
    return createDevice(adapter, type, focusWindow, behaviorFlags, presentParams, device);
  }
  if (device) *device = nullptr;
  return D3DERR_NOTAVAILABLE;
}
