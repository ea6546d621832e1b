// Device-settings matching on fake adapters: the framework's four requests, the
// filter, the scores and the final settings, and FindValidDeviceSettings' contract.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DeviceMatching.h"
#include "FakeDirect3D9.h"
#include "FormatNames.h"
#include "FrameworkErrors.h"
#include "FrameworkStateScope.h"
#include "StartupRequest.h"
#include "WindowedSettings.h"

namespace {

// A made-up handle value. Match puts it into the framework state as the window and expects it back
// in hDeviceWindow.
const HWND kWindow = reinterpret_cast<HWND>(0x4242);

// The fields a result is judged by, in one line.
std::string Summary(const DeviceSettings& s) {
  // The flags print as a decimal number: 2 is D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL and 0 is no
  // flag. Fields missing from the line, such as behaviorFlags and the refresh rate, need their own
  // checks, which Match makes.
  const D3DPRESENT_PARAMETERS& p = s.presentParams;
  return "adapter " + std::to_string(s.adapterOrdinal) + " " + FormatName(s.adapterFormat) + "/" +
         FormatName(p.BackBufferFormat) + (p.Windowed ? " windowed " : " full-screen ") +
         std::to_string(p.BackBufferWidth) + "x" + std::to_string(p.BackBufferHeight) + " ms " +
         MultiSampleName(p.MultiSampleType) + "/" + std::to_string(p.MultiSampleQuality) +
         " depth " + FormatName(p.AutoDepthStencilFormat) +
         (p.EnableAutoDepthStencil ? " auto" : " no-auto") + " flags " + std::to_string(p.Flags);
}

// Each pair names one option group by member pointer and gives its match type. Groups not named
// stay zero, the state that the tests treat as ignored.
MatchOptions Options(std::initializer_list<std::pair<UINT MatchOptions::*, UINT>> types) {
  MatchOptions options = {};
  for (const auto& type : types) options.*type.first = type.second;
  return options;
}

// Goes together with StartupRequestInput(): the start-up tests pass the two as a pair, and some
// change one field of the input to leave the rest of the request as the framework makes it.
const MatchOptions kStartupOptions = StartupRequestOptions();

// The settings a device runs with, as the lifecycle stores them.
DeviceSettings Current(UINT ordinal, D3DFORMAT format, UINT windowed, UINT width, UINT height) {
  // The helper builds windowed settings, so Windowed and Flags are overwritten afterwards. That
  // way one function can describe a full-screen device as well.
  DeviceSettings settings =
      WindowedDeviceSettings(ordinal, kWindow, width, height, format, D3DFMT_D24X8);
  settings.presentParams.Windowed = windowed;
  settings.presentParams.Flags = D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;
  return settings;
}

std::vector<FakeAdapter::FormatRule> DepthFormats(std::vector<D3DFORMAT> formats) {
  std::vector<FakeAdapter::FormatRule> rules;
  // Each rule pairs kAnyFormat with one depth format. An empty list gives no rules, which is how
  // the start-up table describes a card without a depth format.
  for (D3DFORMAT format : formats) rules.push_back({kAnyFormat, format});
  return rules;
}

// A card like the test bed's: X8R8G8B8 and R5G6B5 modes, D16, D24X8 and D24S8.
FakeAdapter Card(const std::string& description, D3DFORMAT desktop, UINT width, UINT height) {
  FakeAdapter adapter = AcceptingAdapter(description);
  adapter.desktop = Mode(width, height, desktop);
  for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) {
    // Height is three quarters of the width: 640x480, 800x600, 1024x768 and 1280x960. 1280x1024
    // has another ratio and is therefore added apart; several tests expect it as the desktop size
    // in full screen.
    for (UINT size : {640u, 800u, 1024u, 1280u}) {
      adapter.modes.push_back(Mode(size, size * 3 / 4, format));
    }
    adapter.modes.push_back(Mode(1280, 1024, format));
  }
  // D32 is left out on purpose of the tables: a wish for D32 then has to fall back, and D24X8 wins
  // with 8 bits of distance. D16 stands before D24X8, which decides ties between them.
  adapter.depthFormats = DepthFormats({D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24S8});
  return adapter;
}

// Runs FindValidDeviceSettings on the adapters; the result's summary or the error.
std::string Match(FakeDirect3D9& direct3D, const DeviceSettings* input,
                  const MatchOptions* options) {
  // The scope makes the fake the framework's Direct3D object for this one call. A test that holds
  // a scope of its own calls FindValidDeviceSettings directly, or closes that scope before it
  // comes here.
  FrameworkStateScope state(&direct3D);
  state.State().m_hWnd = kWindow;
  DeviceSettings result = {};
  const HRESULT hr = FindValidDeviceSettings(&result, input, options);
  // A failure becomes its name, for example "DX_E_NO_DEVICE", so callers compare one string
  // whether or not a match was found.
  if (FAILED(hr)) return ResultName(hr);
  // Fields that must come out the same for each match made through this helper. They are EXPECTs,
  // so a mismatch is reported and the summary is still returned for the caller's own comparison.
  EXPECT_EQ(result.behaviorFlags, static_cast<DWORD>(D3DCREATE_HARDWARE_VERTEXPROCESSING));
  EXPECT_EQ(result.presentParams.BackBufferCount, 1u);
  EXPECT_EQ(result.presentParams.SwapEffect, D3DSWAPEFFECT_DISCARD);
  EXPECT_EQ(result.presentParams.hDeviceWindow, kWindow);
  EXPECT_EQ(result.presentParams.FullScreen_RefreshRateInHz, 0u);
  EXPECT_EQ(result.presentParams.PresentationInterval, D3DPRESENT_INTERVAL_DEFAULT);
  return Summary(result);
}

// The rank is the distance from the wished depth bits plus the stencil bits, and the lowest wins.
// An 8-bit colour channel wishes 4 x 8 = 32 bits: D32 ranks 0, D24X8 8, D24X4S4 8 + 4 = 12, D24S8
// 8 + 8 = 16, D16 16 and D15S1 17 + 1 = 18.
TEST(Matching, StartupOnOneAdapterTakesTheDeepestDepthBuffer) {
  struct Case {
    const char* name;
    std::vector<D3DFORMAT> depthFormats;
    std::string expected;
  } cases[] = {
      {"D32 listed: rank 0",
       {D3DFMT_D16, D3DFMT_D15S1, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D32},
       "adapter 0 X8R8G8B8/X8R8G8B8 windowed 640x480 ms NONE/0 depth D32 auto flags 2"},
      {"no D32: D24X8, rank 8",
       {D3DFMT_D16, D3DFMT_D15S1, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D24X4S4},
       "adapter 0 X8R8G8B8/X8R8G8B8 windowed 640x480 ms NONE/0 depth D24X8 auto flags 2"},
      {"no D24X8 either: D24X4S4, rank 12",
       {D3DFMT_D16, D3DFMT_D15S1, D3DFMT_D24S8, D3DFMT_D24X4S4},
       "adapter 0 X8R8G8B8/X8R8G8B8 windowed 640x480 ms NONE/0 depth D24X4S4 auto flags 2"},
      {"only D16",
       {D3DFMT_D16},
       "adapter 0 X8R8G8B8/X8R8G8B8 windowed 640x480 ms NONE/0 depth D16 auto flags 2"},
      {"no depth format: no auto depth-stencil, no discard flag",
       {},
       "adapter 0 X8R8G8B8/X8R8G8B8 windowed 640x480 ms NONE/0 depth UNKNOWN no-auto flags 0"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeAdapter adapter = Card("Card", D3DFMT_X8R8G8B8, 1280, 1024);
    // Replaces Card's own list before the fake is built from the adapter; a change to this local
    // variable after that would not reach the fake.
    adapter.depthFormats = DepthFormats(c.depthFormats);
    FakeDirect3D9 direct3D({adapter});
    const DeviceSettings input = StartupRequestInput();
    EXPECT_EQ(Match(direct3D, &input, &kStartupOptions), c.expected);
  }
}

TEST(Matching, TheFrameworksRequests) {
  // The option sets the framework's callers use.
  const MatchOptions toggle = ToggleMatchOptions(false);
  // The argument tells whether a size was remembered. With false the size in the input has no
  // effect, with true it is the size asked for.
  const MatchOptions toggleWithSize = ToggleMatchOptions(true);
  const MatchOptions monitor = MonitorChangeMatchOptions();
  const MatchOptions desktopFormat = DesktopFormatMatchOptions();
  DeviceSettings toFullScreen = Current(0, D3DFMT_X8R8G8B8, 1, 640, 480);
  // Only the windowed field is flipped, so the input still carries the old 640x480 window size.
  // The expected 1280x1024 shows that this size is ignored when none was remembered.
  toFullScreen.presentParams.Windowed = 0;
  DeviceSettings toFullScreenRemembered = toFullScreen;
  // The same toggle, now with a size that is one of Card's modes, so full screen can take it
  // exactly.
  toFullScreenRemembered.presentParams.BackBufferWidth = 1024;
  toFullScreenRemembered.presentParams.BackBufferHeight = 768;
  // Starts from a full-screen device and changes the mode and the size. 900x600 is not a display
  // mode of the card, which does not matter for a window.
  DeviceSettings toWindow = Current(0, D3DFMT_X8R8G8B8, 0, 1280, 1024);
  toWindow.presentParams.Windowed = 1;
  toWindow.presentParams.BackBufferWidth = 900;
  toWindow.presentParams.BackBufferHeight = 600;
  DeviceSettings toAdapter1 = Current(0, D3DFMT_X8R8G8B8, 1, 900, 600);
  // Only the ordinal moves. The formats still say X8R8G8B8, which adapter 1 does not accept, so
  // the match has to give way on both of them and keep the adapter and the size.
  toAdapter1.adapterOrdinal = 1;
  DeviceSettings newDesktop = Current(0, D3DFMT_X8R8G8B8, 1, 900, 600);
  // Only the adapter format follows the desktop. The back buffer stays X8R8G8B8, and the expected
  // R5G6B5/X8R8G8B8 shows that it need not change along with the desktop.
  newDesktop.adapterFormat = D3DFMT_R5G6B5;

  struct Case {
    const char* name;
    DeviceSettings input;
    MatchOptions options;
    D3DFORMAT desktop0;  // adapter 0's desktop format at the time
    std::string expected;
  } cases[] = {
      {"start-up", StartupRequestInput(), kStartupOptions, D3DFMT_X8R8G8B8,
       "adapter 0 X8R8G8B8/X8R8G8B8 windowed 640x480 ms NONE/0 depth D24X8 auto flags 2"},
      {"to full screen, no size remembered: the desktop size", toFullScreen, toggle,
       D3DFMT_X8R8G8B8,
       "adapter 0 X8R8G8B8/X8R8G8B8 full-screen 1280x1024 ms NONE/0 depth D24X8 auto flags 2"},
      {"to full screen at the remembered size", toFullScreenRemembered, toggleWithSize,
       D3DFMT_X8R8G8B8,
       "adapter 0 X8R8G8B8/X8R8G8B8 full-screen 1024x768 ms NONE/0 depth D24X8 auto flags 2"},
      {"back to the remembered window size", toWindow, toggleWithSize, D3DFMT_X8R8G8B8,
       "adapter 0 X8R8G8B8/X8R8G8B8 windowed 900x600 ms NONE/0 depth D24X8 auto flags 2"},
      {"to the monitor of a 16-bit adapter", toAdapter1, monitor, D3DFMT_X8R8G8B8,
       "adapter 1 R5G6B5/R5G6B5 windowed 900x600 ms NONE/0 depth D16 auto flags 2"},
      {"desktop format changed to R5G6B5", newDesktop, desktopFormat, D3DFMT_R5G6B5,
       "adapter 0 R5G6B5/X8R8G8B8 windowed 900x600 ms NONE/0 depth D24X8 auto flags 2"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeAdapter second = Card("Second", D3DFMT_R5G6B5, 1024, 768);
    // Adapter 1 accepts a single format pair and D16 alone. A result from it therefore cannot be
    // mistaken for one from adapter 0, which has more to offer.
    second.deviceTypes = {{D3DFMT_R5G6B5, D3DFMT_R5G6B5, kAnyWindowed}};
    second.depthFormats = DepthFormats({D3DFMT_D16});
    // Both adapters are present in each case, so the requests that expect adapter 0 also show that
    // the second one does not take over.
    FakeDirect3D9 direct3D({Card("First", c.desktop0, 1280, 1024), second});
    EXPECT_EQ(Match(direct3D, &c.input, &c.options), c.expected);
  }
}

// Null and zeroed arguments must give the same result. The zeroed input has Windowed 0 and size
// 0x0, yet a 640x480 window comes out, because an ignored group takes its default and not the
// input's value. On the 16-bit desktop the depth wish is 4 x 5 = 20 bits: D16 and D24X8 are both 4
// away, and D16 is listed first.
TEST(Matching, NoInputAndNoOptionsIsAnAllZeroWish) {
  struct Case {
    const char* name;
    D3DFORMAT desktop;
    std::string expected;
  } cases[] = {
      {"32-bit desktop", D3DFMT_X8R8G8B8,
       "adapter 0 X8R8G8B8/X8R8G8B8 windowed 640x480 ms NONE/0 depth D24X8 auto flags 2"},
      {"16-bit desktop: D16 (4 bits off 20, the first of two)", D3DFMT_R5G6B5,
       "adapter 0 R5G6B5/R5G6B5 windowed 640x480 ms NONE/0 depth D16 auto flags 2"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDirect3D9 direct3D(
        {Card("First", c.desktop, 1280, 1024), Card("Second", c.desktop, 800, 600)});
    EXPECT_EQ(Match(direct3D, nullptr, nullptr), c.expected);
    // The same wish spelled out: a zeroed input with zeroed options, which must not differ from
    // passing null for both.
    const DeviceSettings zero = {};
    const MatchOptions ignore = {};
    EXPECT_EQ(Match(direct3D, &zero, &ignore), c.expected);
  }
}

TEST(Matching, AdapterZeroWinsWhenTheAdapterIsIgnored) {
  // Adapter 0 offers only a 16-bit back buffer, adapter 1 everything.
  FakeAdapter poor = Card("Poor", D3DFMT_X8R8G8B8, 1280, 1024);
  // One rule replaces the accepting default: a windowed R5G6B5 back buffer on an X8R8G8B8 desktop.
  // Adapter 1 would score better on the back buffer, but matching the adapter is worth 1000 and
  // the other criteria together about 16, so it cannot catch up.
  poor.deviceTypes = {{D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, 1}};
  FakeDirect3D9 direct3D({poor, Card("Rich", D3DFMT_X8R8G8B8, 1280, 1024)});
  const DeviceSettings input = StartupRequestInput();
  EXPECT_EQ(Match(direct3D, &input, &kStartupOptions),
            "adapter 0 X8R8G8B8/R5G6B5 windowed 640x480 ms NONE/0 depth D16 auto flags 2");
}

TEST(Matching, EqualScoresKeepTheEarlierCombination) {
  // A8R8G8B8 and X8R8G8B8 back buffers score the same against an R5G6B5 wish.
  FakeAdapter adapter = Card("Card", D3DFMT_R5G6B5, 1280, 1024);
  // Both back buffers have 8-bit channels against a wish of 5, so each gets 0.9 - 0.2 x 3 = 0.3,
  // and neither gets the 0.1 for equalling the adapter format. A later combination must score
  // higher, not equal, to replace the best so far.
  adapter.deviceTypes = {{D3DFMT_R5G6B5, D3DFMT_A8R8G8B8, 1}, {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8, 1}};
  FakeDirect3D9 direct3D({adapter});
  const DeviceSettings input = StartupRequestInput();
  EXPECT_EQ(Match(direct3D, &input, &kStartupOptions),
            "adapter 0 R5G6B5/A8R8G8B8 windowed 640x480 ms NONE/0 depth D24X8 auto flags 2");

  // Two equal adapters, neither the wished one: the first.
  DeviceSettings elsewhere = StartupRequestInput();
  // No adapter has this ordinal, so neither earns the 1000 points and the two tie on everything
  // else. The match type must be closest: preserving the ordinal would reject both adapters.
  elsewhere.adapterOrdinal = 7;
  const MatchOptions closest = Options(
      {{&MatchOptions::adapterOrdinal, MATCH_CLOSEST}, {&MatchOptions::windowed, MATCH_PRESERVE}});
  FakeDirect3D9 twins(
      {Card("Card", D3DFMT_X8R8G8B8, 1280, 1024), Card("Card", D3DFMT_X8R8G8B8, 1280, 1024)});
  EXPECT_EQ(Match(twins, &elsewhere, &closest),
            "adapter 0 X8R8G8B8/X8R8G8B8 windowed 640x480 ms NONE/0 depth D24X8 auto flags 2");
}

TEST(Matching, WindowedCombinationsTakeOnlyTheCurrentDesktopFormat) {
  // X8R8G8B8 would score best, but the desktop is R5G6B5.
  FakeAdapter adapter = Card("Card", D3DFMT_R5G6B5, 1280, 1024);
  DeviceSettings input = StartupRequestInput();
  // Input and options both lean towards X8R8G8B8, so a match on the R5G6B5 desktop can only come
  // from the rule that a window uses the desktop's format. The back buffer is free of that rule
  // and keeps the wished X8R8G8B8.
  input.adapterFormat = D3DFMT_X8R8G8B8;
  input.presentParams.BackBufferFormat = D3DFMT_X8R8G8B8;
  const MatchOptions options = Options({{&MatchOptions::windowed, MATCH_PRESERVE},
                                        {&MatchOptions::adapterFormat, MATCH_CLOSEST},
                                        {&MatchOptions::backBufferFormat, MATCH_CLOSEST}});
  FakeDirect3D9 direct3D({adapter});
  EXPECT_EQ(Match(direct3D, &input, &options),
            "adapter 0 R5G6B5/X8R8G8B8 windowed 640x480 ms NONE/0 depth D24X8 auto flags 2");

  // Only X8R8G8B8 combinations: nothing while the desktop is R5G6B5, and a match as
  // soon as it is X8R8G8B8 (asked on every call).
  adapter.deviceTypes = {{D3DFMT_X8R8G8B8, kAnyFormat, kAnyWindowed}};
  // A second fake, because the first was built before the adapter's rules were narrowed.
  FakeDirect3D9 only32({adapter});
  // One scope spans both calls, so the only thing that changes between them is the desktop format
  // of the fake.
  FrameworkStateScope state(&only32);
  DeviceSettings result = {};
  EXPECT_EQ(FindValidDeviceSettings(&result, &input, &options), DX_E_NO_DEVICE);
  // Changes the adapter held by the fake, not the local one it was built from. The second call
  // must see the new format without a new scope or fake.
  only32.adapters[0].desktop.Format = D3DFMT_X8R8G8B8;
  // An ASSERT, because the lines below read the result, which a failed call leaves unfilled.
  ASSERT_EQ(FindValidDeviceSettings(&result, &input, &options), S_OK);
  EXPECT_EQ(result.adapterFormat, D3DFMT_X8R8G8B8);
  EXPECT_EQ(result.presentParams.Windowed, 1);
}

// Looks at the wish first and the outcome second. Unlike a window, full screen does not follow the
// 16-bit desktop format: X8R8G8B8 is wished, while the size does come from the desktop.
TEST(Matching, FullScreenDefaultsOnA16BitDesktop) {
  FakeAdapter adapter = Card("Card", D3DFMT_R5G6B5, 1280, 1024);
  FakeDirect3D9 direct3D({adapter});
  DeviceSettings input = {};
  input.presentParams.Windowed = 0;
  const MatchOptions options = Options({{&MatchOptions::windowed, MATCH_PRESERVE}});
  {
    // The block ends this scope before Match opens its own on the same fake.
    FrameworkStateScope state(&direct3D);
    // These are the settings that RankDeviceCombo compares combinations with. They may name
    // something the card lacks: D32 is wished here although Card does not list it, and the final
    // settings then take D24X8.
    const DeviceSettings optimal = BuildOptimalSettings(input, options);
    EXPECT_EQ(optimal.adapterFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(optimal.presentParams.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(optimal.presentParams.BackBufferWidth, 1280u);
    EXPECT_EQ(optimal.presentParams.BackBufferHeight, 1024u);
    EXPECT_EQ(optimal.presentParams.AutoDepthStencilFormat, D3DFMT_D32);
  }
  EXPECT_EQ(Match(direct3D, &input, &options),
            "adapter 0 X8R8G8B8/X8R8G8B8 full-screen 1280x1024 ms NONE/0 depth D24X8 auto flags 2");
}

// Hardware vertex processing in the input acts as a filter of its own, without a preserved option:
// a device without transform and lighting is turned down. Software processing or no flag at all
// sets no such condition.
TEST(Matching, VertexProcessingFlagsOfTheInput) {
  struct Case {
    const char* name;
    DWORD deviceCaps;
    DWORD inputFlags;
    bool found;
  } cases[] = {
      {"hardware wished, device has it", D3DDEVCAPS_HWTRANSFORMANDLIGHT,
       D3DCREATE_HARDWARE_VERTEXPROCESSING, true},
      {"hardware wished, device lacks it", 0, D3DCREATE_HARDWARE_VERTEXPROCESSING, false},
      {"software wished, device lacks it", 0, D3DCREATE_SOFTWARE_VERTEXPROCESSING, true},
      {"no flags, device lacks it", 0, 0, true},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeAdapter adapter = Card("Card", D3DFMT_X8R8G8B8, 1280, 1024);
    // The capability belongs to the adapter and has to be set before the fake is built.
    adapter.caps.DevCaps = c.deviceCaps;
    FakeDirect3D9 direct3D({adapter});
    DeviceSettings input = StartupRequestInput();
    input.behaviorFlags = c.inputFlags;
    const std::string result = Match(direct3D, &input, &kStartupOptions);
    // Whether a match was found is read from the returned string. The message prints it, so a
    // failure shows which settings came out.
    EXPECT_EQ(result != "DX_E_NO_DEVICE", c.found) << result;
  }
}

TEST(FindValidDeviceSettings, Contract) {
  FakeDirect3D9 direct3D({Card("Card", D3DFMT_X8R8G8B8, 1280, 1024)});
  FrameworkStateScope state(&direct3D);
  const DeviceSettings input = StartupRequestInput();

  // Out missing: nothing else happens.
  EXPECT_EQ(FindValidDeviceSettings(nullptr, &input, &kStartupOptions), E_INVALIDARG);
  // The null check has to come before the enumeration and the question for the desktop mode;
  // either would show up in the call count.
  EXPECT_EQ(direct3D.calls.Total(), 0);

  // Out may be the input.
  DeviceSettings inOut = StartupRequestInput();
  // Input and result share storage here, so the input must have been read completely before the
  // result is written.
  ASSERT_EQ(FindValidDeviceSettings(&inOut, &inOut, &kStartupOptions), S_OK);
  EXPECT_EQ(Summary(inOut),
            "adapter 0 X8R8G8B8/X8R8G8B8 windowed 640x480 ms NONE/0 depth D24X8 auto flags 2");

  // No match: out untouched.
  DeviceSettings impossible = StartupRequestInput();
  // The fake has one adapter, ordinal 0. Preserving ordinal 3 leaves no compatible combination,
  // whatever the other fields say.
  impossible.adapterOrdinal = 3;
  const MatchOptions preserveAdapter = Options({{&MatchOptions::adapterOrdinal, MATCH_PRESERVE}});
  // Values that no match here could produce, such as a 1x2 back buffer, so that a write on the
  // failure path would show.
  DeviceSettings out = Current(5, D3DFMT_A8R8G8B8, 0, 1, 2);
  const DeviceSettings before = out;
  EXPECT_EQ(FindValidDeviceSettings(&out, &impossible, &preserveAdapter), DX_E_NO_DEVICE);
  // Compares the whole structure, so a partly written result fails as well, also in fields that
  // Summary leaves out.
  EXPECT_EQ(memcmp(&out, &before, sizeof out), 0);
}

TEST(FindValidDeviceSettings, EmptyCatalogueAsksNothingMore) {
  FakeDirect3D9 direct3D({Card("Broken", D3DFMT_X8R8G8B8, 1280, 1024)});
  // With its capabilities refused the adapter yields no usable device, and the catalogue has
  // nothing to match against.
  direct3D.adapters[0].capsResult = D3DERR_NOTAVAILABLE;
  FrameworkStateScope state(&direct3D);
  // Builds the catalogue up front. Its calls are then cleared from the count, so what remains to
  // be counted belongs to FindValidDeviceSettings alone: with nothing to match it must not even
  // ask for the desktop mode.
  ASSERT_NE(GetEnumeration(), nullptr);
  direct3D.calls.Reset();
  DeviceSettings out = {};
  EXPECT_EQ(FindValidDeviceSettings(&out, nullptr, nullptr), DX_E_NO_DEVICE);
  EXPECT_EQ(direct3D.calls.Total(), 0);
}

// Hand-made records for the steps that take one combination.
struct OneCombo {
  DXAdapterRecord adapter;
  DXDeviceRecord device;
  DXDeviceCombo combo;

  // The combination points at the adapter and device records beside it, so the object has to stay
  // where it was built: a copy would still point into the original. By default the device has
  // hardware transform and lighting, and the display mode and depth lists are left for the tests
  // to fill.
  OneCombo(D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat, UINT windowed) {
    device.caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    combo.adapterFormat = adapterFormat;
    combo.backBufferFormat = backBufferFormat;
    combo.windowed = windowed;
    // Parallel lists: entry i of the counts belongs to type i. A count of 1 means that quality 0
    // is the one valid level.
    combo.multiSampleTypes = {D3DMULTISAMPLE_NONE};
    combo.multiSampleQualityCounts = {1};
    combo.adapter = &adapter;
    combo.device = &device;
  }
};

// Distance is the width difference plus the height difference. For 1000x700, 1024x768 is 24 + 68 =
// 92 away and 800x600 is 200 + 100 = 300. A later mode must be strictly nearer to win, and it must
// be less than 100000 away to count at all.
TEST(FindClosestDisplayMode, Table) {
  struct Case {
    const char* name;
    std::vector<D3DDISPLAYMODE> modes;
    UINT windowed;
    UINT width, height;
    HRESULT hr;
    std::string expected;
  } cases[] = {
      {"1024x768 (92) beats 800x600 (300)",
       {Mode(800, 600, D3DFMT_X8R8G8B8), Mode(1024, 768, D3DFMT_X8R8G8B8, 75)},
       0,
       1000,
       700,
       S_OK,
       "1024x768@75 X8R8G8B8"},
      {"equal distance: the earlier",
       {Mode(1010, 700, D3DFMT_X8R8G8B8), Mode(990, 700, D3DFMT_X8R8G8B8)},
       0,
       1000,
       700,
       S_OK,
       "1010x700@60 X8R8G8B8"},
      {"equal distance, other order",
       {Mode(990, 700, D3DFMT_X8R8G8B8), Mode(1010, 700, D3DFMT_X8R8G8B8)},
       0,
       1000,
       700,
       S_OK,
       "990x700@60 X8R8G8B8"},
      {"an exact mode ends the scan",
       {Mode(1000, 700, D3DFMT_X8R8G8B8, 60), Mode(1000, 700, D3DFMT_X8R8G8B8, 85)},
       0,
       1000,
       700,
       S_OK,
       "1000x700@60 X8R8G8B8"},
      {"modes of other formats do not count",
       {Mode(640, 480, D3DFMT_R5G6B5), Mode(800, 600, D3DFMT_X8R8G8B8)},
       0,
       640,
       480,
       S_OK,
       "800x600@60 X8R8G8B8"},
      {"no mode of the format: the desired mode, E_FAIL",
       {Mode(640, 480, D3DFMT_R5G6B5)},
       0,
       640,
       480,
       E_FAIL,
       "640x480@0 UNKNOWN"},
      {"100000 away is too far",
       {Mode(100640, 480, D3DFMT_X8R8G8B8)},
       0,
       640,
       480,
       E_FAIL,
       "640x480@0 UNKNOWN"},
      {"99999 away is near enough",
       {Mode(100639, 480, D3DFMT_X8R8G8B8)},
       0,
       640,
       480,
       S_OK,
       "100639x480@60 X8R8G8B8"},
      {"windowed: the desired mode",
       {Mode(800, 600, D3DFMT_X8R8G8B8)},
       1,
       640,
       480,
       S_OK,
       "640x480@0 UNKNOWN"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    OneCombo one(D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, c.windowed);
    one.adapter.displayModes = c.modes;
    // Refresh rate 0 and an unknown format mark the desired mode. Where the table expects "@0
    // UNKNOWN" the wish was handed back unchanged; a mode from the list brings its own rate and
    // format.
    D3DDISPLAYMODE desired = {c.width, c.height, 0, D3DFMT_UNKNOWN};
    D3DDISPLAYMODE closest = {};
    // The output is checked after E_FAIL too, since the function fills it with the desired mode in
    // that case.
    EXPECT_EQ(FindClosestDisplayMode(one.combo, desired, &closest), c.hr);
    EXPECT_EQ(std::to_string(closest.Width) + "x" + std::to_string(closest.Height) + "@" +
                  std::to_string(closest.RefreshRate) + " " + FormatName(closest.Format),
              c.expected);
  }
}

TEST(IsComboCompatible, PreservedFields) {
  using M = MatchOptions;
  struct Case {
    const char* name;
    UINT M::*group;  // the one group preserved (depth and stencil: see both)
    bool both;       // depth and stencil both preserved
    void (*wish)(DeviceSettings&);
    bool compatible;
  } cases[] = {
      {"adapter equal", &M::adapterOrdinal, false, [](DeviceSettings&) {}, true},
      {"adapter differs", &M::adapterOrdinal, false,
       [](DeviceSettings& s) { s.adapterOrdinal = 1; }, false},
      {"windowed equal", &M::windowed, false,
       [](DeviceSettings& s) { s.presentParams.Windowed = 1; }, true},
      {"windowed differs", &M::windowed, false, [](DeviceSettings&) {}, false},
      {"adapter format equal", &M::adapterFormat, false,
       [](DeviceSettings& s) { s.adapterFormat = D3DFMT_X8R8G8B8; }, true},
      {"adapter format differs", &M::adapterFormat, false,
       [](DeviceSettings& s) { s.adapterFormat = D3DFMT_R5G6B5; }, false},
      {"resolution: a mode of the adapter format, also when windowed", &M::resolution, false,
       [](DeviceSettings& s) {
         // 1024x768 is listed with the combination's adapter format. The combination is windowed
         // and the check still applies, although BuildValidSettings puts no such limit on a
         // window's size.
         s.presentParams.BackBufferWidth = 1024;
         s.presentParams.BackBufferHeight = 768;
       },
       true},
      {"resolution: only a mode of another format", &M::resolution, false,
       [](DeviceSettings& s) {
         // The size is listed, but as an R5G6B5 mode, and the combination's adapter format is
         // X8R8G8B8.
         s.presentParams.BackBufferWidth = 800;
         s.presentParams.BackBufferHeight = 600;
       },
       false},
      {"resolution: 640x480 is no mode here", &M::resolution, false,
       [](DeviceSettings& s) {
         s.presentParams.BackBufferWidth = 640;
         s.presentParams.BackBufferHeight = 480;
       },
       false},
      {"back-buffer format equal", &M::backBufferFormat, false,
       [](DeviceSettings& s) { s.presentParams.BackBufferFormat = D3DFMT_A8R8G8B8; }, true},
      {"back-buffer format differs", &M::backBufferFormat, false,
       [](DeviceSettings& s) { s.presentParams.BackBufferFormat = D3DFMT_X8R8G8B8; }, false},
      {"multisample type with a quality to spare", &M::multiSample, false,
       [](DeviceSettings& s) {
         s.presentParams.MultiSampleType = D3DMULTISAMPLE_4_SAMPLES;
         // Four samples come with a count of 3, which makes 0, 1 and 2 the valid qualities. This
         // is the last one.
         s.presentParams.MultiSampleQuality = 2;
       },
       true},
      {"multisample quality equal to the count", &M::multiSample, false,
       [](DeviceSettings& s) {
         s.presentParams.MultiSampleType = D3DMULTISAMPLE_4_SAMPLES;
         // One past the last valid quality: the comparison with the count has to be strict.
         s.presentParams.MultiSampleQuality = 3;
       },
       false},
      {"multisample type not offered", &M::multiSample, false,
       [](DeviceSettings& s) { s.presentParams.MultiSampleType = D3DMULTISAMPLE_2_SAMPLES; },
       false},
      {"depth bits: D24X8 against D24S8", &M::depthFormat, false,
       [](DeviceSettings& s) { s.presentParams.AutoDepthStencilFormat = D3DFMT_D24X8; }, true},
      {"depth bits: D32 not offered", &M::depthFormat, false,
       [](DeviceSettings& s) { s.presentParams.AutoDepthStencilFormat = D3DFMT_D32; }, false},
      {"depth: UNKNOWN is not checked", &M::depthFormat, false, [](DeviceSettings&) {}, true},
      {"stencil bits: D24X4S4 has 4, not 8", &M::stencilFormat, false,
       [](DeviceSettings& s) { s.presentParams.AutoDepthStencilFormat = D3DFMT_D24X4S4; }, false},
      {"stencil bits: D32 has none, like D16", &M::stencilFormat, false,
       [](DeviceSettings& s) { s.presentParams.AutoDepthStencilFormat = D3DFMT_D32; }, true},
      {"both: the exact format", nullptr, true,
       [](DeviceSettings& s) { s.presentParams.AutoDepthStencilFormat = D3DFMT_D24S8; }, true},
      {"both: same bits, other format", nullptr, true,
       [](DeviceSettings& s) { s.presentParams.AutoDepthStencilFormat = D3DFMT_D24FS8; }, false},
      {"hardware vertex processing needs the device's", nullptr, false,
       [](DeviceSettings& s) { s.behaviorFlags = D3DCREATE_HARDWARE_VERTEXPROCESSING; }, false},
      {"software vertex processing does not", nullptr, false,
       [](DeviceSettings& s) { s.behaviorFlags = D3DCREATE_SOFTWARE_VERTEXPROCESSING; }, true},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Windowed X8R8G8B8/A8R8G8B8 on a device without hardware T&L.
    OneCombo one(D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, 1);
    // Without this the case that wishes for hardware vertex processing would pass, since OneCombo
    // grants the capability.
    one.device.caps.DevCaps = 0;
    one.adapter.displayModes = {Mode(1024, 768, D3DFMT_X8R8G8B8), Mode(800, 600, D3DFMT_R5G6B5)};
    one.combo.multiSampleTypes = {D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_4_SAMPLES};
    one.combo.multiSampleQualityCounts = {1, 3};
    // Depth and stencil are judged by bits when preserved singly: this list offers 16 or 24 depth
    // bits and 0 or 8 stencil bits. Preserved together they ask for the format itself, so D24FS8
    // fails although its 24 and 8 bits equal those of D24S8.
    one.combo.depthStencilFormats = {D3DFMT_D16, D3DFMT_D24S8};
    DeviceSettings input = {};
    c.wish(input);
    // Starts with nothing preserved, so that a rejection can come only from the group under test
    // or from the vertex processing flag.
    MatchOptions options = {};
    if (c.group) options.*c.group = MATCH_PRESERVE;
    if (c.both) options.depthFormat = options.stencilFormat = MATCH_PRESERVE;
    EXPECT_EQ(IsComboCompatible(one.combo, input, options), c.compatible);
  }
}

TEST(IsComboCompatible, DepthPreservedNeedsAListedFormat) {
  // The list of depth formats stays empty throughout this test.
  OneCombo one(D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, 1);
  DeviceSettings input = {};
  MatchOptions options = {};
  options.depthFormat = MATCH_PRESERVE;
  EXPECT_TRUE(IsComboCompatible(one.combo, input, options)) << "UNKNOWN asks for nothing";
  input.presentParams.AutoDepthStencilFormat = D3DFMT_D16;
  EXPECT_FALSE(IsComboCompatible(one.combo, input, options)) << "empty list";
  // Now stencil alone. D16 wishes 0 stencil bits, but an empty list has no format that could
  // supply even that.
  options = {};
  options.stencilFormat = MATCH_PRESERVE;
  EXPECT_FALSE(IsComboCompatible(one.combo, input, options)) << "empty list";
}

TEST(RankDeviceCombo, FormatClosenessInSinglePrecision) {
  // Only the adapter format scores: every other criterion misses.
  struct Case {
    const char* name;
    D3DFORMAT combo, optimal;
    // The expected value is built from the same float steps as the score, since it is compared
    // exactly: 0.9f - 0.2f * 2.0f comes out just below 0.5f. The second number is the readable
    // value, checked with a tolerance.
    float expected, about;
  } cases[] = {
      {"equal", D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, 1.0f, 1.0f},
      {"2 bits apart (10 against 8)", D3DFMT_A2R10G10B10, D3DFMT_X8R8G8B8, 0.9f - 0.2f * 2.0f,
       0.5f},
      {"3 bits apart (5 against 8)", D3DFMT_R5G6B5, D3DFMT_X8R8G8B8, 0.9f - 0.2f * 3.0f, 0.3f},
      {"4 bits apart", D3DFMT_A4R4G4B4, D3DFMT_X8R8G8B8, 0.9f - 0.2f * 4.0f, 0.1f},
      {"5 bits apart: nothing", D3DFMT_R5G6B5, D3DFMT_A2R10G10B10, 0.0f, 0.0f},
      {"6 bits apart: nothing", D3DFMT_R3G3B2, D3DFMT_X8R8G8B8, 0.0f, 0.0f},
      {"8 bits apart: nothing", D3DFMT_A8, D3DFMT_X8R8G8B8, 0.0f, 0.0f},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A back buffer with 2-bit channels against a wish of 16 is 14 bits off and scores nothing.
    // The closeness is 0.9 - 0.2 per bit and stops counting from 5 bits on, where it would turn
    // negative: 0.9 - 1.0.
    OneCombo one(c.combo, D3DFMT_A8R3G3B2, 1);
    one.device.caps.DevCaps = 0;
    DeviceSettings optimal = {};
    // An ordinal that differs from the combination's keeps the 1000 adapter points out. The zeroed
    // Windowed field likewise misses the windowed combination and its 10 points.
    optimal.adapterOrdinal = 9;
    optimal.adapterFormat = c.optimal;
    optimal.presentParams.BackBufferFormat = D3DFMT_A16B16G16R16;  // 14 bits off A8R3G3B2
    // The combination offers D3DMULTISAMPLE_NONE alone, so the multisample point is missed too.
    optimal.presentParams.MultiSampleType = D3DMULTISAMPLE_16_SAMPLES;
    const float score = RankDeviceCombo(one.combo, optimal, Mode(1280, 1024, D3DFMT_X8R8G8B8));
    EXPECT_EQ(score, c.expected);
    EXPECT_NEAR(score, c.about, 1e-6f);
  }
}

TEST(RankDeviceCombo, Criteria) {
  // Against the start-up's optimal settings a windowed X8R8G8B8 combination that has
  // everything scores 1000 + 10 + 1 + 1 + 0.1 + 1 + 1 + 0.1 + 1 + 1.
  struct Case {
    const char* name;
    // Each case alters one aspect of a combination that otherwise has everything, so the
    // difference from 1016.2 is the weight of that aspect. Full screen loses 10 and gains 0.1,
    // giving 1006.3. Without transform and lighting both the vertex processing point and the 0.1
    // bonus go, giving 1015.1.
    void (*change)(OneCombo&, DeviceSettings& optimal, D3DDISPLAYMODE& desktop);
    float expected;
  } cases[] = {
      {"everything", [](OneCombo&, DeviceSettings&, D3DDISPLAYMODE&) {}, 1016.2f},
      {"another adapter",
       [](OneCombo& o, DeviceSettings&, D3DDISPLAYMODE&) { o.combo.adapterOrdinal = 1; }, 16.2f},
      {"full screen: no windowed match, the desktop bonus",
       [](OneCombo& o, DeviceSettings&, D3DDISPLAYMODE&) { o.combo.windowed = 0; }, 1006.3f},
      {"full screen on a 16-bit desktop: X8R8G8B8 gets the desktop bonus",
       [](OneCombo& o, DeviceSettings&, D3DDISPLAYMODE& d) {
         o.combo.windowed = 0;
         // The bonus normally asks for the desktop's own format. With a 16-bit desktop X8R8G8B8
         // earns it instead, so the score equals that of the 32-bit desktop.
         d.Format = D3DFMT_R5G6B5;
       },
       1006.3f},
      {"full screen on a 10-bit desktop: no desktop bonus",
       [](OneCombo& o, DeviceSettings&, D3DDISPLAYMODE& d) {
         o.combo.windowed = 0;
         d.Format = D3DFMT_A2R10G10B10;
       },
       1006.2f},
      {"no hardware transform and lighting",
       [](OneCombo& o, DeviceSettings&, D3DDISPLAYMODE&) { o.device.caps.DevCaps = 0; }, 1015.1f},
      {"mixed vertex processing wished",
       [](OneCombo&, DeviceSettings& s, D3DDISPLAYMODE&) {
         // A device with hardware transform and lighting satisfies a mixed wish as well, so
         // nothing is lost.
         s.behaviorFlags = D3DCREATE_MIXED_VERTEXPROCESSING;
       },
       1016.2f},
      {"software vertex processing wished",
       [](OneCombo&, DeviceSettings& s, D3DDISPLAYMODE&) {
         // Costs the point for vertex processing but not the 0.1, which depends on the device and
         // not on the wish.
         s.behaviorFlags = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
       },
       1015.2f},
      {"no mode of the wished size in the adapter format",
       [](OneCombo& o, DeviceSettings&, D3DDISPLAYMODE&) {
         // The size is right but the format is not the combination's, so the resolution point is
         // lost.
         o.adapter.displayModes = {Mode(640, 480, D3DFMT_R5G6B5)};
       },
       1015.2f},
      {"A8R8G8B8 back buffer: 0.9, and unlike the adapter format",
       [](OneCombo& o, DeviceSettings&, D3DDISPLAYMODE&) {
         // The channel widths are equal but the format is not, which gives 0.9 in place of 1. The
         // other 0.1 goes because the back buffer no longer equals the adapter format: 1016.2 -
         // 0.1 - 0.1 = 1016.0.
         o.combo.backBufferFormat = D3DFMT_A8R8G8B8;
       },
       1016.0f},
      {"no multisample type of the wish",
       [](OneCombo& o, DeviceSettings&, D3DDISPLAYMODE&) {
         o.combo.multiSampleTypes = {D3DMULTISAMPLE_2_SAMPLES};
       },
       1015.2f},
      {"multisample quality not above the wish",
       [](OneCombo&, DeviceSettings& s, D3DDISPLAYMODE&) {
         // The quality count of the type is 1, so quality 1 is already out of range and the whole
         // point is lost.
         s.presentParams.MultiSampleQuality = 1;
       },
       1015.2f},
      {"no D32",
       [](OneCombo& o, DeviceSettings&, D3DDISPLAYMODE&) {
         // Depth scores by exact match: D24X8 earns no part of the point for a D32 wish. Nearness
         // of depth formats matters later, when BuildValidSettings picks one from the list.
         o.combo.depthStencilFormats = {D3DFMT_D24X8};
       },
       1015.2f},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    OneCombo one(D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, 1);
    one.adapter.displayModes = {Mode(640, 480, D3DFMT_X8R8G8B8)};
    one.combo.depthStencilFormats = {D3DFMT_D24X8, D3DFMT_D32};
    DeviceSettings optimal = {};
    optimal.adapterFormat = D3DFMT_X8R8G8B8;
    optimal.behaviorFlags = D3DCREATE_HARDWARE_VERTEXPROCESSING;
    optimal.presentParams.Windowed = 1;
    optimal.presentParams.BackBufferWidth = 640;
    optimal.presentParams.BackBufferHeight = 480;
    optimal.presentParams.BackBufferFormat = D3DFMT_X8R8G8B8;
    optimal.presentParams.AutoDepthStencilFormat = D3DFMT_D32;
    D3DDISPLAYMODE desktop = Mode(1280, 1024, D3DFMT_X8R8G8B8);
    // Runs after the defaults are in place, because it overwrites some of them.
    c.change(one, optimal, desktop);
    // The score is a sum of rounded floats, so a few units in the last place are allowed. Near
    // 1000 that is far less than 0.1, the smallest weight in the table.
    EXPECT_FLOAT_EQ(RankDeviceCombo(one.combo, optimal, desktop), c.expected);
  }
}

// BuildValidSettings on one hand-made combination of adapter 0 of a fake.
struct BuildFixture {
  FakeDirect3D9 direct3D{{Card("Card", D3DFMT_X8R8G8B8, 1280, 1024)}};
  // The scope holds a pointer to the fake, so the fake has to be declared first: members are built
  // in this order and destroyed in reverse.
  FrameworkStateScope state{&direct3D};
  OneCombo one{D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, 1};
};

// Depth distance and stencil distance are added and the lowest sum wins, the earlier format on a
// tie. Closest to D24S8 without having it: D24X4S4 is 0 + 4, D24X8 0 + 8, D16 8 + 8 and D32 8 + 8,
// so D24X4S4 is chosen. An ignored depth wishes four times the back buffer's channel width, an
// ignored stencil wishes 0 bits.
TEST(BuildValidSettings, DepthStencilRanks) {
  // The order matters for ties. With a preserved depth of 15 bits, D16 is 1 depth bit off and
  // D15S1 has 1 stencil bit too many. Plain distances would tie and D16 comes first, so a missed
  // preserved value has to weigh more than a distance.
  const std::vector<D3DFORMAT> all = {D3DFMT_D16,   D3DFMT_D15S1,   D3DFMT_D24X8,
                                      D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D32};
  struct Case {
    const char* name;
    UINT depth, stencil;  // match types
    D3DFORMAT wish;
    D3DFORMAT backBuffer;
    std::vector<D3DFORMAT> list;
    D3DFORMAT chosen;
  } cases[] = {
      {"ignored: 4 x 8 colour bits of depth, least stencil", MATCH_IGNORE, MATCH_IGNORE, D3DFMT_D16,
       D3DFMT_X8R8G8B8, all, D3DFMT_D32},
      {"ignored, 16-bit back buffer: 20 bits, D16 before D24X8 on a tie", MATCH_IGNORE,
       MATCH_IGNORE, D3DFMT_UNKNOWN, D3DFMT_R5G6B5, all, D3DFMT_D16},
      {"ignored, without D16: D24X8",
       MATCH_IGNORE,
       MATCH_IGNORE,
       D3DFMT_UNKNOWN,
       D3DFMT_R5G6B5,
       {D3DFMT_D15S1, D3DFMT_D24X8, D3DFMT_D24S8},
       D3DFMT_D24X8},
      {"closest to D24S8", MATCH_CLOSEST, MATCH_CLOSEST, D3DFMT_D24S8, D3DFMT_X8R8G8B8, all,
       D3DFMT_D24S8},
      {"closest to D24S8 without it: D24X4S4",
       MATCH_CLOSEST,
       MATCH_CLOSEST,
       D3DFMT_D24S8,
       D3DFMT_X8R8G8B8,
       {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24X4S4, D3DFMT_D32},
       D3DFMT_D24X4S4},
      {"closest depth only: stencil as few as possible", MATCH_CLOSEST, MATCH_IGNORE, D3DFMT_D24S8,
       D3DFMT_X8R8G8B8, all, D3DFMT_D24X8},
      {"preserved depth of D15S1: 15 bits, stencil ignored", MATCH_PRESERVE, MATCH_IGNORE,
       D3DFMT_D15S1, D3DFMT_X8R8G8B8, all, D3DFMT_D15S1},
      {"preserved stencil of D24S8, depth ignored: 32 bits wished", MATCH_IGNORE, MATCH_PRESERVE,
       D3DFMT_D24S8, D3DFMT_X8R8G8B8, all, D3DFMT_D24S8},
      {"preserved depth of D16 not offered: the first with the least stencil",
       MATCH_PRESERVE,
       MATCH_IGNORE,
       D3DFMT_D16,
       D3DFMT_X8R8G8B8,
       {D3DFMT_D24S8, D3DFMT_D24X8},
       D3DFMT_D24X8},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildFixture f;
    // Sets the wished depth when depth is ignored: X8R8G8B8 asks for 4 x 8 = 32 bits, R5G6B5 for 4
    // x 5 = 20.
    f.one.combo.backBufferFormat = c.backBuffer;
    f.one.combo.depthStencilFormats = c.list;
    DeviceSettings input = {};
    input.presentParams.AutoDepthStencilFormat = c.wish;
    MatchOptions options = {};
    options.depthFormat = c.depth;
    options.stencilFormat = c.stencil;
    // Called without the filter before it. IsComboCompatible would reject a combination that lacks
    // the preserved D16, but this step still has to pick something: both formats miss the depth
    // alike, and D24X8 wins on stencil.
    const DeviceSettings valid = BuildValidSettings(f.one.combo, input, options);
    EXPECT_EQ(FormatName(valid.presentParams.AutoDepthStencilFormat), FormatName(c.chosen));
    // A non-empty list of depth formats switches the automatic depth-stencil on, whatever the
    // match types are.
    EXPECT_EQ(valid.presentParams.EnableAutoDepthStencil, TRUE);
  }
}

// Closeness goes by the numeric value of the type, where NONE is 0 and non-maskable is 1. A wish
// for 3 is 1 away from both 2 and 4, so the earlier 2 is kept. The quality is then the smaller of
// the wish and the last valid level.
TEST(BuildValidSettings, MultiSampleChoice) {
  struct Case {
    const char* name;
    UINT match;
    D3DMULTISAMPLE_TYPE wish;
    DWORD quality;
    std::string chosen;
  } cases[] = {
      {"closest to 3 among 0, 2, 4: 2 (4 ties later)", MATCH_CLOSEST, D3DMULTISAMPLE_3_SAMPLES, 9,
       "2/2"},
      {"closest keeps a lower wished quality", MATCH_CLOSEST, D3DMULTISAMPLE_3_SAMPLES, 1, "2/1"},
      {"closest to 16: 4, at most its last quality", MATCH_CLOSEST, D3DMULTISAMPLE_16_SAMPLES, 99,
       "4/4"},
      {"closest to NONE", MATCH_CLOSEST, D3DMULTISAMPLE_NONE, 5, "NONE/0"},
      {"closest to 1 (non-maskable): NONE comes first", MATCH_CLOSEST, D3DMULTISAMPLE_NONMASKABLE,
       5, "NONE/0"},
      {"preserved: the wish as it is", MATCH_PRESERVE, D3DMULTISAMPLE_8_SAMPLES, 7, "8/7"},
      {"ignored: NONE", MATCH_IGNORE, D3DMULTISAMPLE_4_SAMPLES, 1, "NONE/0"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildFixture f;
    f.one.combo.multiSampleTypes = {D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_2_SAMPLES,
                                    D3DMULTISAMPLE_4_SAMPLES};
    // The last valid qualities are one less: 0 for NONE, 2 for two samples and 4 for four. A wish
    // of 9 with two samples becomes 2, and a wish of 1 stays.
    f.one.combo.multiSampleQualityCounts = {1, 3, 5};
    DeviceSettings input = {};
    input.presentParams.MultiSampleType = c.wish;
    input.presentParams.MultiSampleQuality = c.quality;
    MatchOptions options = {};
    options.multiSample = c.match;
    // A preserved wish is copied without a look at these lists, so 8 samples at quality 7 come
    // through although the combination does not offer them.
    const DeviceSettings valid = BuildValidSettings(f.one.combo, input, options);
    EXPECT_EQ(MultiSampleName(valid.presentParams.MultiSampleType) + "/" +
                  std::to_string(valid.presentParams.MultiSampleQuality),
              c.chosen);
  }
}

// The discard flag is added only when a depth-stencil format was chosen, and a preserved wish is
// left alone even then. Ignoring drops the wished lockable flag, while closest keeps it next to
// discard.
TEST(BuildValidSettings, PresentationFlags) {
  const DWORD discard = D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;
  const DWORD lockable = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  struct Case {
    const char* name;
    UINT match;
    DWORD wish;
    bool depthListed;
    DWORD flags;
  } cases[] = {
      {"preserved as they are", MATCH_PRESERVE, lockable, true, lockable},
      {"closest: the wish and discard", MATCH_CLOSEST, lockable, true, lockable | discard},
      {"closest without depth-stencil: the wish", MATCH_CLOSEST, lockable, false, lockable},
      {"ignored: discard", MATCH_IGNORE, lockable, true, discard},
      {"ignored without depth-stencil: none", MATCH_IGNORE, lockable, false, 0},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildFixture f;
    // Otherwise the list stays empty as OneCombo leaves it, and no automatic depth-stencil is set
    // up.
    if (c.depthListed) f.one.combo.depthStencilFormats = {D3DFMT_D24X8};
    DeviceSettings input = {};
    input.presentParams.Flags = c.wish;
    MatchOptions options = {};
    options.presentFlags = c.match;
    const DeviceSettings valid = BuildValidSettings(f.one.combo, input, options);
    EXPECT_EQ(valid.presentParams.Flags, c.flags);
    EXPECT_EQ(valid.presentParams.EnableAutoDepthStencil, c.depthListed ? TRUE : FALSE);
  }
}

// A window takes the wished size as it is, or 640x480 when the size is ignored. Full screen goes
// through the modes: for 1000x700 the nearest is 1024x768, 24 + 68 = 92 away. A preserved size is
// not adjusted, even where no mode has it.
TEST(BuildValidSettings, BackBufferSize) {
  struct Case {
    const char* name;
    UINT windowed;
    UINT match;
    UINT width, height;
    std::string size;
  } cases[] = {
      {"windowed, ignored: 640x480", 1, MATCH_IGNORE, 100, 100, "640x480"},
      {"windowed, closest: the wish, modes or not", 1, MATCH_CLOSEST, 900, 600, "900x600"},
      {"full screen, ignored: the mode nearest the desktop", 0, MATCH_IGNORE, 100, 100,
       "1280x1024"},
      {"full screen, closest: the nearest mode", 0, MATCH_CLOSEST, 1000, 700, "1024x768"},
      {"full screen, preserved: the wish", 0, MATCH_PRESERVE, 1000, 700, "1000x700"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildFixture f;
    f.one.combo.windowed = c.windowed;
    // These are the modes searched for the nearest size. The desktop size for the ignored case
    // comes from the fixture's fake, whose adapter 0 runs at 1280x1024.
    f.one.adapter.displayModes = {Mode(800, 600, D3DFMT_X8R8G8B8), Mode(1024, 768, D3DFMT_X8R8G8B8),
                                  Mode(1280, 1024, D3DFMT_X8R8G8B8)};
    DeviceSettings input = {};
    input.presentParams.BackBufferWidth = c.width;
    input.presentParams.BackBufferHeight = c.height;
    MatchOptions options = {};
    options.resolution = c.match;
    const DeviceSettings valid = BuildValidSettings(f.one.combo, input, options);
    EXPECT_EQ(std::to_string(valid.presentParams.BackBufferWidth) + "x" +
                  std::to_string(valid.presentParams.BackBufferHeight),
              c.size);
    EXPECT_EQ(valid.presentParams.Windowed, static_cast<BOOL>(c.windowed));
  }
}

}  // namespace
