// Device-settings matching over the catalogue.
#include "DeviceMatching.h"

#include <cstdint>
#include <cstdlib>

#include "FrameworkErrors.h"

namespace {

// Compares with 1 rather than testing for nonzero, in step with the catalogue's windowed field,
// which holds 0 or 1. A Windowed value of 2 therefore counts as full screen here, and as a
// preserved value it equals no combination.
bool IsWindowed(const DeviceSettings& settings) { return settings.presentParams.Windowed == 1; }

// The mode starts zeroed and the call's result is not looked at, so a call that fails without
// writing yields D3DFMT_UNKNOWN and a size of 0 x 0. Needs a Direct3D object: callers get here
// after finding adapters in the catalogue.
D3DDISPLAYMODE DesktopMode(UINT ordinal) {
  D3DDISPLAYMODE mode = {};
  GetDirect3D()->GetAdapterDisplayMode(ordinal, &mode);
  return mode;
}

bool HasHardwareTransformAndLighting(const DXDeviceRecord& device) {
  return (device.caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0;
}

// Format, width and height must all match exactly. The refresh rate is not compared, so the same
// size at any rate will do.
bool HasMode(const DXAdapterRecord& adapter, D3DFORMAT format, UINT width, UINT height) {
  for (const D3DDISPLAYMODE& mode : adapter.displayModes) {
    if (mode.Format == format && mode.Width == width && mode.Height == height) return true;
  }
  return false;
}

bool HasDepthStencilFormat(const DXDeviceCombo& combo, D3DFORMAT format) {
  for (D3DFORMAT listed : combo.depthStencilFormats) {
    if (listed == format) return true;
  }
  return false;
}

// Some type of the combination equals type and offers a quality above quality.
bool OffersMultiSample(const DXDeviceCombo& combo, D3DMULTISAMPLE_TYPE type, DWORD quality) {
  // The two vectors run in parallel, one quality count per type. Qualities are numbered from 0, so
  // a type with 3 levels offers 0, 1 and 2, and a quality of 3 is refused.
  for (size_t i = 0; i < combo.multiSampleTypes.size(); ++i) {
    if (combo.multiSampleTypes[i] == type && combo.multiSampleQualityCounts[i] > quality) {
      return true;
    }
  }
  return false;
}

// The larger operand comes first because unsigned subtraction would wrap below zero: 5 - 8 would
// give a huge distance instead of 3.
uint32_t AbsoluteDifference(uint32_t a, uint32_t b) { return a > b ? a - b : b - a; }

// 1 for the same format, less the further their channel widths lie apart.
float FormatCloseness(D3DFORMAT format, D3DFORMAT wanted) {
  if (format == wanted) return 1.0f;
  const float bitDifference =
      static_cast<float>(AbsoluteDifference(ColorChannelBits(format), ColorChannelBits(wanted)));
  // Different formats of equal channel width reach 0.9, so an exact match still wins. 8 against 10
  // bits gives 0.5, 8 against 5 gives 0.3, and 8 against 2 falls to -0.3 and is raised to 0, which
  // keeps each score term from being negative.
  const float closeness = 0.9f - 0.2f * bitDifference;
  return closeness > 0.0f ? closeness : 0.0f;
}

// Signed 32-bit distance of a mode from the desired size.
int64_t SizeDistance(const D3DDISPLAYMODE& mode, const D3DDISPLAYMODE& desired) {
  // Widened to 64 bits before subtracting, so the difference cannot overflow. Sizes above
  // 0x7FFFFFFF read as negative numbers. For example, 800 x 600 lies 224 + 168 = 392 away from
  // 1024 x 768.
  const int64_t dx =
      static_cast<int64_t>(static_cast<int32_t>(mode.Width)) - static_cast<int32_t>(desired.Width);
  const int64_t dy = static_cast<int64_t>(static_cast<int32_t>(mode.Height)) -
                     static_cast<int32_t>(desired.Height);
  return (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
}

void ChooseBackBufferSize(const DXDeviceCombo& combo, const DeviceSettings& input,
                          const MatchOptions& options, const D3DDISPLAYMODE& desktop,
                          D3DPRESENT_PARAMETERS& result) {
  // A preserved size is copied without a search, since IsComboCompatible has already found it
  // among the adapter's modes for this adapter format.
  if (options.resolution == MATCH_PRESERVE) {
    result.BackBufferWidth = input.presentParams.BackBufferWidth;
    result.BackBufferHeight = input.presentParams.BackBufferHeight;
    return;
  }
  D3DDISPLAYMODE desired = {};
  if (options.resolution == MATCH_CLOSEST) {
    desired.Width = input.presentParams.BackBufferWidth;
    desired.Height = input.presentParams.BackBufferHeight;
  } else if (combo.windowed) {
    // These defaults repeat those of BuildOptimalSettings. Keep the two alike, or combinations are
    // scored for one size and built with another.
    desired.Width = 640;
    desired.Height = 480;
  } else {
    desired.Width = desktop.Width;
    desired.Height = desktop.Height;
  }
  // Without a qualifying mode the answer is the desired size.
  D3DDISPLAYMODE closest = desired;
  // The result code can be dropped because closest holds the desired size on failure too. For a
  // windowed combination the desired size comes straight back, so a window is not tied to the
  // display modes.
  FindClosestDisplayMode(combo, desired, &closest);
  result.BackBufferWidth = closest.Width;
  result.BackBufferHeight = closest.Height;
}

void ChooseMultiSample(const DXDeviceCombo& combo, const DeviceSettings& input,
                       const MatchOptions& options, D3DPRESENT_PARAMETERS& result) {
  const D3DPRESENT_PARAMETERS& wanted = input.presentParams;
  result.MultiSampleType = D3DMULTISAMPLE_NONE;
  result.MultiSampleQuality = 0;
  if (options.multiSample == MATCH_PRESERVE) {
    result.MultiSampleType = wanted.MultiSampleType;
    result.MultiSampleQuality = wanted.MultiSampleQuality;
  } else if (options.multiSample == MATCH_CLOSEST) {
    // Distance is measured between the enumeration's numeric values, where NONE is 0 and the
    // sample counts stand for themselves.
    const auto distance = [&](D3DMULTISAMPLE_TYPE type) {
      return std::abs(static_cast<int>(type) - static_cast<int>(wanted.MultiSampleType));
    };
    for (size_t i = 0; i < combo.multiSampleTypes.size(); ++i) {
      const D3DMULTISAMPLE_TYPE type = combo.multiSampleTypes[i];
      // The search starts from NONE, and only a strictly nearer type replaces the current one.
      // With 4 samples wanted and NONE, 2 and 8 listed, the distances are 4, 2 and 4, so 2 samples
      // win. With NONE wanted the starting distance is already 0 and nothing replaces it.
      if (distance(type) >= distance(result.MultiSampleType)) continue;
      // Levels are numbered from 0, so the highest is the count less one, which relies on a count
      // of at least 1. A wanted quality of 5 with 3 levels becomes 2.
      const DWORD highest = combo.multiSampleQualityCounts[i] - 1;
      result.MultiSampleType = type;
      result.MultiSampleQuality =
          highest < wanted.MultiSampleQuality ? highest : wanted.MultiSampleQuality;
    }
  }
}

// The rank of one depth-stencil format; lower is better.
uint32_t DepthStencilRank(D3DFORMAT format, const DXDeviceCombo& combo, const DeviceSettings& input,
                          const MatchOptions& options) {
  const D3DFORMAT wanted = input.presentParams.AutoDepthStencilFormat;
  uint32_t depthPart;
  if (options.depthFormat == MATCH_PRESERVE) {
    // The penalty of 10000 is far above any real difference in bits, so a format that breaks a
    // preserved depth loses to one that keeps it. It is a rank and not a refusal: refusing is left
    // to IsComboCompatible.
    depthPart = DepthBits(format) == DepthBits(wanted) ? 0 : 10000;
  } else if (options.depthFormat == MATCH_CLOSEST) {
    depthPart = AbsoluteDifference(DepthBits(format), DepthBits(wanted));
  } else {
    // The default aims at a depth as wide as four colour channels. For X8R8G8B8 that is 32, so D32
    // has depth part 0 and D24X8 has 8. For R5G6B5 it is 20, so D16 and D24X8 both have 4.
    depthPart = AbsoluteDifference(DepthBits(format), 4 * ColorChannelBits(combo.backBufferFormat));
  }
  uint32_t stencilPart;
  if (options.stencilFormat == MATCH_PRESERVE) {
    stencilPart = StencilBits(format) == StencilBits(wanted) ? 0 : 10000;
  } else if (options.stencilFormat == MATCH_CLOSEST) {
    stencilPart = AbsoluteDifference(StencilBits(format), StencilBits(wanted));
  } else {
    // Without a stencil wish each stencil bit costs a point, so D24X8 ranks ahead of D24S8 by 8.
    stencilPart = StencilBits(format);
  }
  return depthPart + stencilPart;
}

void ChooseDepthStencil(const DXDeviceCombo& combo, const DeviceSettings& input,
                        const MatchOptions& options, D3DPRESENT_PARAMETERS& result) {
  result.AutoDepthStencilFormat = D3DFMT_UNKNOWN;
  result.EnableAutoDepthStencil = FALSE;
  // The enable flag doubles as the mark that a candidate has been taken, so the initial bestRank
  // is not compared. An empty list leaves the format unknown and the flag off. Equal ranks keep
  // the format listed first.
  uint32_t bestRank = 0;
  for (D3DFORMAT format : combo.depthStencilFormats) {
    const uint32_t rank = DepthStencilRank(format, combo, input, options);
    if (result.EnableAutoDepthStencil && rank >= bestRank) continue;
    result.AutoDepthStencilFormat = format;
    result.EnableAutoDepthStencil = TRUE;
    bestRank = rank;
  }
}

}  // namespace

// The adapter stays MATCH_IGNORE, which makes adapter 0 the favourite by score but not binding:
// another adapter is taken when adapter 0 has no compatible combination.
MatchOptions StartupMatchOptions() {
  MatchOptions options = {};
  options.windowed = MATCH_PRESERVE;
  options.resolution = MATCH_CLOSEST;
  return options;
}

// The adapter format is left to the default because the two modes differ there: a window takes the
// desktop's format, full screen at least 8 bits per channel. Without a remembered size, a window
// becomes 640 x 480 and full screen takes the desktop size.
MatchOptions ToggleMatchOptions(bool rememberedSize) {
  MatchOptions options = {};
  options.adapterOrdinal = MATCH_PRESERVE;
  options.windowed = MATCH_PRESERVE;
  if (rememberedSize) options.resolution = MATCH_CLOSEST;
  return options;
}

// With the windowed mode only a preference, combinations of the other mode stay eligible, but they
// lose the 10 points RankDeviceCombo gives for the wished one.
MatchOptions MonitorChangeMatchOptions() {
  MatchOptions options = {};
  options.adapterOrdinal = MATCH_PRESERVE;
  options.windowed = MATCH_CLOSEST;
  options.adapterFormat = MATCH_CLOSEST;
  options.resolution = MATCH_CLOSEST;
  options.backBufferFormat = MATCH_CLOSEST;
  return options;
}

// The input must carry the desktop's current format. FindBestDeviceCombo skips windowed
// combinations of any other adapter format, so a stale preserved format leaves nothing to match.
MatchOptions DesktopFormatMatchOptions() {
  MatchOptions options = {};
  options.adapterOrdinal = MATCH_PRESERVE;
  options.windowed = MATCH_PRESERVE;
  options.adapterFormat = MATCH_PRESERVE;
  options.resolution = MATCH_CLOSEST;
  options.backBufferFormat = MATCH_CLOSEST;
  return options;
}

HRESULT FindValidDeviceSettings(DeviceSettings* out, const DeviceSettings* input,
                                const MatchOptions* options) {
  if (!out) return E_INVALIDARG;
  const MatchOptions matchOptions = options ? *options : MatchOptions{};
  const DeviceSettings wish = input ? *input : DeviceSettings{};

  const DXEnumeration* enumeration = GetEnumeration();
  if (!enumeration) return E_OUTOFMEMORY;
  // This must come before BuildOptimalSettings, which may ask the Direct3D object for a desktop
  // mode. An empty catalogue can mean that there is no such object.
  if (enumeration->Adapters().empty()) return DX_E_NO_DEVICE;

  const DeviceSettings optimal = BuildOptimalSettings(wish, matchOptions);
  // Built in a local and copied at the end, so a failure leaves the caller's record as it was.
  DeviceSettings result;
  const HRESULT hr = FindBestDeviceCombo(wish, matchOptions, optimal, &result);
  if (FAILED(hr)) return hr;
  *out = result;
  return S_OK;
}

// The outcome is only a yardstick for scoring and need not be supported by any adapter. The final
// settings are built anew by BuildValidSettings. PRESERVE and CLOSEST act alike here: both carry
// the input value over.
DeviceSettings BuildOptimalSettings(const DeviceSettings& input, const MatchOptions& options) {
  const D3DPRESENT_PARAMETERS& wanted = input.presentParams;
  DeviceSettings optimal = {};
  D3DPRESENT_PARAMETERS& present = optimal.presentParams;

  optimal.adapterOrdinal = options.adapterOrdinal != MATCH_IGNORE ? input.adapterOrdinal : 0;
  present.Windowed = options.windowed != MATCH_IGNORE ? wanted.Windowed : TRUE;
  const bool windowed = IsWindowed(optimal);

  if (options.adapterFormat != MATCH_IGNORE) {
    optimal.adapterFormat = input.adapterFormat;
  } else {
    // A window shares the desktop's format, so it is taken as it is. Full screen may switch: an
    // R5G6B5 desktop has 5 bits per channel, below 8, so X8R8G8B8 is aimed for instead.
    const D3DFORMAT desktopFormat = DesktopMode(optimal.adapterOrdinal).Format;
    optimal.adapterFormat =
        windowed || ColorChannelBits(desktopFormat) >= 8 ? desktopFormat : D3DFMT_X8R8G8B8;
  }
  optimal.behaviorFlags = D3DCREATE_HARDWARE_VERTEXPROCESSING;

  if (options.resolution != MATCH_IGNORE) {
    present.BackBufferWidth = wanted.BackBufferWidth;
    present.BackBufferHeight = wanted.BackBufferHeight;
  } else if (windowed) {
    present.BackBufferWidth = 640;
    present.BackBufferHeight = 480;
  } else {
    const D3DDISPLAYMODE desktop = DesktopMode(optimal.adapterOrdinal);
    present.BackBufferWidth = desktop.Width;
    present.BackBufferHeight = desktop.Height;
  }

  // Reads optimal.adapterFormat, so it has to follow the choice of adapter format above.
  present.BackBufferFormat =
      options.backBufferFormat != MATCH_IGNORE ? wanted.BackBufferFormat : optimal.adapterFormat;
  present.BackBufferCount = 1;
  if (options.multiSample != MATCH_IGNORE) {
    present.MultiSampleType = wanted.MultiSampleType;
    present.MultiSampleQuality = wanted.MultiSampleQuality;
  } else {
    present.MultiSampleType = D3DMULTISAMPLE_NONE;
    present.MultiSampleQuality = 0;
  }
  present.SwapEffect = D3DSWAPEFFECT_DISCARD;
  // Depth and stencil share one format field, so a wish for either brings in the whole input
  // format. DepthStencilRank later weighs the two parts separately.
  if (options.depthFormat != MATCH_IGNORE || options.stencilFormat != MATCH_IGNORE) {
    present.AutoDepthStencilFormat = wanted.AutoDepthStencilFormat;
  } else {
    present.AutoDepthStencilFormat =
        ColorChannelBits(present.BackBufferFormat) < 8 ? D3DFMT_D16 : D3DFMT_D32;
  }
  present.Flags =
      options.presentFlags != MATCH_IGNORE ? wanted.Flags : D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;
  present.FullScreen_RefreshRateInHz = 0;
  present.PresentationInterval = 0;
  return optimal;
}

HRESULT FindBestDeviceCombo(const DeviceSettings& input, const MatchOptions& options,
                            const DeviceSettings& optimal, DeviceSettings* result) {
  const DXEnumeration* enumeration = GetEnumeration();
  if (!enumeration) return E_OUTOFMEMORY;

  // Equal scores keep the earlier combination.
  float bestScore = -1.0f;
  // Points into the catalogue, which owns the combination and must not be rebuilt before the
  // settings are made from it.
  const DXDeviceCombo* best = nullptr;
  for (const auto& adapter : enumeration->Adapters()) {
    const D3DDISPLAYMODE desktop = DesktopMode(adapter->ordinal);
    for (const auto& device : adapter->devices) {
      for (const auto& combo : device->combos) {
        // The catalogue lists windowed combinations by adapter format, but a window can only use
        // the format the desktop has now. The desktop is asked on each call because the user can
        // change it after the catalogue was built.
        if (combo->windowed && combo->adapterFormat != desktop.Format) continue;
        if (!IsComboCompatible(*combo, input, options)) continue;
        const float score = RankDeviceCombo(*combo, optimal, desktop);
        if (score > bestScore) {
          bestScore = score;
          best = combo.get();
        }
      }
    }
  }
  if (!best) return DX_E_NO_DEVICE;
  *result = BuildValidSettings(*best, input, options);
  return S_OK;
}

// Only MATCH_PRESERVE can rule a combination out on a field; closeness is left to the score. The
// hardware vertex processing test depends on the input's flags alone, whatever the options say.
bool IsComboCompatible(const DXDeviceCombo& combo, const DeviceSettings& input,
                       const MatchOptions& options) {
  const D3DPRESENT_PARAMETERS& wanted = input.presentParams;
  const D3DFORMAT depthStencil = wanted.AutoDepthStencilFormat;

  if (options.adapterOrdinal == MATCH_PRESERVE && combo.adapterOrdinal != input.adapterOrdinal) {
    return false;
  }
  if (options.windowed == MATCH_PRESERVE && combo.windowed != static_cast<UINT>(wanted.Windowed)) {
    return false;
  }
  if (options.adapterFormat == MATCH_PRESERVE && combo.adapterFormat != input.adapterFormat) {
    return false;
  }
  if ((input.behaviorFlags & D3DCREATE_HARDWARE_VERTEXPROCESSING) &&
      !HasHardwareTransformAndLighting(*combo.device)) {
    return false;
  }
  // This holds for windowed combinations too: a preserved window size must also be one of the
  // adapter's display modes.
  if (options.resolution == MATCH_PRESERVE &&
      !HasMode(*combo.adapter, combo.adapterFormat, wanted.BackBufferWidth,
               wanted.BackBufferHeight)) {
    return false;
  }
  if (options.backBufferFormat == MATCH_PRESERVE &&
      combo.backBufferFormat != wanted.BackBufferFormat) {
    return false;
  }
  if (options.multiSample == MATCH_PRESERVE &&
      !OffersMultiSample(combo, wanted.MultiSampleType, wanted.MultiSampleQuality)) {
    return false;
  }
  // With both parts preserved, the exact format must be listed. Otherwise the tests below could be
  // met by two different formats, one with the right depth and one with the right stencil.
  if (options.depthFormat == MATCH_PRESERVE && options.stencilFormat == MATCH_PRESERVE &&
      depthStencil != D3DFMT_UNKNOWN && !HasDepthStencilFormat(combo, depthStencil)) {
    return false;
  }
  // Any format of equal depth will do: a wish for D24X8 is met by D24S8, since both have 24 depth
  // bits. An unknown wanted format asks for nothing.
  if (options.depthFormat == MATCH_PRESERVE && depthStencil != D3DFMT_UNKNOWN) {
    bool found = false;
    for (D3DFORMAT format : combo.depthStencilFormats) {
      found = found || DepthBits(format) == DepthBits(depthStencil);
    }
    if (!found) return false;
  }
  if (options.stencilFormat == MATCH_PRESERVE && depthStencil != D3DFMT_UNKNOWN) {
    bool found = false;
    for (D3DFORMAT format : combo.depthStencilFormats) {
      found = found || StencilBits(format) == StencilBits(depthStencil);
    }
    if (!found) return false;
  }
  return true;
}

// The weights form tiers. The adapter counts 1000 and the windowed mode 10, while all the other
// terms together reach at most 6.3. So no sum of format, size or sample matches can outweigh the
// right mode, and the right mode cannot outweigh the right adapter.
float RankDeviceCombo(const DXDeviceCombo& combo, const DeviceSettings& optimal,
                      const D3DDISPLAYMODE& desktop) {
  const D3DPRESENT_PARAMETERS& present = optimal.presentParams;
  const bool hardwareTransform = HasHardwareTransformAndLighting(*combo.device);

  // Summed in this order in single precision.
  float score = 0.0f;
  if (combo.adapterOrdinal == optimal.adapterOrdinal) score += 1000.0f;
  if (combo.windowed == static_cast<UINT>(present.Windowed)) score += 10.0f;
  score += FormatCloseness(combo.adapterFormat, optimal.adapterFormat);
  if (!combo.windowed) {
    // Mirrors the full-screen default of BuildOptimalSettings. The 0.1 only separates near equals,
    // because a differing format already costs at least that much in FormatCloseness.
    const bool deepDesktop = ColorChannelBits(desktop.Format) >= 8;
    if (deepDesktop ? combo.adapterFormat == desktop.Format
                    : combo.adapterFormat == D3DFMT_X8R8G8B8) {
      score += 0.1f;
    }
  }
  if ((optimal.behaviorFlags &
       (D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING)) &&
      hardwareTransform) {
    score += 1.0f;
  }
  if (hardwareTransform) score += 0.1f;
  if (HasMode(*combo.adapter, combo.adapterFormat, present.BackBufferWidth,
              present.BackBufferHeight)) {
    score += 1.0f;
  }
  score += FormatCloseness(combo.backBufferFormat, present.BackBufferFormat);
  if (combo.backBufferFormat == combo.adapterFormat) score += 0.1f;
  if (OffersMultiSample(combo, present.MultiSampleType, present.MultiSampleQuality)) {
    score += 1.0f;
  }
  if (HasDepthStencilFormat(combo, present.AutoDepthStencilFormat)) score += 1.0f;
  return score;
}

DeviceSettings BuildValidSettings(const DXDeviceCombo& combo, const DeviceSettings& input,
                                  const MatchOptions& options) {
  const D3DDISPLAYMODE desktop = DesktopMode(combo.adapterOrdinal);
  DeviceSettings valid = {};
  D3DPRESENT_PARAMETERS& present = valid.presentParams;

  valid.adapterOrdinal = combo.adapterOrdinal;
  valid.adapterFormat = combo.adapterFormat;
  valid.behaviorFlags = D3DCREATE_HARDWARE_VERTEXPROCESSING;
  ChooseBackBufferSize(combo, input, options, desktop, present);
  present.BackBufferFormat = combo.backBufferFormat;
  present.BackBufferCount = 1;
  ChooseMultiSample(combo, input, options, present);
  present.SwapEffect = D3DSWAPEFFECT_DISCARD;
  present.hDeviceWindow = g_DXState->m_hWnd;
  present.Windowed = combo.windowed;
  // Must run before the flags are worked out, because the discard flag is added only when a
  // depth-stencil format was found.
  ChooseDepthStencil(combo, input, options, present);

  const DWORD discard = present.EnableAutoDepthStencil ? D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL : 0;
  if (options.presentFlags == MATCH_PRESERVE) {
    // Preserved flags go through untouched, without the discard flag even when there is a
    // depth-stencil buffer.
    present.Flags = input.presentParams.Flags;
  } else if (options.presentFlags == MATCH_CLOSEST) {
    present.Flags = input.presentParams.Flags | discard;
  } else {
    present.Flags = discard;
  }
  present.FullScreen_RefreshRateInHz = D3DPRESENT_RATE_DEFAULT;
  present.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
  return valid;
}

// The desired mode is written first, so closest holds a usable answer on every return path.
HRESULT FindClosestDisplayMode(const DXDeviceCombo& combo, const D3DDISPLAYMODE& desired,
                               D3DDISPLAYMODE* closest) {
  *closest = desired;
  if (combo.windowed) return S_OK;

  // Also a limit: a mode 100000 or more away from the desired size is never taken, and if no
  // nearer one exists the call fails.
  int64_t bestDistance = 100000;
  const D3DDISPLAYMODE* best = nullptr;
  for (const D3DDISPLAYMODE& mode : combo.adapter->displayModes) {
    if (mode.Format != combo.adapterFormat) continue;
    const int64_t distance = SizeDistance(mode, desired);
    // Of equally distant modes the first listed stays, so repeats of one size at other refresh
    // rates change nothing.
    if (distance >= bestDistance) continue;
    bestDistance = distance;
    best = &mode;
    if (distance == 0) break;
  }
  if (!best) return E_FAIL;
  *closest = *best;
  return S_OK;
}
