// The adapter catalogue built from fake adapters: names, mode filter, the formats
// tried, the combinations and their lists, dropped adapters, and one build a process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DXEnumeration.h"
#include "FakeDirect3D9.h"
#include "FormatNames.h"
#include "FrameworkStateScope.h"

namespace {

// Gives one line per combination, such as "X8R8G8B8/A8R8G8B8 windowed": adapter format first, then
// back buffer, then mode.
std::string Describe(const DXDeviceCombo& combo) {
  return FormatName(combo.adapterFormat) + "/" + FormatName(combo.backBufferFormat) +
         (combo.windowed ? " windowed" : " full-screen");
}

// Keeps the catalogue's order, so the tests that compare this list check the order as well as the
// content. An adapter without a device makes at(0) throw, which gtest reports as a failure.
std::vector<std::string> Combos(const DXAdapterRecord& adapter) {
  std::vector<std::string> combos;
  for (const auto& combo : adapter.devices.at(0)->combos) combos.push_back(Describe(*combo));
  return combos;
}

std::vector<std::string> Names(const std::vector<D3DFORMAT>& formats) {
  std::vector<std::string> names;
  for (D3DFORMAT format : formats) names.push_back(FormatName(format));
  return names;
}

// Gives for example "X8R8G8B8 800x600@0"; a refresh rate of 0 is printed as it stands.
std::string Describe(const D3DDISPLAYMODE& mode) {
  return FormatName(mode.Format) + " " + std::to_string(mode.Width) + "x" +
         std::to_string(mode.Height) + "@" + std::to_string(mode.RefreshRate);
}

// Only the back-buffer formats given (any adapter format, both modes).
std::vector<FakeAdapter::DeviceTypeRule> BackBuffers(std::vector<D3DFORMAT> formats) {
  std::vector<FakeAdapter::DeviceTypeRule> rules;
  for (D3DFORMAT format : formats) rules.push_back({kAnyFormat, format, kAnyWindowed});
  return rules;
}

// An adapter whose caps query fails. It is left out of the catalogue but still takes up an
// ordinal, which is what the gaps in the name table depend on.
FakeAdapter Dropped(const std::string& description) {
  FakeAdapter adapter = AcceptingAdapter(description);
  adapter.capsResult = D3DERR_NOTAVAILABLE;
  return adapter;
}

// One pair of names equal apart from case is enough to put the suffix on all listed adapters, as
// "Beta (#1)" shows. The number is the adapter's ordinal, not its position in the list: with
// adapter 0 dropped, the two left are #1 and #2. The cut to 100 characters comes before the
// suffix, so the longest name here has 105 characters.
TEST(EnumerationDisplayNames, Table) {
  const std::string longText(150, 'x');
  const std::string cut(100, 'x');
  struct Case {
    const char* name;
    std::vector<FakeAdapter> adapters;
    std::vector<std::string> names;  // of the listed adapters
  } cases[] = {
      {"one adapter: its description", {AcceptingAdapter("Card")}, {"Card"}},
      {"distinct descriptions: no suffix",
       {AcceptingAdapter("Card A"), AcceptingAdapter("Card B")},
       {"Card A", "Card B"}},
      {"two differing only in case",
       {AcceptingAdapter("Card"), AcceptingAdapter("CARD")},
       {"Card (#0)", "CARD (#1)"}},
      {"three of which two match: all three suffixed",
       {AcceptingAdapter("Alpha"), AcceptingAdapter("Beta"), AcceptingAdapter("alpha")},
       {"Alpha (#0)", "Beta (#1)", "alpha (#2)"}},
      {"cut to 100 characters", {AcceptingAdapter(longText)}, {cut}},
      {"cut, then the suffix",
       {AcceptingAdapter(longText), AcceptingAdapter(longText)},
       {cut + " (#0)", cut + " (#1)"}},
      {"a dropped adapter does not count", {Dropped("Card"), AcceptingAdapter("Card")}, {"Card"}},
      {"suffix is the ordinal, gaps kept",
       {Dropped("X"), AcceptingAdapter("Card"), AcceptingAdapter("card")},
       {"Card (#1)", "card (#2)"}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the scope that takes its address, so it is destroyed after it. Each row gets
    // a new fake, scope and catalogue, and nothing carries over from the row before.
    FakeDirect3D9 direct3D(c.adapters);
    FrameworkStateScope state(&direct3D);
    DXEnumeration enumeration;
    ASSERT_EQ(enumeration.EnumerateAdapters(), S_OK);
    std::vector<std::string> names;
    for (const auto& adapter : enumeration.Adapters()) names.push_back(adapter->displayName);
    EXPECT_EQ(names, c.names);
  }
}

// A mode needs a width of at least 640 and a height of at least 480, both inclusive. Of the eight
// modes, 640x400, 512x384 and 639x1024 each miss one limit or both. The rest come out grouped by
// format, X8R8G8B8, then X1R5G5B5, then R5G6B5, although the X1R5G5B5 mode is listed first below.
// Inside a format the adapter's own order stays: 640x480 before 800x600.
TEST(Enumeration, ModeFilterKeepsAtLeast640x480InFormatOrder) {
  FakeAdapter adapter = AcceptingAdapter("Card");
  // The 800x600 mode has refresh rate 0 and is still kept, so the filter does not look at the
  // rate.
  adapter.modes = {
      Mode(640, 480, D3DFMT_X1R5G5B5),    Mode(640, 400, D3DFMT_X8R8G8B8, 70),
      Mode(512, 384, D3DFMT_X8R8G8B8),    Mode(640, 480, D3DFMT_X8R8G8B8),
      Mode(800, 600, D3DFMT_X8R8G8B8, 0), Mode(1024, 768, D3DFMT_R5G6B5, 75),
      Mode(639, 1024, D3DFMT_R5G6B5),     Mode(1280, 1024, D3DFMT_A8R8G8B8),
  };
  FakeDirect3D9 direct3D({adapter});
  FrameworkStateScope state(&direct3D);
  DXEnumeration enumeration;
  ASSERT_EQ(enumeration.EnumerateAdapters(), S_OK);

  // A8R8G8B8 is no adapter format: its modes are never asked for.
  std::vector<std::string> modes;
  for (const D3DDISPLAYMODE& mode : enumeration.Adapters().at(0)->displayModes) {
    modes.push_back(Describe(mode));
  }
  EXPECT_EQ(modes, (std::vector<std::string>{"X8R8G8B8 640x480@60", "X8R8G8B8 800x600@0",
                                             "X1R5G5B5 640x480@60", "R5G6B5 1024x768@75"}));
}

// The adapter formats tried are those with an accepted mode, followed by the desktop format if it
// is not among them already. Full-screen combinations depend on the adapter having some accepted
// mode, not on the format having one: in the first row A8R8G8B8 has no mode of its own and still
// gets them. In the last row 640x400 is filtered out, no mode is left, and only windowed
// combinations remain.
TEST(Enumeration, AdapterFormatsTried) {
  struct Case {
    const char* name;
    std::vector<D3DDISPLAYMODE> modes;
    D3DFORMAT desktop;
    std::vector<std::string> combos;
  } cases[] = {
      {"desktop format outside the four comes last",
       {Mode(640, 480, D3DFMT_X8R8G8B8)},
       D3DFMT_A8R8G8B8,
       {"X8R8G8B8/A8R8G8B8 full-screen", "X8R8G8B8/A8R8G8B8 windowed",
        "X8R8G8B8/X8R8G8B8 full-screen", "X8R8G8B8/X8R8G8B8 windowed",
        "A8R8G8B8/A8R8G8B8 full-screen", "A8R8G8B8/A8R8G8B8 windowed",
        "A8R8G8B8/X8R8G8B8 full-screen", "A8R8G8B8/X8R8G8B8 windowed"}},
      {"desktop format without modes after the formats with modes",
       {Mode(800, 600, D3DFMT_R5G6B5)},
       D3DFMT_X8R8G8B8,
       {"R5G6B5/A8R8G8B8 full-screen", "R5G6B5/A8R8G8B8 windowed", "R5G6B5/X8R8G8B8 full-screen",
        "R5G6B5/X8R8G8B8 windowed", "X8R8G8B8/A8R8G8B8 full-screen", "X8R8G8B8/A8R8G8B8 windowed",
        "X8R8G8B8/X8R8G8B8 full-screen", "X8R8G8B8/X8R8G8B8 windowed"}},
      {"desktop format with modes is tried once",
       {Mode(800, 600, D3DFMT_X8R8G8B8), Mode(1024, 768, D3DFMT_X8R8G8B8)},
       D3DFMT_X8R8G8B8,
       {"X8R8G8B8/A8R8G8B8 full-screen", "X8R8G8B8/A8R8G8B8 windowed",
        "X8R8G8B8/X8R8G8B8 full-screen", "X8R8G8B8/X8R8G8B8 windowed"}},
      {"no accepted mode: windowed combinations of the desktop format only",
       {Mode(640, 400, D3DFMT_X8R8G8B8)},
       D3DFMT_X8R8G8B8,
       {"X8R8G8B8/A8R8G8B8 windowed", "X8R8G8B8/X8R8G8B8 windowed"}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeAdapter adapter = AcceptingAdapter("Card");
    adapter.modes = c.modes;
    adapter.desktop.Format = c.desktop;
    // Two back-buffer formats keep the expected lists short: two adapter formats, two back buffers
    // and two window modes make the eight entries of the first row. A8R8G8B8 comes before
    // X8R8G8B8, and full-screen before windowed.
    adapter.deviceTypes = BackBuffers({D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8});
    FakeDirect3D9 direct3D({adapter});
    FrameworkStateScope state(&direct3D);
    DXEnumeration enumeration;
    ASSERT_EQ(enumeration.EnumerateAdapters(), S_OK);
    ASSERT_EQ(enumeration.Adapters().size(), 1u);
    EXPECT_EQ(Combos(*enumeration.Adapters()[0]), c.combos);
  }
}

// The adapter is used as AcceptingAdapter returns it, without modes, so there is one adapter
// format, the desktop's, and only windowed combinations. That leaves the back-buffer format as the
// one thing that varies, and the list shows all six in the order they are tried.
TEST(Enumeration, EveryBackBufferFormatInItsOrder) {
  FakeAdapter adapter = AcceptingAdapter("Card");
  FakeDirect3D9 direct3D({adapter});
  FrameworkStateScope state(&direct3D);
  DXEnumeration enumeration;
  ASSERT_EQ(enumeration.EnumerateAdapters(), S_OK);
  EXPECT_EQ(Combos(*enumeration.Adapters().at(0)),
            (std::vector<std::string>{"X8R8G8B8/A8R8G8B8 windowed", "X8R8G8B8/X8R8G8B8 windowed",
                                      "X8R8G8B8/A2R10G10B10 windowed", "X8R8G8B8/R5G6B5 windowed",
                                      "X8R8G8B8/A1R5G5B5 windowed", "X8R8G8B8/X1R5G5B5 windowed"}));
}

// The lists of the single windowed X8R8G8B8/X8R8G8B8 combination of one adapter.
struct ComboLists {
  // Stays false when the adapter was left out, which tells a removed combination from one that
  // exists with empty lists.
  bool present = false;
  std::vector<std::string> depthStencil;
  std::vector<int> types;
  // Runs parallel to types: entry i is the quality count of types[i], so both must have the same
  // length and order.
  std::vector<DWORD> qualities;
  std::vector<std::string> conflicts;
};

// Builds a catalogue from a changed copy of the adapter and copies the lists out as names and
// numbers. The copying matters: the combination belongs to the local catalogue and is gone when
// this function returns.
ComboLists ListsOf(const FakeAdapter& described) {
  FakeAdapter adapter = described;
  // A single rule for one adapter format, one back buffer and windowed mode 1 leaves at most one
  // combination, so combos.at(0) below cannot pick a wrong one. It replaces whatever device types
  // the caller set.
  adapter.deviceTypes = {{D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, 1}};
  FakeDirect3D9 direct3D({adapter});
  FrameworkStateScope state(&direct3D);
  DXEnumeration enumeration;
  ComboLists lists;
  // An adapter that loses its last combination is dropped as a whole, so the list of adapters is
  // empty here rather than holding a device without combinations.
  if (FAILED(enumeration.EnumerateAdapters()) || enumeration.Adapters().empty()) return lists;
  const DXDeviceCombo& combo = *enumeration.Adapters()[0]->devices.at(0)->combos.at(0);
  lists.present = true;
  lists.depthStencil = Names(combo.depthStencilFormats);
  for (D3DMULTISAMPLE_TYPE type : combo.multiSampleTypes) lists.types.push_back(type);
  lists.qualities = combo.multiSampleQualityCounts;
  // Written as depth format, plus sign, multisample type, for example "D16+4" or "D16+NONE".
  for (const MultiSampleConflict& conflict : combo.conflicts) {
    lists.conflicts.push_back(FormatName(conflict.depthStencilFormat) + "+" +
                              MultiSampleName(conflict.multiSampleType));
  }
  return lists;
}

// A depth format is listed when it passes two checks: it is usable with the adapter format, and it
// matches the adapter and back-buffer pair. In the second row all formats are usable, but the D16
// match is for an R5G6B5 back buffer, so only D24S8 is left for X8R8G8B8. In the third row D16
// matches but is not usable, which leaves D32.
TEST(Enumeration, DepthStencilFormats) {
  struct Case {
    const char* name;
    std::vector<FakeAdapter::FormatRule> depthFormats;
    std::vector<FakeAdapter::DepthMatchRule> depthMatches;
    std::vector<std::string> expected;
  } cases[] = {
      {"every candidate, in candidate order",
       {{kAnyFormat, kAnyFormat}},
       {{kAnyFormat, kAnyFormat, kAnyFormat}},
       {"D16", "D15S1", "D24X8", "D24S8", "D24X4S4", "D32"}},
      {"a format must also match the back buffer",
       {{kAnyFormat, kAnyFormat}},
       {{kAnyFormat, D3DFMT_X8R8G8B8, D3DFMT_D24S8}, {kAnyFormat, D3DFMT_R5G6B5, D3DFMT_D16}},
       {"D24S8"}},
      {"a match needs the format to be usable",
       {{D3DFMT_X8R8G8B8, D3DFMT_D32}},
       {{kAnyFormat, kAnyFormat, D3DFMT_D16}, {kAnyFormat, kAnyFormat, D3DFMT_D32}},
       {"D32"}},
      {"none usable: the combination stays with an empty list", {}, {}, {}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeAdapter adapter = AcceptingAdapter("Card");
    adapter.depthFormats = c.depthFormats;
    adapter.depthMatches = c.depthMatches;
    const ComboLists lists = ListsOf(adapter);
    // Holds for the last row too: having no depth format does not remove a combination, unlike
    // having no multisample type.
    ASSERT_TRUE(lists.present);
    EXPECT_EQ(lists.depthStencil, c.expected);
  }
}

// Quality counts are capped at 65536: 65535 and 65536 pass unchanged, while 65537 and 100000 both
// become 65536. The rules are asked for back-buffer and depth formats alike. A rule for any format
// therefore covers the depth formats and gives no conflict, while one that names X8R8G8B8 covers
// the back buffer alone. In the fifth row D24S8 has its own rule for four samples and D16 has
// none, hence the single conflict "D16+4".
TEST(Enumeration, MultiSampleTypesQualitiesAndConflicts) {
  using Rule = FakeAdapter::MultiSampleRule;
  const D3DFORMAT any = kAnyFormat;
  struct Case {
    const char* name;
    // A rule holds the surface format, the window mode, the multisample type and the quality count
    // reported for it.
    std::vector<Rule> rules;
    bool present;
    std::vector<int> types;
    std::vector<DWORD> qualities;
    // Conflicts are ordered by depth format, then by type. In the last row two depth formats and
    // two types give four entries, with both D16 pairs before the D24S8 pairs.
    std::vector<std::string> conflicts;  // with the depth formats D16 and D24S8
  } cases[] = {
      {"no type at all: the combination is removed", {}, false, {}, {}, {}},
      {"without NONE the other types still count",
       {{any, kAnyWindowed, D3DMULTISAMPLE_2_SAMPLES, 1}},
       true,
       {2},
       {1},
       {}},
      {"quality levels kept up to 65536, larger counts cut",
       {{any, 1, D3DMULTISAMPLE_NONE, 1},
        {any, 1, D3DMULTISAMPLE_NONMASKABLE, 65535},
        {any, 1, D3DMULTISAMPLE_2_SAMPLES, 65536},
        {any, 1, D3DMULTISAMPLE_4_SAMPLES, 65537},
        {any, 1, D3DMULTISAMPLE_16_SAMPLES, 100000}},
       true,
       {0, 1, 2, 4, 16},
       {1, 65535, 65536, 65536, 65536},
       {}},
      {"asked for the windowed mode of the combination",
       {{any, 1, D3DMULTISAMPLE_NONE, 1}, {any, 0, D3DMULTISAMPLE_4_SAMPLES, 1}},
       true,
       {0},
       {1},
       {}},
      {"a depth format that cannot take a type is a conflict",
       {{any, kAnyWindowed, D3DMULTISAMPLE_NONE, 1},
        {D3DFMT_X8R8G8B8, kAnyWindowed, D3DMULTISAMPLE_4_SAMPLES, 3},
        {D3DFMT_D24S8, kAnyWindowed, D3DMULTISAMPLE_4_SAMPLES, 1}},
       true,
       {0, 4},
       {1, 3},
       {"D16+4"}},
      {"every pair a conflict",
       {{D3DFMT_X8R8G8B8, kAnyWindowed, D3DMULTISAMPLE_NONE, 1},
        {D3DFMT_X8R8G8B8, kAnyWindowed, D3DMULTISAMPLE_8_SAMPLES, 1}},
       true,
       {0, 8},
       {1, 1},
       {"D16+NONE", "D16+8", "D24S8+NONE", "D24S8+8"}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeAdapter adapter = AcceptingAdapter("Card");
    // Narrows the depth formats to two, so the conflict lists can be written out in full.
    adapter.depthFormats = {{kAnyFormat, D3DFMT_D16}, {kAnyFormat, D3DFMT_D24S8}};
    adapter.multiSamples = c.rules;
    const ComboLists lists = ListsOf(adapter);
    // Stops the test on a mismatch. In the row where the combination is removed, the lists keep
    // their empty defaults and the comparisons below hold against empty expectations.
    ASSERT_EQ(lists.present, c.present);
    EXPECT_EQ(lists.types, c.types);
    EXPECT_EQ(lists.qualities, c.qualities);
    EXPECT_EQ(lists.conflicts, c.conflicts);
  }
}

// DEFAULT is listed whatever the caps say, since its value is 0 and there is no bit to test. The
// others need their caps bit, and TWO, THREE and FOUR also need full-screen mode: caps with TWO
// and FOUR give DEFAULT, TWO, FOUR full-screen but DEFAULT alone windowed. IMMEDIATE comes before
// DEFAULT in the list.
TEST(Enumeration, PresentIntervals) {
  const DWORD all = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE |
                    D3DPRESENT_INTERVAL_TWO | D3DPRESENT_INTERVAL_THREE | D3DPRESENT_INTERVAL_FOUR;
  struct Case {
    const char* name;
    DWORD caps;
    std::vector<std::string> fullScreen, windowed;
  } cases[] = {
      {"every interval: windowed without two to four",
       all,
       {"IMMEDIATE", "DEFAULT", "ONE", "TWO", "THREE", "FOUR"},
       {"IMMEDIATE", "DEFAULT", "ONE"}},
      {"no bits: DEFAULT only", 0, {"DEFAULT"}, {"DEFAULT"}},
      {"IMMEDIATE only with its bit",
       D3DPRESENT_INTERVAL_IMMEDIATE,
       {"IMMEDIATE", "DEFAULT"},
       {"IMMEDIATE", "DEFAULT"}},
      {"TWO and FOUR",
       D3DPRESENT_INTERVAL_TWO | D3DPRESENT_INTERVAL_FOUR,
       {"DEFAULT", "TWO", "FOUR"},
       {"DEFAULT"}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeAdapter adapter = AcceptingAdapter("Card");
    // One accepted mode is needed for a full-screen combination to exist at all. Without it the
    // count of two checked below would fail.
    adapter.modes = {Mode(640, 480, D3DFMT_X8R8G8B8)};
    adapter.caps.PresentationIntervals = c.caps;
    adapter.deviceTypes = {{kAnyFormat, D3DFMT_X8R8G8B8, kAnyWindowed}};
    FakeDirect3D9 direct3D({adapter});
    FrameworkStateScope state(&direct3D);
    DXEnumeration enumeration;
    ASSERT_EQ(enumeration.EnumerateAdapters(), S_OK);
    const auto& combos = enumeration.Adapters().at(0)->devices.at(0)->combos;
    ASSERT_EQ(combos.size(), 2u);
    std::vector<std::string> names[2];
    // The index doubles as the window mode: combination 0 is the full-screen one and 1 the
    // windowed one. This relies on the order of the catalogue and on there being a single adapter
    // and back-buffer format.
    for (int windowed = 0; windowed < 2; ++windowed) {
      for (DWORD interval : combos[windowed]->presentIntervals) {
        names[windowed].push_back(IntervalName(interval));
      }
    }
    EXPECT_EQ(names[0], c.fullScreen);
    EXPECT_EQ(names[1], c.windowed);
  }
}

// Each row breaks one requirement that an adapter must meet to be listed, and tries it in both
// positions. The adapter that stays must keep the ordinal Direct3D knows it by, because closing
// the gap would send later calls to the wrong adapter.
TEST(Enumeration, AdaptersLeftOutKeepTheOthersOrdinals) {
  FakeAdapter noCaps = Dropped("Card");
  FakeAdapter noDeviceType = AcceptingAdapter("Card");
  noDeviceType.deviceTypes = {};
  FakeAdapter noBlending = AcceptingAdapter("Card");
  noBlending.blending = {};
  FakeAdapter noMultiSample = AcceptingAdapter("Card");
  noMultiSample.multiSamples = {};
  FakeAdapter noDesktop = AcceptingAdapter("Card");  // and no modes: no format to try
  // Neither source of adapter formats is left, the accepted modes or the desktop, so there is no
  // combination to build. With modes present the same failure is harmless, as
  // FailedDesktopModeAddsNoFormat shows.
  noDesktop.desktopResult = D3DERR_INVALIDCALL;
  struct Case {
    const char* name;
    FakeAdapter left;
  } cases[] = {
      {"GetDeviceCaps fails", noCaps},
      {"no device type", noDeviceType},
      {"no post-pixel-shader blending", noBlending},
      {"no multisample type", noMultiSample},
      {"no desktop mode and no modes", noDesktop},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int leftOrdinal = 0; leftOrdinal < 2; ++leftOrdinal) {
      SCOPED_TRACE(leftOrdinal == 0 ? "adapter 0 of 2" : "adapter 1 of 2");
      // Both adapters have the same description, so only the ordinal can tell which of them
      // stayed.
      std::vector<FakeAdapter> adapters = {AcceptingAdapter("Card"), AcceptingAdapter("Card")};
      adapters[leftOrdinal] = c.left;
      FakeDirect3D9 direct3D(adapters);
      FrameworkStateScope state(&direct3D);
      DXEnumeration enumeration;
      ASSERT_EQ(enumeration.EnumerateAdapters(), S_OK);
      const UINT kept = 1 - leftOrdinal;
      ASSERT_EQ(enumeration.Adapters().size(), 1u);
      EXPECT_EQ(enumeration.Adapters()[0]->ordinal, kept);
      // The lookup goes by ordinal, not by index. With adapter 0 left out, the record at index 0
      // has ordinal 1: FindAdapter(1) must return it and FindAdapter(0) must return null.
      EXPECT_EQ(enumeration.FindAdapter(kept), enumeration.Adapters()[0].get());
      EXPECT_EQ(enumeration.FindAdapter(leftOrdinal), nullptr);
    }
  }
}

// A failed desktop query does not fail the run or drop the adapter. The format of the 640x480 mode
// is still tried, and it gives a windowed combination as well as a full-screen one, without the
// desktop format being known.
TEST(Enumeration, FailedDesktopModeAddsNoFormat) {
  FakeAdapter adapter = AcceptingAdapter("Card");
  adapter.modes = {Mode(640, 480, D3DFMT_R5G6B5)};
  adapter.desktopResult = D3DERR_INVALIDCALL;
  adapter.deviceTypes = BackBuffers({D3DFMT_R5G6B5});
  FakeDirect3D9 direct3D({adapter});
  FrameworkStateScope state(&direct3D);
  DXEnumeration enumeration;
  ASSERT_EQ(enumeration.EnumerateAdapters(), S_OK);
  EXPECT_EQ(Combos(*enumeration.Adapters().at(0)),
            (std::vector<std::string>{"R5G6B5/R5G6B5 full-screen", "R5G6B5/R5G6B5 windowed"}));
}

// Looks at the second adapter, where the expected ordinal 1 cannot be confused with a field left
// at zero. Its caps differ from the first one's, so caps taken from the wrong adapter would show.
TEST(Enumeration, RecordsCarryCapsAndBackReferences) {
  FakeAdapter first = AcceptingAdapter("First");
  FakeAdapter second = AcceptingAdapter("Second");
  second.caps.DevCaps = 0;
  second.caps.VertexShaderVersion = D3DVS_VERSION(1, 1);
  FakeDirect3D9 direct3D({first, second});
  FrameworkStateScope state(&direct3D);
  DXEnumeration enumeration;
  ASSERT_EQ(enumeration.EnumerateAdapters(), S_OK);
  ASSERT_EQ(enumeration.Adapters().size(), 2u);
  const DXAdapterRecord& adapter = *enumeration.Adapters()[1];
  EXPECT_STREQ(adapter.identifier.Description, "Second");
  ASSERT_EQ(adapter.devices.size(), 1u);
  const DXDeviceRecord& device = *adapter.devices[0];
  EXPECT_EQ(device.adapterOrdinal, 1u);
  EXPECT_EQ(device.caps.AdapterOrdinal, 1u);
  EXPECT_EQ(device.caps.DevCaps, 0u);
  EXPECT_EQ(device.caps.VertexShaderVersion, D3DVS_VERSION(1, 1));
  for (const auto& combo : device.combos) {
    EXPECT_EQ(combo->adapterOrdinal, 1u);
    // Combinations point back at the records that hold them by plain address. The records must
    // therefore stay where they are while the catalogue is in use.
    EXPECT_EQ(combo->adapter, &adapter);
    EXPECT_EQ(combo->device, &device);
  }
}

// The second run must start from an empty list. If it appended instead, three records would be
// left: two from the first run and one from the second.
TEST(Enumeration, ARunReplacesTheCatalogue) {
  FakeDirect3D9 direct3D({AcceptingAdapter("First"), AcceptingAdapter("Second")});
  FrameworkStateScope state(&direct3D);
  DXEnumeration enumeration;
  ASSERT_EQ(enumeration.EnumerateAdapters(), S_OK);
  // Changes the fake in place; the next run sees one adapter through the same Direct3D pointer.
  direct3D.adapters.pop_back();
  ASSERT_EQ(enumeration.EnumerateAdapters(), S_OK);
  ASSERT_EQ(enumeration.Adapters().size(), 1u);
  EXPECT_STREQ(enumeration.Adapters()[0]->displayName, "First");
}

TEST(GetEnumeration, BuildsOnceAndKeepsTheCatalogue) {
  FakeDirect3D9 direct3D({AcceptingAdapter("First")});
  FrameworkStateScope state(&direct3D);
  DXEnumeration* enumeration = GetEnumeration();
  ASSERT_NE(enumeration, nullptr);
  EXPECT_TRUE(enumeration->IsEnumerated());
  // The total after the first call is the baseline: a second call that sent even one query to
  // Direct3D would raise it.
  const int queries = direct3D.calls.Total();
  EXPECT_GT(queries, 0);

  // A new adapter or desktop format later is not seen: nothing rebuilds the catalogue.
  direct3D.adapters.push_back(AcceptingAdapter("Second"));
  direct3D.adapters[0].desktop.Format = D3DFMT_R5G6B5;
  EXPECT_EQ(GetEnumeration(), enumeration);
  EXPECT_EQ(direct3D.calls.Total(), queries);
  ASSERT_EQ(enumeration->Adapters().size(), 1u);
  // Still the desktop format from the time of the build, although the fake now reports R5G6B5.
  EXPECT_EQ(enumeration->Adapters()[0]->devices[0]->combos[0]->adapterFormat, D3DFMT_X8R8G8B8);
}

// Whether a run was done is kept apart from whether it found anything. With no adapters the list
// is empty, yet IsEnumerated is true and the second GetEnumeration does not ask again, so the
// adapter count is read once. Testing for an empty list instead would repeat the run on each call.
TEST(GetEnumeration, AnEmptyAdapterListIsStillARun) {
  FakeDirect3D9 direct3D;
  FrameworkStateScope state(&direct3D);
  DXEnumeration* enumeration = GetEnumeration();
  ASSERT_NE(enumeration, nullptr);
  EXPECT_TRUE(enumeration->IsEnumerated());
  EXPECT_TRUE(enumeration->Adapters().empty());
  GetEnumeration();
  EXPECT_EQ(direct3D.calls[D3D9Method::GetAdapterCount], 1);
}

}  // namespace
