// The catalogue and the start-up request on Wine's own Direct3D 9 under the test
// bed's Xvfb: one adapter with the desktop size in X8R8G8B8 and R5G6B5, depth formats
// D16, D24X8 and D24S8 (no D32).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DXEnumeration.h"
#include "DeviceMatching.h"
#include "FormatNames.h"
#include "FrameworkStateScope.h"
#include "StartupRequest.h"

namespace {

// The real Direct3D object through GetDirect3D, released at the end.
class RealAdapter : public ::testing::Test {
 protected:
  // The body runs before m_state is destroyed, so the pointer read here is still the one this test
  // used. It is null when no library loaded, and the check lets that case end with the failed
  // assertion rather than a crash.
  ~RealAdapter() override {
    if (m_state.State().m_direct3D) m_state.State().m_direct3D->Release();
  }
  // Starts with a null Direct3D pointer, so the object under test is the one GetDirect3D obtains,
  // not one passed in by the fixture.
  FrameworkStateScope m_state{nullptr};
};

// Turns formats into names, so a failed comparison prints readable text instead of enum numbers.
std::vector<std::string> Names(const std::vector<D3DFORMAT>& formats) {
  std::vector<std::string> names;
  for (D3DFORMAT format : formats) names.push_back(FormatName(format));
  return names;
}

TEST_F(RealAdapter, Catalogue) {
  const DXEnumeration* enumeration = GetEnumeration();
  ASSERT_NE(enumeration, nullptr);
  ASSERT_TRUE(enumeration->IsEnumerated()) << "Direct3D 9 did not load";
  ASSERT_EQ(enumeration->Adapters().size(), 1u);
  const DXAdapterRecord& adapter = *enumeration->Adapters()[0];
  EXPECT_EQ(adapter.ordinal, 0u);
  EXPECT_STRNE(adapter.displayName, "");
  // The display name is the description cut to its first 100 characters. No ordinal suffix is
  // expected, because a single adapter has no other to share its name with.
  EXPECT_EQ(std::string(adapter.displayName), std::string(adapter.identifier.Description, 0, 100));

  D3DDISPLAYMODE desktop = {};
  ASSERT_EQ(GetDirect3D()->GetAdapterDisplayMode(0, &desktop), D3D_OK);
  EXPECT_EQ(desktop.Format, D3DFMT_X8R8G8B8);
  std::vector<std::string> modes;
  for (const D3DDISPLAYMODE& mode : adapter.displayModes) {
    EXPECT_EQ(mode.Width, desktop.Width);
    EXPECT_EQ(mode.Height, desktop.Height);
    modes.push_back(FormatName(mode.Format));
  }
  // An exact list: one mode per format, X8R8G8B8 first. A display that offers a second refresh
  // rate or size would add entries and fail here.
  EXPECT_EQ(modes, (std::vector<std::string>{"X8R8G8B8", "R5G6B5"}));

  ASSERT_EQ(adapter.devices.size(), 1u);
  const DXDeviceCombo* windowed32 = nullptr;
  // Checks the lists of each combination and remembers the windowed 32-bit one, which need not be
  // at a fixed position.
  for (const auto& combo : adapter.devices[0]->combos) {
    SCOPED_TRACE(FormatName(combo->adapterFormat) + "/" + FormatName(combo->backBufferFormat));
    EXPECT_EQ(Names(combo->depthStencilFormats),
              (std::vector<std::string>{"D16", "D24X8", "D24S8"}));
    ASSERT_FALSE(combo->multiSampleTypes.empty());
    EXPECT_EQ(combo->multiSampleTypes[0], D3DMULTISAMPLE_NONE);
    if (combo->windowed && combo->adapterFormat == D3DFMT_X8R8G8B8 &&
        combo->backBufferFormat == D3DFMT_X8R8G8B8) {
      windowed32 = combo.get();
    }
  }
  ASSERT_NE(windowed32, nullptr) << "no windowed X8R8G8B8/X8R8G8B8 combination";
}

TEST_F(RealAdapter, StartupRequest) {
  // The window has to be set before matching: the last expectation looks for this same handle in
  // hDeviceWindow.
  m_state.State().m_hWnd = GetDesktopWindow();
  DeviceSettings settings = StartupRequestInput();
  const MatchOptions options = StartupRequestOptions();
  // Input and output are the same structure, so this also covers matching in place, where the
  // request is overwritten by its result.
  ASSERT_EQ(FindValidDeviceSettings(&settings, &settings, &options), S_OK);

  const D3DPRESENT_PARAMETERS& p = settings.presentParams;
  EXPECT_EQ(settings.adapterOrdinal, 0u);
  EXPECT_EQ(FormatName(settings.adapterFormat), "X8R8G8B8");
  EXPECT_EQ(settings.behaviorFlags, static_cast<DWORD>(D3DCREATE_HARDWARE_VERTEXPROCESSING));
  EXPECT_EQ(p.Windowed, 1);
  EXPECT_EQ(p.BackBufferWidth, 640u);
  EXPECT_EQ(p.BackBufferHeight, 480u);
  EXPECT_EQ(FormatName(p.BackBufferFormat), "X8R8G8B8");
  EXPECT_EQ(p.MultiSampleType, D3DMULTISAMPLE_NONE);
  EXPECT_EQ(p.EnableAutoDepthStencil, TRUE);
  EXPECT_EQ(FormatName(p.AutoDepthStencilFormat), "D24X8");  // D32 is not offered
  EXPECT_EQ(p.Flags, static_cast<DWORD>(D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL));
  EXPECT_EQ(p.hDeviceWindow, GetDesktopWindow());
}

}  // namespace
