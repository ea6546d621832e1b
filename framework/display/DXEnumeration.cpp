// The catalogue of the adapters' HAL devices and one enumeration run that builds it.
#include "DXEnumeration.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "DXState.h"
#include "FrameworkErrors.h"

namespace {

// Tried as adapter formats, in this order; the desktop format follows when it is not
// among them.
const D3DFORMAT kAdapterFormats[] = {D3DFMT_X8R8G8B8, D3DFMT_X1R5G5B5, D3DFMT_R5G6B5,
                                     D3DFMT_A2R10G10B10};

// Each adapter format is paired with each of these, and their order here is the order of the
// combos within one adapter format. A8R8G8B8 and A1R5G5B5 carry alpha and are tried only as back
// buffers, not in the adapter list above.
const D3DFORMAT kBackBufferFormats[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A2R10G10B10,
                                        D3DFMT_R5G6B5,   D3DFMT_A1R5G5B5, D3DFMT_X1R5G5B5};

void AppendUnique(std::vector<D3DFORMAT>& formats, D3DFORMAT format) {
  for (D3DFORMAT listed : formats) {
    if (listed == format) return;
  }
  formats.push_back(format);
}

}  // namespace

DXEnumeration::DXEnumeration()
    : m_depthStencilCandidates{D3DFMT_D16,   D3DFMT_D15S1,   D3DFMT_D24X8,
                               D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D32},
      m_presentIntervalCandidates{D3DPRESENT_INTERVAL_IMMEDIATE, D3DPRESENT_INTERVAL_DEFAULT,
                                  D3DPRESENT_INTERVAL_ONE,       D3DPRESENT_INTERVAL_TWO,
                                  D3DPRESENT_INTERVAL_THREE,     D3DPRESENT_INTERVAL_FOUR} {
  // Covers the 17 values from 0 (none) through 16 samples, including D3DMULTISAMPLE_NONMASKABLE,
  // which has the value 1.
  for (int type = D3DMULTISAMPLE_NONE; type <= D3DMULTISAMPLE_16_SAMPLES; ++type) {
    m_multiSampleCandidates.push_back(static_cast<D3DMULTISAMPLE_TYPE>(type));
  }
}

// Rebuilds the catalogue from scratch: for each adapter it gathers display modes and formats, lets
// EnumerateHalDevice test the combinations, and keeps the adapter only if a device came out. Names
// are given last. Without a Direct3D object it returns before touching the existing records or the
// enumerated flag, so GetEnumeration can try again on its next call.
HRESULT DXEnumeration::EnumerateAdapters() {
  IDirect3D9* direct3D = GetDirect3D();
  if (!direct3D) direct3D = GetDirect3D();
  if (!direct3D) return DX_E_DIRECT3D_INIT;

  m_enumerated = true;
  m_direct3D = direct3D;
  // Frees all earlier records, so pointers obtained from FindAdapter before this run no longer
  // hold.
  ClearAdapters();

  const UINT count = direct3D->GetAdapterCount();
  for (UINT ordinal = 0; ordinal < count; ++ordinal) {
    std::unique_ptr<DXAdapterRecord> adapter(new (std::nothrow) DXAdapterRecord);
    if (!adapter) return E_OUTOFMEMORY;
    adapter->ordinal = ordinal;
    direct3D->GetAdapterIdentifier(ordinal, 0, &adapter->identifier);

    // The accepted modes; the formats that have one, in the fixed order, then the
    // desktop's. A failed read leaves a zero mode, which the size limits reject.
    std::vector<D3DFORMAT> formats;
    for (D3DFORMAT format : kAdapterFormats) {
      const UINT modeCount = direct3D->GetAdapterModeCount(ordinal, format);
      for (UINT index = 0; index < modeCount; ++index) {
        D3DDISPLAYMODE mode = {};
        direct3D->EnumAdapterModes(ordinal, format, index, &mode);
        if (!AcceptsMode(mode)) continue;
        adapter->displayModes.push_back(mode);
        AppendUnique(formats, mode.Format);
      }
    }
    D3DDISPLAYMODE desktop = {};
    if (SUCCEEDED(direct3D->GetAdapterDisplayMode(ordinal, &desktop))) {
      // The desktop format is added even when no mode in it was accepted, so windowed combinations
      // can still be tested against it.
      AppendUnique(formats, desktop.Format);
    }

    // Dropped adapters leave gaps: if adapter 0 has no usable device, ordinal 1 sits at index 0 of
    // m_adapters. Look records up by ordinal, not by index.
    if (FAILED(EnumerateHalDevice(adapter.get(), formats)) || adapter->devices.empty()) continue;
    m_adapters.push_back(std::move(adapter));
  }

  // Has to wait for the complete list, because one repeated description changes the name of every
  // adapter.
  NameAdapters();
  return S_OK;
}

void DXEnumeration::ClearAdapters() { m_adapters.clear(); }

// Returns a pointer the catalogue still owns, or null when the ordinal is unknown or its adapter
// was dropped.
DXAdapterRecord* DXEnumeration::FindAdapter(UINT ordinal) const {
  for (const auto& adapter : m_adapters) {
    if (adapter->ordinal == ordinal) return adapter.get();
  }
  return nullptr;
}

// Both ends of each range are inclusive, so a mode exactly at a limit is kept.
bool DXEnumeration::AcceptsMode(const D3DDISPLAYMODE& mode) const {
  return m_minWidth <= mode.Width && mode.Width <= m_maxWidth && m_minHeight <= mode.Height &&
         mode.Height <= m_maxHeight && m_minRefreshRate <= mode.RefreshRate &&
         mode.RefreshRate <= m_maxRefreshRate;
}

HRESULT DXEnumeration::EnumerateHalDevice(DXAdapterRecord* adapter,
                                          const std::vector<D3DFORMAT>& formats) {
  std::unique_ptr<DXDeviceRecord> device(new (std::nothrow) DXDeviceRecord);
  if (!device) return E_OUTOFMEMORY;
  device->adapterOrdinal = adapter->ordinal;

  // A device without caps or combinations leaves the adapter without a device.
  if (FAILED(m_direct3D->GetDeviceCaps(adapter->ordinal, D3DDEVTYPE_HAL, &device->caps))) {
    return S_OK;
  }
  // A failed build throws away the whole device record, including combos already found, rather
  // than keeping a partial list.
  if (FAILED(BuildDeviceCombos(adapter, device.get(), formats))) return S_OK;
  if (!device->combos.empty()) adapter->devices.push_back(std::move(device));
  return S_OK;
}

// Walks adapter format, back buffer format and then full screen before windowed, and appends a
// combo for each case that passes the checks. A refused case is skipped; only a failed allocation
// ends the walk with an error.
HRESULT DXEnumeration::BuildDeviceCombos(DXAdapterRecord* adapter, DXDeviceRecord* device,
                                         const std::vector<D3DFORMAT>& formats) {
  const UINT ordinal = adapter->ordinal;
  for (D3DFORMAT adapterFormat : formats) {
    for (D3DFORMAT backBufferFormat : kBackBufferFormats) {
      for (UINT windowed = 0; windowed <= 1; ++windowed) {
        // Full screen needs a display mode to switch to; with none accepted, only windowed combos
        // are considered.
        if (!windowed && adapter->displayModes.empty()) continue;
        if (FAILED(m_direct3D->CheckDeviceType(ordinal, D3DDEVTYPE_HAL, adapterFormat,
                                               backBufferFormat, windowed))) {
          continue;
        }
        if (m_requirePostPixelShaderBlending &&
            FAILED(m_direct3D->CheckDeviceFormat(ordinal, D3DDEVTYPE_HAL, adapterFormat,
                                                 D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING,
                                                 D3DRTYPE_TEXTURE, backBufferFormat))) {
          continue;
        }
        if (FAILED(m_direct3D->CheckDeviceFormat(
                device->caps.AdapterOrdinal, D3DDEVTYPE_HAL, adapterFormat,
                D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING, D3DRTYPE_TEXTURE, backBufferFormat))) {
          continue;
        }

        std::unique_ptr<DXDeviceCombo> combo(new (std::nothrow) DXDeviceCombo);
        if (!combo) return E_OUTOFMEMORY;
        combo->adapterOrdinal = ordinal;
        combo->adapterFormat = adapterFormat;
        combo->backBufferFormat = backBufferFormat;
        combo->windowed = windowed;
        FillDepthStencilFormats(combo.get());
        FillMultiSampleTypes(combo.get());
        // Without even one multisample type, D3DMULTISAMPLE_NONE included, there is no way to
        // create the device, so the combo is discarded.
        if (combo->multiSampleTypes.empty()) continue;
        // Runs after both lists are filled, since it tests every depth format against every
        // multisample type in them.
        FillMultiSampleConflicts(combo.get());
        FillPresentIntervals(device, combo.get());
        // Plain back pointers. They stay valid when the owning unique_ptrs are moved into their
        // vectors, because the records themselves do not move on the heap.
        combo->adapter = adapter;
        combo->device = device;
        device->combos.push_back(std::move(combo));
      }
    }
  }
  return S_OK;
}

void DXEnumeration::FillDepthStencilFormats(DXDeviceCombo* combo) {
  for (D3DFORMAT format : m_depthStencilCandidates) {
    // A depth format must be usable on this adapter format and also pair with this back buffer
    // format; the second check alone takes the render target into account.
    if (SUCCEEDED(m_direct3D->CheckDeviceFormat(combo->adapterOrdinal, D3DDEVTYPE_HAL,
                                                combo->adapterFormat, D3DUSAGE_DEPTHSTENCIL,
                                                D3DRTYPE_SURFACE, format)) &&
        SUCCEEDED(m_direct3D->CheckDepthStencilMatch(combo->adapterOrdinal, D3DDEVTYPE_HAL,
                                                     combo->adapterFormat, combo->backBufferFormat,
                                                     format))) {
      combo->depthStencilFormats.push_back(format);
    }
  }
}

void DXEnumeration::FillMultiSampleTypes(DXDeviceCombo* combo) {
  // The driver reports a number of quality levels, and valid levels run from 0 to that number
  // minus one, hence the + 1. With a maximum of 3 the limit is 4: a reported 8 is stored as 4, a
  // reported 2 stays 2.
  const DWORD qualityLimit = m_multiSampleQualityMax + 1;
  for (D3DMULTISAMPLE_TYPE type : m_multiSampleCandidates) {
    DWORD qualities = 0;
    if (SUCCEEDED(m_direct3D->CheckDeviceMultiSampleType(combo->adapterOrdinal, D3DDEVTYPE_HAL,
                                                         combo->backBufferFormat, combo->windowed,
                                                         type, &qualities))) {
      combo->multiSampleTypes.push_back(type);
      // Pushed together with the type, so both vectors keep the same length and index i describes
      // the same entry in each.
      combo->multiSampleQualityCounts.push_back(qualities < qualityLimit ? qualities
                                                                         : qualityLimit);
    }
  }
}

// The multisample types were checked for the back buffer only. A depth buffer must use the same
// type as its render target, so pairs the depth format cannot support are recorded here instead of
// removing either entry from its list.
void DXEnumeration::FillMultiSampleConflicts(DXDeviceCombo* combo) {
  for (D3DFORMAT format : combo->depthStencilFormats) {
    for (D3DMULTISAMPLE_TYPE type : combo->multiSampleTypes) {
      if (FAILED(m_direct3D->CheckDeviceMultiSampleType(combo->adapterOrdinal, D3DDEVTYPE_HAL,
                                                        format, combo->windowed, type, nullptr))) {
        combo->conflicts.push_back({format, type});
      }
    }
  }
}

void DXEnumeration::FillPresentIntervals(DXDeviceRecord* device, DXDeviceCombo* combo) {
  for (DWORD interval : m_presentIntervalCandidates) {
    const bool waitsSeveralRefreshes = interval == D3DPRESENT_INTERVAL_TWO ||
                                       interval == D3DPRESENT_INTERVAL_THREE ||
                                       interval == D3DPRESENT_INTERVAL_FOUR;
    // Intervals of two to four refreshes are available to full-screen swap chains only.
    if (combo->windowed && waitsSeveralRefreshes) continue;
    // D3DPRESENT_INTERVAL_DEFAULT is zero, so the bit test against the caps could never succeed
    // for it; it is accepted without that test.
    if (interval != D3DPRESENT_INTERVAL_DEFAULT &&
        !(device->caps.PresentationIntervals & interval)) {
      continue;
    }
    combo->presentIntervals.push_back(interval);
  }
}

// Descriptions that repeat (ignoring case) give every adapter its ordinal as suffix.
void DXEnumeration::NameAdapters() {
  // Compares at most the full size of the Description array. The loops below end as soon as one
  // pair matches.
  const size_t length = sizeof(D3DADAPTER_IDENTIFIER9::Description);
  bool unique = true;
  for (size_t i = 0; i < m_adapters.size() && unique; ++i) {
    for (size_t j = i + 1; j < m_adapters.size() && unique; ++j) {
      unique = _strnicmp(m_adapters[i]->identifier.Description,
                         m_adapters[j]->identifier.Description, length) != 0;
    }
  }
  for (const auto& adapter : m_adapters) {
    char* name = adapter->displayName;
    const size_t size = sizeof adapter->displayName;
    // The precision caps the description at 100 characters, which leaves room for the suffix in a
    // buffer that is larger than that.
    snprintf(name, size, "%.100s", adapter->identifier.Description);
    if (!unique) {
      const size_t used = strlen(name);
      // Appends at the terminator, within the space left. Two adapters both called "Card" become
      // "Card (#0)" and "Card (#1)", and a third with a unique description gets its ordinal as
      // well.
      snprintf(name + used, size - used, " (#%u)", adapter->ordinal);
    }
  }
}

// Creates the catalogue on first use and runs the enumeration while the catalogue reports that it
// has none. The enumeration's result is not passed on, so a caller can receive null after a failed
// allocation, or a catalogue with no adapters.
DXEnumeration* GetEnumeration() {
  EnumerationSlot& slot = g_Enumeration;
  if (!slot.created) {
    // Set before the allocation, so a failed one is not repeated on later calls until
    // DestroyEnumeration resets the flag.
    slot.created = true;
    slot.catalogue = new (std::nothrow) DXEnumeration;
    // This flag outlives DestroyEnumeration, so a catalogue that is destroyed and created again
    // does not register the exit handler twice.
    if (!slot.destructionRegistered) {
      slot.destructionRegistered = true;
      atexit(DestroyEnumeration);
    }
  }
  if (slot.catalogue && !slot.catalogue->IsEnumerated()) slot.catalogue->EnumerateAdapters();
  return slot.catalogue;
}

// Can run more than once, for instance by an explicit call and again at exit: the pointer is null
// after the first time and deleting null does nothing. Resetting created lets GetEnumeration build
// a new catalogue afterwards.
void DestroyEnumeration() {
  delete g_Enumeration.catalogue;
  g_Enumeration.catalogue = nullptr;
  g_Enumeration.created = false;
}
