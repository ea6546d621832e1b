// The main window and the device lifecycle on Wine's real Direct3D 9 under Xvfb: the
// start-up device shown, sized and centred in the work area at the size it took; a drag
// re-creating the device once at its end, maximise and restore at once; the minimum
// size; Escape, the close box and the keys through a message loop; Alt+Enter to full
// screen (the desktop's size, the only one Wine offers) and back; the device cursor made
// from the class's arrow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeviceCursor.h"
#include "DeviceLifecycle.h"
#include "LifecycleFakes.h"
#include "MainWindow.h"
#include "MessageBoxes.h"
#include "WindowDeviceScope.h"

namespace {

class RealDevice : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(S_OK, CreateStartupDevice()) << "boxes: " << ShownBoxes().size();
    ASSERT_NE(nullptr, bed.State().m_device);
  }
  HWND Window() const { return bed.Window(); }
  // The back buffer that the callbacks were last handed has the window's client size.
  void ExpectDeviceOfClientSize() {
    const SIZE client = ClientSize(Window());
    EXPECT_EQ(static_cast<UINT>(client.cx), bed.State().m_backBufferDesc.Width);
    EXPECT_EQ(static_cast<UINT>(client.cy), bed.State().m_backBufferDesc.Height);
    EXPECT_EQ(static_cast<UINT>(client.cx), callbacks.lastDesc.Width);
    EXPECT_EQ(static_cast<UINT>(client.cy), callbacks.lastDesc.Height);
  }
  // Runs the viewer's kind of loop until WM_QUIT or the message budget runs out.
  bool RunLoopUntilQuit() {
    MSG message;
    for (int i = 0; i < 1000; ++i) {
      if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) return false;
      if (message.message == WM_QUIT) return true;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    return false;
  }

  CallLog log;
  RecordingCallbacks callbacks{&log};
  WindowDeviceScope bed{nullptr};
};

TEST_F(RealDevice, TheStartupDeviceIsShownSizedAndPlacedInTheWorkArea) {
  EXPECT_TRUE(IsWindowVisible(Window()));
  EXPECT_TRUE(IsWindowedMode());
  EXPECT_EQ(900, OuterSize(Window()).cx) << "the minimum size holds";
  EXPECT_EQ(600, OuterSize(Window()).cy);
  ExpectDeviceOfClientSize();
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(g_AdapterMonitor, &monitor);
  RECT bounds = {};
  GetWindowRect(Window(), &bounds);
  RECT inside = {};
  IntersectRect(&inside, &bounds, &monitor.rcWork);
  EXPECT_TRUE(EqualRect(&inside, &bounds)) << "inside the work area";
  const RECT& work = monitor.rcWork;
  EXPECT_EQ(work.left + (work.right - work.left - 900) / 2, bounds.left) << "centred";
  EXPECT_EQ(work.top + (work.bottom - work.top - 600) / 2, bounds.top) << "centred";
  EXPECT_EQ(2, callbacks.creates) << "640 x 480, then the window's client size";
  EXPECT_EQ(1, callbacks.destroys);
  EXPECT_TRUE(ShownBoxes().empty());
}

TEST_F(RealDevice, ADragReCreatesTheDeviceOnceAtItsEnd) {
  const int creates = callbacks.creates;
  SendMessageW(Window(), WM_ENTERSIZEMOVE, 0, 0);
  for (int step = 1; step <= 4; ++step) {
    SetWindowPos(Window(), nullptr, 0, 0, 900 + 25 * step, 600 + 15 * step,
                 SWP_NOMOVE | SWP_NOZORDER);
  }
  EXPECT_EQ(creates, callbacks.creates) << "nothing during the drag";
  SendMessageW(Window(), WM_EXITSIZEMOVE, 0, 0);
  EXPECT_EQ(creates + 1, callbacks.creates);
  ExpectDeviceOfClientSize();
}

TEST_F(RealDevice, MaximiseAndRestoreReCreateTheDeviceAtOnce) {
  const int creates = callbacks.creates;
  ShowWindow(Window(), SW_MAXIMIZE);
  EXPECT_TRUE(IsZoomed(Window()));
  EXPECT_EQ(creates + 1, callbacks.creates);
  EXPECT_EQ(1, bed.State().m_maximized);
  ExpectDeviceOfClientSize();
  ShowWindow(Window(), SW_RESTORE);
  EXPECT_EQ(creates + 2, callbacks.creates);
  EXPECT_EQ(0, bed.State().m_maximized);
  ExpectDeviceOfClientSize();
}

TEST_F(RealDevice, TheWindowKeepsItsMinimumSize) {
  SetWindowPos(Window(), nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(900, OuterSize(Window()).cx);
  EXPECT_EQ(600, OuterSize(Window()).cy);
}

TEST_F(RealDevice, EscapeAndTheCloseBoxEndTheMessageLoop) {
  struct Case {
    const char* name;
    UINT message;
    WPARAM wParam;
  };
  const Case cases[] = {{"Escape", WM_KEYDOWN, VK_ESCAPE}, {"close box", WM_SYSCOMMAND, SC_CLOSE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!Window()) {
      ASSERT_EQ(S_OK, CreateMainWindow());
      ASSERT_EQ(S_OK, CreateStartupDevice());
    }
    PostMessageW(Window(), WM_KEYDOWN, VK_F1, 0);
    PostMessageW(Window(), WM_KEYDOWN, VK_F12, 0);
    PostMessageW(Window(), c.message, c.wParam, 0);
    EXPECT_TRUE(RunLoopUntilQuit());
    EXPECT_EQ(nullptr, Window());
    EXPECT_EQ(0, g_ShowHelp) << "F1 toggled it";
    EXPECT_EQ(1, g_ShowDetails) << "F12 toggled it";
    g_ShowHelp = 1;
    g_ShowDetails = 0;
    // The device is left to the end of the process; this test releases it.
    CleanupEnvironment(true);
  }
}

TEST_F(RealDevice, AltEnterGoesToFullScreenAtTheDesktopSizeAndBack) {
  const SIZE windowedClient = ClientSize(Window());
  const LONG windowedStyle = GetWindowLongW(Window(), GWL_STYLE);
  RECT windowedBounds = {};
  GetWindowRect(Window(), &windowedBounds);
  D3DDISPLAYMODE desktop = {};
  ASSERT_EQ(D3D_OK, GetDirect3D()->GetAdapterDisplayMode(0, &desktop));

  SendMessageW(Window(), WM_SYSKEYDOWN, VK_RETURN, 1 << 29);
  ASSERT_FALSE(IsWindowedMode()) << "boxes: " << ShownBoxes().size();
  ASSERT_NE(nullptr, bed.State().m_device);
  EXPECT_EQ(desktop.Width, bed.State().m_backBufferDesc.Width);
  EXPECT_EQ(desktop.Height, bed.State().m_backBufferDesc.Height);
  EXPECT_EQ(D3D_OK, bed.State().m_device->Present(nullptr, nullptr, nullptr, nullptr));
  EXPECT_TRUE(IsWindowVisible(Window()));
  EXPECT_EQ(static_cast<EXECUTION_STATE>(ES_CONTINUOUS | ES_DISPLAY_REQUIRED),
            bed.executionStates.back());
  // The device cursor from the class's arrow is accepted in full screen.
  EXPECT_EQ(S_OK, SetCursorFromIcon(bed.State().m_device, LoadCursorW(nullptr, IDC_ARROW)));

  SendMessageW(Window(), WM_SYSKEYDOWN, VK_RETURN, 1 << 29);
  ASSERT_TRUE(IsWindowedMode()) << "boxes: " << ShownBoxes().size();
  const SIZE client = ClientSize(Window());
  EXPECT_EQ(windowedClient.cx, client.cx);
  EXPECT_EQ(windowedClient.cy, client.cy);
  EXPECT_EQ(windowedStyle, GetWindowLongW(Window(), GWL_STYLE));
  RECT bounds = {};
  GetWindowRect(Window(), &bounds);
  EXPECT_TRUE(EqualRect(&windowedBounds, &bounds));
  ExpectDeviceOfClientSize();
  EXPECT_EQ(desktop.Width, g_FullScreenWidth);
  EXPECT_TRUE(ShownBoxes().empty());
}

TEST_F(RealDevice, TheClassArrowBecomesADeviceCursorInWindowedModeToo) {
  EXPECT_EQ(S_OK,
            SetCursorFromIcon(bed.State().m_device,
                              reinterpret_cast<HCURSOR>(GetClassLongPtrW(Window(), GCLP_HCURSOR))));
}

}  // namespace
