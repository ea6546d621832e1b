// DXEnumeration: the catalogue of what the display adapters offer, asked of Direct3D 9
// once per process: per adapter with a usable HAL device its display modes of at least
// 640 x 480, the device's caps, and every accepted combination of adapter format,
// back-buffer format and windowed or full-screen operation with the depth-stencil
// formats, multisample types, presentation intervals and conflicts that go with it.
// UI thread only. GetEnumeration owns the one instance: built on first use, destroyed
// at process exit. The settings matching and the monitor tracking read it.
#pragma once

#include <d3d9.h>

#include <memory>
#include <vector>

#include "FormatBits.h"

struct DXAdapterRecord;
struct DXDeviceRecord;

// A depth-stencil format and a multisample type that the hardware cannot combine.
struct MultiSampleConflict {
  D3DFORMAT depthStencilFormat;
  D3DMULTISAMPLE_TYPE multiSampleType;
};

// One accepted combination of adapter format, back-buffer format and windowed mode.
// Owned by its device record.
struct DXDeviceCombo {
  UINT adapterOrdinal = 0;
  D3DFORMAT adapterFormat = D3DFMT_UNKNOWN;
  D3DFORMAT backBufferFormat = D3DFMT_UNKNOWN;
  UINT windowed = 0;                                  // 0 or 1
  std::vector<D3DFORMAT> depthStencilFormats;         // may be empty
  std::vector<D3DMULTISAMPLE_TYPE> multiSampleTypes;  // never empty
  std::vector<DWORD> multiSampleQualityCounts;        // per type: quality levels, at most 65536
  std::vector<DWORD> presentIntervals;
  std::vector<MultiSampleConflict> conflicts;
  DXAdapterRecord* adapter = nullptr;  // not owned
  DXDeviceRecord* device = nullptr;    // not owned
};

// The HAL device of one adapter. Owned by its adapter record.
struct DXDeviceRecord {
  UINT adapterOrdinal = 0;
  D3DCAPS9 caps = {};
  std::vector<std::unique_ptr<DXDeviceCombo>> combos;  // in the order built
};

// One adapter with a usable HAL device. Owned by the enumeration.
struct DXAdapterRecord {
  UINT ordinal = 0;
  D3DADAPTER_IDENTIFIER9 identifier = {};
  char displayName[256] = {};  // the description, with " (#n)" when descriptions repeat
  std::vector<D3DDISPLAYMODE> displayModes;              // accepted modes of every format, as found
  std::vector<std::unique_ptr<DXDeviceRecord>> devices;  // exactly the HAL device
};

class DXEnumeration {
 public:
  DXEnumeration();

  // Builds the catalogue afresh from the Direct3D object of GetDirect3D: S_OK,
  // DX_E_DIRECT3D_INIT without a Direct3D object (the run may be tried again), or
  // E_OUTOFMEMORY when an adapter record cannot be allocated (the adapters listed
  // before it stay).
  HRESULT EnumerateAdapters();
  void ClearAdapters();
  // The first adapter record with that ordinal, or null.
  DXAdapterRecord* FindAdapter(UINT ordinal) const;

  bool IsEnumerated() const { return m_enumerated; }
  const std::vector<std::unique_ptr<DXAdapterRecord>>& Adapters() const { return m_adapters; }

  // The steps of a run.
  HRESULT EnumerateHalDevice(DXAdapterRecord* adapter, const std::vector<D3DFORMAT>& formats);
  HRESULT BuildDeviceCombos(DXAdapterRecord* adapter, DXDeviceRecord* device,
                            const std::vector<D3DFORMAT>& formats);
  void FillDepthStencilFormats(DXDeviceCombo* combo);
  void FillMultiSampleTypes(DXDeviceCombo* combo);
  void FillMultiSampleConflicts(DXDeviceCombo* combo);
  void FillPresentIntervals(DXDeviceRecord* device, DXDeviceCombo* combo);

  DXEnumeration(const DXEnumeration&) = delete;
  DXEnumeration& operator=(const DXEnumeration&) = delete;

 private:
  bool AcceptsMode(const D3DDISPLAYMODE& mode) const;
  void NameAdapters();

  bool m_enumerated = false;         // a run has obtained the Direct3D object
  IDirect3D9* m_direct3D = nullptr;  // borrowed from DXState, used during a run only
  bool m_requirePostPixelShaderBlending = true;
  std::vector<D3DFORMAT> m_depthStencilCandidates;
  std::vector<D3DMULTISAMPLE_TYPE> m_multiSampleCandidates;
  std::vector<DWORD> m_presentIntervalCandidates;
  UINT m_minWidth = 640;
  UINT m_maxWidth = 0xFFFFFFFF;
  UINT m_minHeight = 480;
  UINT m_maxHeight = 0xFFFFFFFF;
  UINT m_minRefreshRate = 0;
  UINT m_maxRefreshRate = 0xFFFFFFFF;
  UINT m_multiSampleQualityMax = 0xFFFF;
  std::vector<std::unique_ptr<DXAdapterRecord>> m_adapters;  // ascending ordinal
};

// The catalogue, or null only when it could not be allocated. The first call creates
// it and registers DestroyEnumeration for process exit; every call that finds it not
// yet enumerated runs EnumerateAdapters first, so the run is retried for as long as
// Direct3D 9 is unavailable.
DXEnumeration* GetEnumeration();

// Destroys the catalogue; the next GetEnumeration creates and builds a new one. Runs
// at process exit; tests call it to start over with another adapter list.
void DestroyEnumeration();
