// The counting pass-through IDirect3D9.
#include "CountingDirect3D9.h"

// Stands between a caller and a real IDirect3D9. Each Direct3D method adds one to its own entry in
// calls, then hands its arguments on unchanged and returns the wrapped object's answer as it is.
// Counting comes first, so a call that fails is counted like any other. The IUnknown methods are
// handled here and neither counted nor passed on. The constructor takes its own reference to the
// wrapped object, which must not be null; the caller keeps its own.
CountingDirect3D9::CountingDirect3D9(IDirect3D9* wrapped) : m_wrapped(wrapped) {
  m_wrapped->AddRef();
}

// Gives back the constructor's reference whatever m_refs says, so no one may still be using the
// wrapper by then.
CountingDirect3D9::~CountingDirect3D9() { m_wrapped->Release(); }

// Answered here because the wrapped object would hand out its own pointer, and calls through that
// would go uncounted. Other interfaces, such as IDirect3D9Ex, are refused.
HRESULT CountingDirect3D9::QueryInterface(REFIID iid, void** object) {
  if (iid == __uuidof(IUnknown) || iid == __uuidof(IDirect3D9)) {
    *object = static_cast<IDirect3D9*>(this);
    // By COM's rule a pointer handed out carries a reference, which the receiver releases.
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  // The caller's pointer is null on this path, so it can't be mistaken for an interface.
  return E_NOINTERFACE;
}

HRESULT CountingDirect3D9::RegisterSoftwareDevice(void* initializeFunction) {
  calls.Add(D3D9Method::RegisterSoftwareDevice);
  return m_wrapped->RegisterSoftwareDevice(initializeFunction);
}

UINT CountingDirect3D9::GetAdapterCount() {
  calls.Add(D3D9Method::GetAdapterCount);
  return m_wrapped->GetAdapterCount();
}

HRESULT CountingDirect3D9::GetAdapterIdentifier(UINT adapter, DWORD flags,
                                                D3DADAPTER_IDENTIFIER9* identifier) {
  calls.Add(D3D9Method::GetAdapterIdentifier);
  return m_wrapped->GetAdapterIdentifier(adapter, flags, identifier);
}

UINT CountingDirect3D9::GetAdapterModeCount(UINT adapter, D3DFORMAT format) {
  calls.Add(D3D9Method::GetAdapterModeCount);
  return m_wrapped->GetAdapterModeCount(adapter, format);
}

// Listing the modes of one format costs one call for the count and one for each index: 30 modes
// come to 31 counted calls.
HRESULT CountingDirect3D9::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT index,
                                            D3DDISPLAYMODE* mode) {
  calls.Add(D3D9Method::EnumAdapterModes);
  return m_wrapped->EnumAdapterModes(adapter, format, index, mode);
}

HRESULT CountingDirect3D9::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) {
  // Each method names its own enumerator. One copied from a neighbour would still compile and
  // forward correctly, but put the count under the wrong query.
  calls.Add(D3D9Method::GetAdapterDisplayMode);
  return m_wrapped->GetAdapterDisplayMode(adapter, mode);
}

HRESULT CountingDirect3D9::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                           D3DFORMAT backBufferFormat, BOOL windowed) {
  calls.Add(D3D9Method::CheckDeviceType);
  return m_wrapped->CheckDeviceType(adapter, type, adapterFormat, backBufferFormat, windowed);
}

HRESULT CountingDirect3D9::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                             DWORD usage, D3DRESOURCETYPE resourceType,
                                             D3DFORMAT format) {
  calls.Add(D3D9Method::CheckDeviceFormat);
  return m_wrapped->CheckDeviceFormat(adapter, type, adapterFormat, usage, resourceType, format);
}

// qualityLevels is passed on untouched; Direct3D allows null here when the caller doesn't need the
// number.
HRESULT CountingDirect3D9::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type,
                                                      D3DFORMAT surfaceFormat, BOOL windowed,
                                                      D3DMULTISAMPLE_TYPE multiSampleType,
                                                      DWORD* qualityLevels) {
  calls.Add(D3D9Method::CheckDeviceMultiSampleType);
  return m_wrapped->CheckDeviceMultiSampleType(adapter, type, surfaceFormat, windowed,
                                               multiSampleType, qualityLevels);
}

HRESULT CountingDirect3D9::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type,
                                                  D3DFORMAT adapterFormat,
                                                  D3DFORMAT renderTargetFormat,
                                                  D3DFORMAT depthStencilFormat) {
  calls.Add(D3D9Method::CheckDepthStencilMatch);
  return m_wrapped->CheckDepthStencilMatch(adapter, type, adapterFormat, renderTargetFormat,
                                           depthStencilFormat);
}

HRESULT CountingDirect3D9::CheckDeviceFormatConversion(UINT adapter, D3DDEVTYPE type,
                                                       D3DFORMAT sourceFormat,
                                                       D3DFORMAT targetFormat) {
  calls.Add(D3D9Method::CheckDeviceFormatConversion);
  return m_wrapped->CheckDeviceFormatConversion(adapter, type, sourceFormat, targetFormat);
}

// The caps are the wrapped object's own, so code under test sees the same device abilities as
// without the wrapper.
HRESULT CountingDirect3D9::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) {
  calls.Add(D3D9Method::GetDeviceCaps);
  return m_wrapped->GetDeviceCaps(adapter, type, caps);
}

HMONITOR CountingDirect3D9::GetAdapterMonitor(UINT adapter) {
  calls.Add(D3D9Method::GetAdapterMonitor);
  return m_wrapped->GetAdapterMonitor(adapter);
}

// The device belongs to the wrapped object: its GetDirect3D gives that object, not this wrapper,
// so queries made that way are not counted. Direct3D may fill in presentParams, and the caller
// sees those changes because the same pointer is passed on.
HRESULT CountingDirect3D9::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow,
                                        DWORD behaviorFlags, D3DPRESENT_PARAMETERS* presentParams,
                                        IDirect3DDevice9** device) {
  calls.Add(D3D9Method::CreateDevice);
  return m_wrapped->CreateDevice(adapter, type, focusWindow, behaviorFlags, presentParams, device);
}
