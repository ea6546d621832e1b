// Device-settings matching: turns a wish (a DeviceSettings record and, per group of
// fields, how binding it is) into complete, valid settings of one device combination
// of the catalogue. The wish is completed into optimal settings, every combination
// that can honour the binding part is scored against them, and the final settings are
// built from the best one. UI thread only; keeps no state between calls and asks the
// platform for the desktop modes on every call.
#pragma once

#include <d3d9.h>

#include "DXEnumeration.h"
#include "DXState.h"

enum MatchType : UINT {
  MATCH_IGNORE = 0,    // the input field is not consulted; a default is used
  MATCH_PRESERVE = 1,  // only combinations that honour the input value; the result keeps it
  MATCH_CLOSEST = 2,   // the input value is a preference; the nearest supported value wins
};

// One match type per group of DeviceSettings fields; zero-initialised is all
// MATCH_IGNORE.
struct MatchOptions {
  UINT adapterOrdinal;    // adapterOrdinal
  UINT reserved;          // never consulted
  UINT windowed;          // presentParams.Windowed
  UINT adapterFormat;     // adapterFormat
  UINT resolution;        // BackBufferWidth, BackBufferHeight
  UINT backBufferFormat;  // BackBufferFormat
  UINT multiSample;       // MultiSampleType, MultiSampleQuality
  UINT depthFormat;       // the depth bits of AutoDepthStencilFormat
  UINT stencilFormat;     // the stencil bits of AutoDepthStencilFormat
  UINT presentFlags;      // Flags
};

// The framework's requests, named by what they are for; every type they do not name is
// MATCH_IGNORE.
// The first device: the windowed mode binding, the size a preference.
MatchOptions StartupMatchOptions();
// A full-screen toggle: the adapter and the target's windowed mode binding; the size a
// preference when the target mode has a remembered size, else the matching's default.
MatchOptions ToggleMatchOptions(bool rememberedSize);
// The window moved onto another adapter's monitor: that adapter binding; windowed
// mode, formats and size as close as it allows.
MatchOptions MonitorChangeMatchOptions();
// The desktop format changed under a windowed device: the adapter, windowed mode and
// the new format binding; size and back-buffer format as close as it allows.
MatchOptions DesktopFormatMatchOptions();

// Fills out with the settings of the best matching combination: S_OK;
// E_INVALIDARG without out; E_OUTOFMEMORY when the catalogue cannot be allocated;
// DX_E_NO_DEVICE when no combination matches (also when Direct3D 9 is unavailable).
// Out is written only on success and may be the input. No input counts as an all-zero
// record, no options as MATCH_IGNORE throughout.
HRESULT FindValidDeviceSettings(DeviceSettings* out, const DeviceSettings* input,
                                const MatchOptions* options);

// The steps, for FindValidDeviceSettings and its tests.
DeviceSettings BuildOptimalSettings(const DeviceSettings& input, const MatchOptions& options);
HRESULT FindBestDeviceCombo(const DeviceSettings& input, const MatchOptions& options,
                            const DeviceSettings& optimal, DeviceSettings* result);
bool IsComboCompatible(const DXDeviceCombo& combo, const DeviceSettings& input,
                       const MatchOptions& options);
float RankDeviceCombo(const DXDeviceCombo& combo, const DeviceSettings& optimal,
                      const D3DDISPLAYMODE& desktop);
DeviceSettings BuildValidSettings(const DXDeviceCombo& combo, const DeviceSettings& input,
                                  const MatchOptions& options);
// The adapter's mode of the combination's adapter format nearest to the desired size:
// S_OK, or E_FAIL with the desired mode when there is none. Windowed combinations
// answer the desired mode.
HRESULT FindClosestDisplayMode(const DXDeviceCombo& combo, const D3DDISPLAYMODE& desired,
                               D3DDISPLAYMODE* closest);
