// Full-screen switching and monitor tracking against the fake Direct3D object, with a
// real main window: the toggle's remembered sizes, styles and placement, its fall-back
// and the shutdown after it, the size check, and the device following the window onto
// the monitor of another adapter, also of another kind of card.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DeviceLifecycle.h"
#include "FrameworkErrors.h"
#include "FullScreen.h"
#include "MainWindow.h"
#include "MessageBoxes.h"
#include "WindowDeviceScope.h"

namespace {

// The failure tests compare this with the whole list of shown box texts, so a second box or
// another wording fails them too.
const wchar_t kCreateText[] = L"Failed creating the Direct3D device.";

bool SameRect(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != 0; }

// The outer frame in screen coordinates, so it is larger than the client area that the device's
// size refers to. It stays all zero if the call fails.
RECT WindowBounds(HWND window) {
  RECT bounds = {};
  GetWindowRect(window, &bounds);
  return bounds;
}

// The cast makes the style unsigned like the WS_ constants; WS_POPUP is the top bit and would
// otherwise make the value negative.
DWORD Style(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)); }

// Toggles three times in a row: to full screen, back, and to full screen again. Each toggle reads
// the globals that the one before it left, so the steps can't be reordered.
TEST(FullScreen, ARoundTripRemembersBothSizesAndRestoresTheWindow) {
  FakeBed bed;
  HWND window = bed.scope.Window();
  ASSERT_EQ(S_OK, ApplyDeviceSettings(WindowedSettings(1000, 700), false));
  // A place and a topmost state of its own, so that defaults can't pass for restored values.
  // SWP_NOZORDER has to stay out, since it would make the call ignore HWND_TOPMOST.
  SetWindowPos(window, HWND_TOPMOST, 40, 30, 0, 0, SWP_NOSIZE);
  const RECT windowed = WindowBounds(window);
  const DWORD windowedStyle = Style(window);
  bed.log.Clear();

  // The first switch has no remembered full-screen size: the desktop's.
  ASSERT_EQ(S_OK, ToggleFullScreen());
  // The log line gives the adapter first, then the width and height, and ends with 1 for windowed
  // or 0 for full screen. The last creation is the one that counts here.
  EXPECT_EQ("CreateDevice(0, 64, 1280, 1024, 0)", bed.log.Matching("CreateDevice").back());
  EXPECT_FALSE(IsWindowedMode());
  EXPECT_EQ(1000u, g_WindowedWidth);
  EXPECT_EQ(700u, g_WindowedHeight);
  // The remembered style leaves out the maximised and minimised bits, so writing it back can't by
  // itself bring back either state.
  EXPECT_EQ(windowedStyle & ~static_cast<DWORD>(WS_MAXIMIZE | WS_MINIMIZE), g_WindowedStyle);
  EXPECT_TRUE(g_WindowedTopmost);
  // The visible and clipping bits are masked out, so only the frame bits are compared; visibility
  // has its own check next.
  EXPECT_EQ(static_cast<DWORD>(WS_POPUP | WS_SYSMENU),
            Style(window) & ~static_cast<DWORD>(WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
  EXPECT_TRUE(IsWindowVisible(window));
  // With ES_CONTINUOUS the request to keep the display on lasts until the next such call, which is
  // why the way back has to end with ES_CONTINUOUS alone.
  EXPECT_EQ(static_cast<EXECUTION_STATE>(ES_CONTINUOUS | ES_DISPLAY_REQUIRED),
            bed.scope.executionStates.back());

  // Back: the windowed size that was running, the style, place and topmost state.
  SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // The topmost state was taken away just above, while in full screen, so the WS_EX_TOPMOST check
  // below holds only if the toggle puts it back from what it remembered.
  ASSERT_EQ(S_OK, ToggleFullScreen());
  EXPECT_EQ("CreateDevice(0, 64, 1000, 700, 1)", bed.log.Matching("CreateDevice").back());
  EXPECT_TRUE(IsWindowedMode());
  // Leaving full screen stores the size that was running there, just as entering it stored 1000 x
  // 700 for the windowed side.
  EXPECT_EQ(1280u, g_FullScreenWidth);
  EXPECT_EQ(1024u, g_FullScreenHeight);
  EXPECT_EQ(windowedStyle, Style(window));
  EXPECT_TRUE(SameRect(windowed, WindowBounds(window)));
  EXPECT_TRUE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(static_cast<EXECUTION_STATE>(ES_CONTINUOUS), bed.scope.executionStates.back());
  const SIZE client = ClientSize(window);
  EXPECT_EQ(1000, client.cx);
  EXPECT_EQ(700, client.cy);

  // The full-screen size left last is asked for next time.
  g_FullScreenWidth = 800;
  g_FullScreenHeight = 600;
  // The remembered 800 x 600 now wins over the desktop's 1280 x 1024, which the first switch fell
  // back on when nothing was remembered.
  ASSERT_EQ(S_OK, ToggleFullScreen());
  EXPECT_EQ("CreateDevice(0, 64, 800, 600, 0)", bed.log.Matching("CreateDevice").back());
  EXPECT_TRUE(ShownBoxes().empty());
}

// g_WindowedStyle holds no maximised bit, yet the window must come back maximised, so that state
// has to travel by another way than the style.
TEST(FullScreen, AMaximisedWindowComesBackMaximised) {
  FakeBed bed;
  HWND window = bed.scope.Window();
  ASSERT_EQ(S_OK, ApplyDeviceSettings(WindowedSettings(1000, 700), false));
  ShowWindow(window, SW_MAXIMIZE);
  ASSERT_TRUE(IsZoomed(window));
  ASSERT_EQ(S_OK, ToggleFullScreen());
  EXPECT_FALSE(IsZoomed(window)) << "full screen does not restore to maximised";
  EXPECT_EQ(0u, g_WindowedStyle & WS_MAXIMIZE);
  ASSERT_EQ(S_OK, ToggleFullScreen());
  EXPECT_TRUE(IsZoomed(window));
}

TEST(FullScreen, AFailedSwitchShowsTheFailureAndReturnsToTheRunningMode) {
  FakeBed bed;
  ASSERT_EQ(S_OK, ApplyDeviceSettings(WindowedSettings(1000, 700), false));
  const DWORD windowedStyle = Style(bed.scope.Window());
  bed.log.Clear();
  // One result is used up by each creation, and creations succeed once the list is empty. Here the
  // full-screen device fails and the return to windowed mode works.
  bed.maker.results = {E_FAIL};
  // The caller gets the failure of the switch even though the return to the old mode succeeded.
  EXPECT_EQ(DX_E_DEVICE_CREATE, ToggleFullScreen());
  const std::vector<std::string> creations = bed.log.Matching("CreateDevice");
  // An ASSERT, because the next two lines index both entries.
  ASSERT_EQ(2u, creations.size()) << bed.log.Text();
  EXPECT_EQ("CreateDevice(0, 64, 1280, 1024, 0) -> failed", creations[0]);
  EXPECT_EQ("CreateDevice(0, 64, 1000, 700, 1)", creations[1]);
  EXPECT_TRUE(IsWindowedMode());
  EXPECT_NE(nullptr, bed.scope.State().m_device);
  EXPECT_TRUE(IsWindowVisible(bed.scope.Window()));
  EXPECT_EQ(windowedStyle, Style(bed.scope.Window())) << "the window keeps its frame";
  EXPECT_EQ(std::vector<std::wstring>{kCreateText}, ShownBoxTexts());
  EXPECT_FALSE(bed.scope.TakeQuit());
}

// Two queued failures cover the switch and the return after it. Each shows its own box, and then
// the window and the Direct3D object are gone and a quit is pending.
TEST(FullScreen, WhenTheRunningModeFailsTooTheProgramIsShutDown) {
  FakeBed bed;
  ASSERT_EQ(S_OK, ApplyDeviceSettings(WindowedSettings(1000, 700), false));
  bed.maker.results = {E_FAIL, E_FAIL};
  EXPECT_EQ(DX_E_DEVICE_CREATE, ToggleFullScreen());
  EXPECT_EQ(nullptr, bed.scope.State().m_hWnd);
  EXPECT_EQ(nullptr, bed.scope.State().m_direct3D);
  EXPECT_TRUE(bed.scope.TakeQuit());
  // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
  EXPECT_EQ((std::vector<std::wstring>{kCreateText, kCreateText}), ShownBoxTexts());
}

TEST(FullScreen, ASwitchThatNoDeviceMatchesChangesNothing) {
  FakeAdapter windowedOnly = PrimaryCard();
  // The last value is 1 for windowed and 0 for full screen, so this card takes every format but
  // only in a window, and the search for a full-screen device finds nothing.
  windowedOnly.deviceTypes = {{kAnyFormat, kAnyFormat, 1}};
  FakeBed bed({windowedOnly});
  ASSERT_EQ(S_OK, ApplyDeviceSettings(WindowedSettings(1000, 700), false));
  bed.log.Clear();
  // Unlike a failed creation, a search without a match ends before any Direct3D call: no fall-back
  // runs, no box appears and the old device stays in use.
  EXPECT_EQ(DX_E_NO_DEVICE, ToggleFullScreen());
  EXPECT_TRUE(bed.log.Calls().empty()) << bed.log.Text();
  EXPECT_TRUE(ShownBoxes().empty());
  EXPECT_EQ(bed.maker.Last(), static_cast<IDirect3DDevice9*>(bed.scope.State().m_device));
}

TEST(FullScreen, TheSizeCheckMakesADeviceOfANewClientSize) {
  FakeBed bed;
  HWND window = bed.scope.Window();
  ASSERT_EQ(S_OK, ApplyDeviceSettings(WindowedSettings(1000, 700), false));
  bed.log.Clear();
  CheckWindowSize();
  EXPECT_TRUE(bed.log.Calls().empty()) << "same size: nothing";

  // The window changes size without the check running on its own, so the calls below are the ones
  // that decide whether a device is made.
  ResizeWithoutChecks(window, 1100, 800);
  const SIZE client = ClientSize(window);
  bed.log.Clear();
  // Must be cleared again before the last call, which would otherwise be skipped as well.
  g_ApplyingSettings = true;
  CheckWindowSize();
  g_ApplyingSettings = false;
  EXPECT_TRUE(bed.log.Calls().empty()) << "while settings are applied: nothing";

  CheckWindowSize();
  // A windowed device asked for with a size of 0 x 0 takes the window's client area, so the real
  // size shows only in the settings checked next.
  EXPECT_EQ(std::vector<std::string>{"CreateDevice(0, 64, 0, 0, 1)"},
            bed.log.Matching("CreateDevice"));
  EXPECT_EQ(static_cast<UINT>(client.cx), GetDeviceSettings().presentParams.BackBufferWidth);
  EXPECT_EQ(static_cast<UINT>(client.cy), GetDeviceSettings().presentParams.BackBufferHeight);
}

// A single failure is enough here: the size check does not go back to the earlier size as the
// toggle goes back to its earlier mode. One box is shown and the program ends with exit code 6.
TEST(FullScreen, AFailedResizeEndsTheProgram) {
  FakeBed bed;
  HWND window = bed.scope.Window();
  ASSERT_EQ(S_OK, ApplyDeviceSettings(WindowedSettings(1000, 700), false));
  ResizeWithoutChecks(window, 1100, 800);
  bed.maker.results = {E_FAIL};
  CheckWindowSize();
  EXPECT_EQ(std::vector<std::wstring>{kCreateText}, ShownBoxTexts());
  EXPECT_EQ(6, g_ExitCode);
  EXPECT_EQ(nullptr, bed.scope.State().m_hWnd);
  EXPECT_TRUE(bed.scope.TakeQuit());
}

TEST(FullScreen, InFullScreenNeitherCheckDoesAnything) {
  FakeBed bed;
  ASSERT_EQ(S_OK, ApplyDeviceSettings(WindowedSettings(1000, 700), false));
  ASSERT_EQ(S_OK, ToggleFullScreen());
  bed.log.Clear();
  g_AdapterMonitor = nullptr;  // would make the monitor check move the device
  CheckWindowSize();
  CheckWindowMonitor();
  EXPECT_TRUE(bed.log.Calls().empty()) << bed.log.Text();
}

// Two adapters, each on its own monitor side by side.
class TwoMonitors : public testing::Test {
 protected:
  // Both adapters are copies of the same primary card, so they differ in name and monitor only.
  static FakeAdapter Card(const char* name, HMONITOR monitor) {
    FakeAdapter adapter = PrimaryCard(name);
    adapter.monitor = monitor;
    return adapter;
  }
  // Members are initialised in the order they are declared, and the monitors and the bed below
  // read these handles, so the handles must stay above them.
  const HMONITOR kLeft = reinterpret_cast<HMONITOR>(0x1001);
  const HMONITOR kRight = reinterpret_cast<HMONITOR>(0x1002);
  const HMONITOR kOther = reinterpret_cast<HMONITOR>(0x1003);
  // Left covers x from 0 to 1280, right from 1280 to 2560, and the third lies below the left one
  // from y = 1024. No card is given kOther, which makes it a monitor without an adapter.
  FakeMonitors monitors{{{kLeft, {0, 0, 1280, 1024}, {0, 0, 1280, 994}},
                         {kRight, {1280, 0, 2560, 1024}, {1280, 0, 2560, 994}},
                         {kOther, {0, 1024, 1280, 2048}, {0, 1024, 1280, 2048}}}};
  // The order here sets the ordinals: Left is adapter 0 and Right is adapter 1.
  FakeBed bed{{Card("Left", kLeft), Card("Right", kRight)}};

  void SetUp() override {
    ASSERT_EQ(S_OK, ApplyDeviceSettings(WindowedSettings(1000, 700), false));
    ASSERT_EQ(kLeft, g_AdapterMonitor);
    bed.log.Clear();
  }
  // Only the place changes, so the size check has nothing to do after a move and a creation comes
  // from the monitor check.
  void MoveTo(int x, int y) {
    SetWindowPos(bed.scope.Window(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
};

TEST_F(TwoMonitors, MovingMostOfTheWindowOntoTheOtherMonitorMovesTheDevice) {
  // From x = 200 a client 1000 wide ends near 1200, short of the edge at 1280.
  MoveTo(200, 100);
  CheckWindowMonitor();
  EXPECT_TRUE(bed.log.Calls().empty()) << "within the same monitor: nothing";

  // From x = 1400 the window ends near 2400, so it lies wholly on the right monitor, which covers
  // 1280 to 2560.
  MoveTo(1400, 100);
  // The end of the move does both checks.
  SendMessageW(bed.scope.Window(), WM_ENTERSIZEMOVE, 0, 0);
  SendMessageW(bed.scope.Window(), WM_EXITSIZEMOVE, 0, 0);
  // Two checks run but only one device is made: the client size is unchanged, so the new adapter
  // is the sole reason, and 1000 x 700 windowed is carried over.
  EXPECT_EQ(std::vector<std::string>{"CreateDevice(1, 64, 1000, 700, 1)"},
            bed.log.Matching("CreateDevice"));
  EXPECT_EQ(kRight, g_AdapterMonitor);
  EXPECT_TRUE(IsWindowedMode());
  EXPECT_EQ(1u, GetDeviceSettings().adapterOrdinal);
}

TEST_F(TwoMonitors, WithoutAdapterFollowingTheDeviceStays) {
  bed.scope.State().m_autoChangeAdapter = 0;
  MoveTo(1400, 100);
  CheckWindowMonitor();
  EXPECT_TRUE(bed.log.Calls().empty());
  EXPECT_EQ(0u, GetDeviceSettings().adapterOrdinal);
}

// With y = 1100 the window is below 1024 and so on kOther. Finding no adapter for it counts as
// nothing to do, not as a failure that ends the program.
TEST_F(TwoMonitors, AMonitorWithoutAdapterLeavesTheDevice) {
  MoveTo(100, 1100);
  CheckWindowMonitor();
  EXPECT_TRUE(bed.log.Calls().empty());
  EXPECT_NE(nullptr, bed.scope.State().m_hWnd);
}

// As with a failed resize, one failure ends the program; the device is not made again on the
// adapter it came from.
TEST_F(TwoMonitors, ADeviceThatCannotBeMadeOnTheOtherAdapterEndsTheProgram) {
  MoveTo(1400, 100);
  bed.maker.results = {E_FAIL};
  CheckWindowMonitor();
  EXPECT_EQ(std::vector<std::wstring>{kCreateText}, ShownBoxTexts());
  EXPECT_EQ(nullptr, bed.scope.State().m_hWnd);
  EXPECT_TRUE(bed.scope.TakeQuit());
}

// The window moved onto the monitor of a card unlike the first, with a windowed
// 1000 x 700 device in X8R8G8B8 with an A8R8G8B8 back buffer: the adapter is kept, the
// rest as close as that card allows.
struct OtherCardCase {
  const char* name;
  std::function<void(FakeAdapter&)> card;  // changes a card like the first
  // When false, the loop leaves the case early and the fields after this one are not read.
  bool moves;
  int windowed;
  D3DFORMAT adapterFormat, backBufferFormat;
  UINT width, height;
};

TEST(MonitorFollowing, TheDeviceMovesToADifferentCardAsCloseAsItAllows) {
  const OtherCardCase cases[] = {
      {"a card like the first: windowed, formats and size kept", nullptr, true, 1, D3DFMT_X8R8G8B8,
       D3DFMT_A8R8G8B8, 1000, 700},
      {"a card on a 16-bit desktop: windowed in its format",
       [](FakeAdapter& card) {
         // This card offers X8R8G8B8 in full screen only, so staying windowed means giving up the
         // running format for R5G6B5.
         card.desktop.Format = D3DFMT_R5G6B5;
         card.deviceTypes = {{D3DFMT_R5G6B5, D3DFMT_R5G6B5, 1}, {D3DFMT_X8R8G8B8, kAnyFormat, 0}};
       },
       true, 1, D3DFMT_R5G6B5, D3DFMT_R5G6B5, 1000, 700},
      {"a card for full screen only: full screen, the format nearest the running one",
       [](FakeAdapter& card) {
         // Its 16-bit desktop and its one mode of the running size would win if the
         // running adapter format were not asked for.
         card.desktop.Format = D3DFMT_R5G6B5;
         // The expected result keeps X8R8G8B8 and pays for it with the size, 1024 x 768 instead of
         // this exact 1000 x 700 mode in 16 bits.
         card.modes.push_back(Mode(1000, 700, D3DFMT_R5G6B5));
         card.deviceTypes = {{D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, 0},
                             {D3DFMT_R5G6B5, D3DFMT_R5G6B5, 0}};
       },
       true, 0, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, 1024, 768},
      {"a card without hardware vertex processing: the device stays",
       [](FakeAdapter& card) { card.caps.DevCaps = 0; }, false, 1, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8,
       1000, 700},
  };
  const HMONITOR left = reinterpret_cast<HMONITOR>(0x1001);
  const HMONITOR right = reinterpret_cast<HMONITOR>(0x1002);
  // Monitors, cards and bed are built afresh for each case, so no device or remembered monitor
  // carries over to the next.
  for (const OtherCardCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMonitors monitors({{left, {0, 0, 1280, 1024}, {0, 0, 1280, 994}},
                           {right, {1280, 0, 2560, 1024}, {1280, 0, 2560, 994}}});
    FakeAdapter first = PrimaryCard("First");
    first.monitor = left;
    FakeAdapter other = PrimaryCard("Other");
    other.monitor = right;
    // A case made with nullptr holds an empty function, and calling that would throw.
    if (c.card) c.card(other);
    FakeBed bed({first, other});
    DeviceSettings running = WindowedSettings(1000, 700);
    // Fixes the running back buffer format, so that the format found after the move can be judged
    // against a known start.
    running.presentParams.BackBufferFormat = D3DFMT_A8R8G8B8;
    ASSERT_EQ(S_OK, ApplyDeviceSettings(running, false));
    bed.log.Clear();

    SetWindowPos(bed.scope.Window(), nullptr, 1400, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    CheckWindowMonitor();
    const DeviceSettings now = GetDeviceSettings();
    const std::vector<std::string> creations = bed.log.Matching("CreateDevice");
    // The card without hardware vertex processing offers no match at all, so the old device and
    // monitor are kept, unlike when a matching device fails to be created.
    if (!c.moves) {
      EXPECT_TRUE(creations.empty()) << bed.log.Text();
      EXPECT_EQ(left, g_AdapterMonitor);
      EXPECT_EQ(0u, now.adapterOrdinal);
      continue;
    }
    ASSERT_FALSE(creations.empty()) << bed.log.Text();
    EXPECT_EQ("CreateDevice(1, 64, " + std::to_string(c.width) + ", " + std::to_string(c.height) +
                  ", " + std::to_string(c.windowed) + ")",
              creations.front());
    EXPECT_EQ(1u, now.adapterOrdinal);
    EXPECT_EQ(right, g_AdapterMonitor);
    EXPECT_EQ(c.adapterFormat, now.adapterFormat);
    EXPECT_EQ(c.backBufferFormat, now.presentParams.BackBufferFormat);
    EXPECT_TRUE(ShownBoxes().empty());
  }
}

TEST_F(TwoMonitors, AdapterOrdinalFromMonitor) {
  struct Case {
    const char* name;
    HMONITOR monitor;
    HRESULT result;
    UINT ordinal;
  };
  const Case cases[] = {
      {"left", kLeft, S_OK, 0},
      {"right", kRight, S_OK, 1},
      {"a monitor no adapter drives", kOther, E_FAIL, 0},
  };
  for (const Case& c : cases) {
    // No expected ordinal is 77, so the last case also shows that a failed lookup writes 0 instead
    // of leaving the caller's value.
    UINT ordinal = 77;
    EXPECT_EQ(c.result, AdapterOrdinalFromMonitor(c.monitor, &ordinal)) << c.name;
    EXPECT_EQ(c.ordinal, ordinal) << c.name;
  }
}

}  // namespace
