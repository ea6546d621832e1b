// The main window and its window procedure: the class and the hidden window, and each
// row of the procedure's table, in windowed mode and in full screen where they differ
// (the frame's commands, also with low bits set; activation and XInput; size messages
// with an empty client area); the panel first (what it handles goes no further), the
// camera next, the mouse wheel in client coordinates. Against the fake devices, with a
// real window.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "DXCamera.h"
#include "DXControl.h"
#include "DXDialog.h"
#include "DeviceLifecycle.h"
#include "FullScreen.h"
#include "GlobalTimer.h"
#include "MainWindow.h"
#include "PlatformSeams.h"
#include "ProgramWindows.h"
#include "RuntimeFunctions.h"
#include "WindowDeviceScope.h"

namespace {

// Has to equal the name CreateMainWindow registers, since the tests look up the class and count
// its windows by it.
const wchar_t kClass[] = L"Direct3DWindowClass";

// Asks for the class under this module's instance; only whether the call succeeds matters, and the
// filled structure is dropped.
bool ClassRegistered() {
  WNDCLASSW info;
  return GetClassInfoW(GetModuleHandleW(nullptr), kClass, &info) != 0;
}

// The windows of the class on this thread (the Wine test programs that run beside this
// one make windows of that class on the same desktop).
std::vector<HWND> ThreadWindowsOfTheClass() {
  std::vector<HWND> windows;
  for (HWND window : ThreadWindows(GetCurrentThreadId()))
    if (ClassOf(window) == kClass) windows.push_back(window);
  return windows;
}

TEST(MainWindow, IsMadeHiddenOnceWithItsClassTitleAndStyle) {
  // With false the scope makes no window, so the first call of CreateMainWindow is the test's own.
  // The next test leaves the argument out and starts with a window.
  WindowDeviceScope scope(nullptr, false);
  ASSERT_EQ(S_OK, CreateMainWindow());
  HWND window = scope.Window();
  ASSERT_NE(nullptr, window);
  wchar_t text[64] = {};
  GetWindowTextW(window, text, 64);
  EXPECT_STREQ(L"Tavro Viewer", text);
  GetClassNameW(window, text, 64);
  EXPECT_STREQ(kClass, text);
  EXPECT_FALSE(IsWindowVisible(window));
  // Masked to the bits of WS_OVERLAPPEDWINDOW, because the system adds others of its own to a
  // top-level window.
  EXPECT_EQ(static_cast<DWORD>(WS_OVERLAPPEDWINDOW),
            GetWindowLongW(window, GWL_STYLE) & WS_OVERLAPPEDWINDOW);
  // The wide call is needed to get the plain address: for a window whose procedure is of the other
  // character set, Windows may return a handle in its place.
  EXPECT_EQ(reinterpret_cast<LONG_PTR>(&MainWindowProc), GetWindowLongPtrW(window, GWLP_WNDPROC));
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(LoadCursorW(nullptr, IDC_ARROW)),
            GetClassLongPtrW(window, GCLP_HCURSOR));
  WNDCLASSW info = {};
  ASSERT_TRUE(GetClassInfoW(GetModuleHandleW(nullptr), kClass, &info));
  EXPECT_EQ(static_cast<UINT>(CS_DBLCLKS), info.style);
  // The minimum track size holds from the start.
  EXPECT_EQ(900, OuterSize(window).cx);
  EXPECT_EQ(600, OuterSize(window).cy);

  // A second call succeeds without making anything while a window exists. Listing the thread's
  // windows also catches a stray one whose handle was not stored.
  ASSERT_EQ(S_OK, CreateMainWindow());
  EXPECT_EQ(window, scope.Window()) << "no second window";
  EXPECT_EQ(std::vector<HWND>{window}, ThreadWindowsOfTheClass());
}

TEST(MainWindow, AClassLeftRegisteredIsAccepted) {
  WindowDeviceScope scope(nullptr);
  DestroyWindow(scope.Window());  // not through WM_CLOSE: the class stays
  // Destroying the window left a quit message behind, which is taken here so that it does not stay
  // in the thread's queue.
  scope.TakeQuit();
  // Cleared by hand, because CreateMainWindow makes nothing as long as a window is remembered.
  scope.State().m_hWnd = nullptr;
  ASSERT_TRUE(ClassRegistered());
  // Registering the same class again fails in Windows, and this particular failure must not stop
  // the window from being made.
  EXPECT_EQ(S_OK, CreateMainWindow());
  EXPECT_NE(nullptr, scope.Window());
}

// The window procedure with a windowed 1000 x 700 device (or, after EnterFullScreen,
// a full-screen one); the log is cleared after each set-up.
class WindowProc : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(S_OK, ApplyDeviceSettings(WindowedSettings(1000, 700), false));
    bed.log.Clear();
  }
  void EnterFullScreen() {
    ASSERT_EQ(S_OK, ToggleFullScreen());
    ASSERT_FALSE(IsWindowedMode());
    bed.log.Clear();
  }
  // The window belongs to this thread, so the procedure runs inside the call: its effects can be
  // checked right after, and the result is the procedure's own.
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendMessageW(bed.scope.Window(), message, wParam, lParam);
  }
  // Counts attempts, since a failed creation is logged under the same name.
  size_t Creations() const { return bed.log.Matching("CreateDevice").size(); }

  FakeBed bed;
};

TEST_F(WindowProc, WmCloseDestroysTheWindowAndItsClassButNotTheDevice) {
  // Kept apart, because the remembered handle is null after the close and IsWindow still needs the
  // old one.
  HWND window = bed.scope.Window();
  EXPECT_EQ(0, Send(WM_CLOSE));
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(nullptr, bed.scope.State().m_hWnd);
  // A class can't be unregistered while one of its windows exists, so this also shows that the
  // window was destroyed first.
  EXPECT_FALSE(ClassRegistered());
  EXPECT_TRUE(bed.scope.TakeQuit()) << "WM_DESTROY ends the loop";
  EXPECT_NE(nullptr, bed.scope.State().m_device) << "closing releases nothing of the device";
}

// Help starts shown and details hidden: F1 takes g_ShowHelp from 1 to 0 and back to 1, and F12
// takes g_ShowDetails from 0 to 1 and back to 0. A repeated key down flips the flag like a first
// one, and a key up does not.
TEST_F(WindowProc, F1AndF12ToggleTheirFlagOnEveryKeyDown) {
  const LPARAM repeat = 1 << 30;  // the key was already down
  Send(WM_KEYDOWN, VK_F1, 0);
  EXPECT_EQ(0, g_ShowHelp);
  Send(WM_KEYDOWN, VK_F1, repeat);
  EXPECT_EQ(1, g_ShowHelp);
  Send(WM_KEYUP, VK_F1, 0);
  EXPECT_EQ(1, g_ShowHelp);
  Send(WM_KEYDOWN, VK_F12, 0);
  EXPECT_EQ(1, g_ShowDetails);
  Send(WM_KEYDOWN, VK_F12, repeat);
  EXPECT_EQ(0, g_ShowDetails);
  EXPECT_EQ(1, g_ShowHelp);
}

TEST_F(WindowProc, AltEnterTogglesFullScreenAndEnterAloneDoesNot) {
  // Bit 29 of lParam says that Alt is held. It is clear here, so the message alone must not
  // toggle, while 1 << 29 below sets it.
  Send(WM_SYSKEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(0u, Creations());
  EXPECT_EQ(0, Send(WM_SYSKEYDOWN, VK_RETURN, 1 << 29));
  EXPECT_FALSE(IsWindowedMode());
  EXPECT_EQ(0, Send(WM_SYSKEYDOWN, VK_RETURN, 1 << 29));
  EXPECT_TRUE(IsWindowedMode());
  EXPECT_EQ(2u, Creations());
}

TEST_F(WindowProc, SizeMessagesTrackTheStateAndCheckTheSize) {
  // Each row gives the state before the message, the message's kind, and the state and device
  // check expected after it.
  struct Case {
    const char* name;
    BYTE maximized, minimized;
    bool inSizeMove;
    WPARAM kind;
    BYTE maximizedAfter, minimizedAfter;
    bool checks;          // a new device of the new client size
    bool iconic = false;  // the window is minimised: its client area is empty
  };
  const Case cases[] = {
      {"minimised", 0, 0, false, SIZE_MINIMIZED, 0, 1, false},
      {"maximised", 0, 1, false, SIZE_MAXIMIZED, 1, 0, true},
      {"restored after a maximise, even during a size or move", 1, 0, true, SIZE_RESTORED, 0, 0,
       true},
      {"restored after a minimise", 0, 1, true, SIZE_RESTORED, 0, 0, true},
      {"restored", 0, 0, false, SIZE_RESTORED, 0, 0, true},
      {"restored during a size or move: left to its end", 0, 0, true, SIZE_RESTORED, 0, 0, false},
      {"restored while still minimised (an empty client area): nothing", 0, 1, false, SIZE_RESTORED,
       0, 1, false, true},
      {"maximised while still minimised: nothing", 0, 1, false, SIZE_MAXIMIZED, 0, 1, false, true},
  };
  int width = 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row needs a client size the device does not have yet, or the size check would find
    // nothing to do and a row that expects a device would fail. The first row uses 1010, the next
    // 1020.
    width += 10;
    ResizeWithoutChecks(bed.scope.Window(), width, 800);
    // Minimising sends size messages of its own, so it comes before the log is cleared and before
    // the row's state is written.
    if (c.iconic) ShowWindow(bed.scope.Window(), SW_MINIMIZE);
    bed.log.Clear();
    DXState& state = bed.scope.State();
    state.m_maximized = c.maximized;
    state.m_minimized = c.minimized;
    g_InSizeMove = c.inSizeMove;
    // The message carries a size of 0 x 0, yet the device must get the window's real client size,
    // so the size in the message can't be the source.
    Send(WM_SIZE, c.kind, 0);
    EXPECT_EQ(c.maximizedAfter, state.m_maximized);
    EXPECT_EQ(c.minimizedAfter, state.m_minimized);
    EXPECT_EQ(c.checks ? 1u : 0u, Creations()) << bed.log.Text();
    if (c.checks) {
      EXPECT_EQ(static_cast<UINT>(ClientSize(bed.scope.Window()).cx),
                GetDeviceSettings().presentParams.BackBufferWidth);
    }
    // Reset before the restore below, which sends size messages through the same procedure.
    // Whatever they create is cleared from the log by the next row.
    g_InSizeMove = false;
    if (c.iconic) ShowWindow(bed.scope.Window(), SW_RESTORE);
  }
}

TEST_F(WindowProc, ASizeOrMoveChecksOnceAtItsEnd) {
  Send(WM_ENTERSIZEMOVE);
  EXPECT_TRUE(g_InSizeMove);
  for (int width : {1010, 1020, 1030}) {
    // Moves of the border arrive as size messages, which wait for the end.
    SetWindowPos(bed.scope.Window(), nullptr, 0, 0, width, 800, SWP_NOMOVE | SWP_NOZORDER);
  }
  // Three border moves have changed the size by now, and none has made a device.
  EXPECT_EQ(0u, Creations());
  Send(WM_EXITSIZEMOVE);
  EXPECT_FALSE(g_InSizeMove);
  // The end compares only the last client size with the device's, so three changes cost one
  // creation.
  EXPECT_EQ(1u, Creations());
}

TEST_F(WindowProc, TheMinimumTrackSizeIs900By600) {
  // Zeroed first, so the two values checked can only come from the procedure.
  MINMAXINFO info = {};
  Send(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(900, info.ptMinTrackSize.x);
  EXPECT_EQ(600, info.ptMinTrackSize.y);
}

// XInputEnable as the run-time lookup finds it, recording its argument.
std::vector<BOOL> g_xInputStates;
void WINAPI RecordXInputEnable(BOOL enable) { g_xInputStates.push_back(enable); }
// Only XInputEnable is replaced; every other name goes to the real lookup, so the rest of the
// run-time functions keep working.
FARPROC WINAPI RecordingXInputLookup(HMODULE module, LPCSTR name) {
  if (lstrcmpA(name, "XInputEnable") == 0)
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&RecordXInputEnable));
  return GetProcAddress(module, name);
}

TEST_F(WindowProc, ActivationFollowsTheApplicationAndSwitchesXInput) {
  // A function found earlier would bypass the recorder, so lookups are forgotten before the test,
  // and again at its end so that the recorder is not kept for later tests.
  ForgetRuntimeLookups();
  ScopedSeam<GetProcAddressFn> lookup(g_getProcAddress, &RecordingXInputLookup);
  g_xInputStates.clear();
  DXState& state = bed.scope.State();
  Send(WM_ACTIVATEAPP, FALSE, 0);
  EXPECT_EQ(0, state.m_active);
  Send(WM_ACTIVATEAPP, FALSE, 0);
  EXPECT_EQ(0, state.m_active);
  Send(WM_ACTIVATEAPP, TRUE, 0);
  EXPECT_EQ(1, state.m_active);
  Send(WM_ACTIVATEAPP, TRUE, 0);
  // Four messages but two entries: the state starts active, so the first FALSE and the first TRUE
  // are changes and the repeats are not.
  EXPECT_EQ((std::vector<BOOL>{FALSE, TRUE}), g_xInputStates) << "once per change";
  ForgetRuntimeLookups();
}

// Whether the window's frame took a system command: a size, move or menu loop takes
// the Escape posted before it (and ends on it); a swallowed command leaves it queued.
bool FrameTakes(HWND window, WPARAM command) {
  // Posted beforehand because the call below returns only when a size, move or menu loop has
  // ended, and this Escape is what ends it.
  PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
  SendMessageW(window, WM_SYSCOMMAND, command, 0);
  MSG message;
  // An Escape still in the queue means that no loop ran, so the command was swallowed.
  const bool left = PeekMessageW(&message, window, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE) != 0;
  // Removes leftover key messages, so that one command's keys can't be mistaken for the next
  // one's.
  while (PeekMessageW(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
  }
  return !left;
}

TEST_F(WindowProc, TheFrameCommandsAreSwallowedInFullScreen) {
  // In the last entry, 0xF012 with its low four bits cleared is 0xF010, which is SC_MOVE.
  // Comparing the raw value would let a drag by the caption through.
  const struct {
    const char* name;
    WPARAM command;
  } commands[] = {
      {"size", SC_SIZE},
      {"move", SC_MOVE},
      {"the Alt menu", SC_KEYMENU},
      {"a move by the caption (0xF012): the low four bits are not the command's", 0xF012},
  };
  for (bool fullScreen : {false, true}) {
    // The fixture starts windowed, so that pass has to come first; this switches once and the
    // window stays in full screen.
    if (fullScreen) EnterFullScreen();
    for (const auto& c : commands) {
      EXPECT_EQ(!fullScreen, FrameTakes(bed.scope.Window(), c.command))
          << c.name << (fullScreen ? ", full screen" : ", windowed");
    }
  }
  EXPECT_NE(nullptr, bed.scope.State().m_hWnd) << "no Escape reached the window";
}

// Rows that act only in full screen; in windowed mode each falls through to
// DefWindowProcW.
TEST_F(WindowProc, FullScreenRowsActOnlyInFullScreen) {
  // Static, because a member function of a local struct can't reach an ordinary local variable.
  static POINT cursor;
  struct CursorAt {
    static BOOL WINAPI Get(LPPOINT point) {
      *point = cursor;
      return TRUE;
    }
  };
  cursor = {123, 45};
  ScopedSeam<GetCursorPosFn> cursorSeam(g_getCursorPos, &CursorAt::Get);

  for (bool fullScreen : {false, true}) {
    SCOPED_TRACE(fullScreen ? "full screen" : "windowed");
    if (fullScreen) EnterFullScreen();
    HWND window = bed.scope.Window();
    // Read in each pass, since the switch to full screen makes a new device and the log lines
    // begin with the device's name.
    const std::string device = FakeName(bed.scope.State().m_device);

    bed.log.Clear();
    const LRESULT setCursor =
        Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    if (fullScreen) {
      // TRUE tells Windows that the cursor is dealt with, so it does not set the class's arrow
      // over it.
      EXPECT_EQ(TRUE, setCursor);
      // The position is the screen point from the replaced GetCursorPos, 123, 45, and not the 5, 5
      // in the mouse message.
      EXPECT_EQ((std::vector<std::string>{device + ".ShowCursor(1)",
                                          device + ".SetCursorPosition(123, 45)"}),
                bed.log.Calls());
    } else {
      EXPECT_TRUE(bed.log.Calls().empty()) << bed.log.Text();
    }

    RECT bounds = {};
    GetWindowRect(window, &bounds);
    // One pixel inside the top left corner is the sizing border of a windowed frame, so only full
    // screen may answer HTCLIENT there.
    const LRESULT hit = Send(WM_NCHITTEST, 0, MAKELPARAM(bounds.left + 1, bounds.top + 1));
    EXPECT_EQ(fullScreen, hit == HTCLIENT) << hit;

    const LRESULT maximize = Send(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    if (fullScreen) {
      EXPECT_EQ(0, maximize);
    }
    EXPECT_EQ(!fullScreen, IsZoomed(window) != 0);
    // Undoes the real maximise of the windowed pass, so that full screen is entered from a normal
    // window.
    if (!fullScreen) ShowWindow(window, SW_RESTORE);
  }
}

TEST_F(WindowProc, TheDeviceCursorRowsNeedActivity) {
  EnterFullScreen();
  // Set directly and not by a message, so nothing that goes with losing activation runs along.
  bed.scope.State().m_active = 0;
  HWND window = bed.scope.Window();
  Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  Send(WM_MOUSEMOVE, 0, 0);
  EXPECT_TRUE(bed.log.Calls().empty()) << bed.log.Text();
}

int g_clipReleases = 0;
// A null rectangle is what frees the cursor, so only those calls count. The real clip is left
// untouched.
BOOL WINAPI CountRelease(const RECT* rect) {
  if (!rect) ++g_clipReleases;
  return TRUE;
}

TEST_F(WindowProc, LosingActivationInFullScreenReleasesTheCursorClip) {
  EnterFullScreen();
  // Put in place after the switch, with the count zeroed, so only what the activation message
  // causes is counted.
  ScopedSeam<ClipCursorFn> clip(g_clipCursor, &CountRelease);
  g_clipReleases = 0;
  Send(WM_ACTIVATEAPP, FALSE, 0);
  EXPECT_EQ(g_clipReleases, 1);
}

TEST_F(WindowProc, PowerAndMenuRows) {
  GlobalTimer* timer = GetGlobalTimer();
  // Stopped by hand to tell the two messages apart: the query must leave the timer as it is, and
  // only the resume may start it.
  timer->m_stopped = true;
  EXPECT_EQ(TRUE, Send(WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0));
  EXPECT_TRUE(timer->m_stopped);
  EXPECT_EQ(TRUE, Send(WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0));
  EXPECT_FALSE(timer->m_stopped) << "the timer starts afresh after a resume";
  // The high word is 1, MNC_CLOSE, which makes Windows close the menu without the beep for an
  // unknown key.
  EXPECT_EQ(0x10000, Send(WM_MENUCHAR, MAKEWPARAM('x', MF_POPUP), 0));
}

// A control of the panel that records wheel positions and may handle what it gets.
class ProbeControl : public DXControl {
 public:
  // At 2000 x 2000 from the origin the probe covers the whole client area, so a mouse position
  // used here lands on it. The rectangles are laid out last, once place and size are set.
  ProbeControl(bool handles, UINT hotkey) : m_handles(handles) {
    m_x = m_y = 0;
    m_width = 2000;
    m_height = 2000;
    m_hotkey = hotkey;
    LayoutRects();
  }
  // Records before answering, so the position is known in both cases; the answer decides whether
  // the message goes on to the camera.
  bool HandleMouseEvent(UINT message, int x, int y, WPARAM, LPARAM) override {
    if (message == WM_MOUSEWHEEL) wheel.push_back({x, y});
    return m_handles;
  }
  std::vector<POINT> wheel;

 private:
  bool m_handles;
};

// The panel and the camera are globals that outlive a test, so this fixture sets the camera before
// each test and empties the panel and resets the camera after it.
class PanelFirst : public WindowProc {
 protected:
  ProbeControl* AddProbe(bool handles, UINT hotkey = 0) {
    auto* probe = new ProbeControl(handles, hotkey);
    EXPECT_EQ(S_OK, g_ControlDialog.InitControl(probe));
    g_ControlDialog.m_controls.emplace_back(probe);
    return probe;
  }
  // The controls go first, so no probe is left to take the focus message meant for the camera. It
  // needs the window, which still exists because the bed is destroyed later.
  void TearDown() override {
    g_ControlDialog.RemoveAllControls();
    Send(WM_KILLFOCUS);  // the camera lets go of every key
    const D3DXVECTOR3 eye(0, 1, 5), lookAt(0, 1, 1);
    g_Camera.SetView(&eye, &lookAt);
  }
  // The eye starts at z = 5 looking towards z = 1, so moving forward makes z smaller, and the
  // tests read movement from that alone.
  void SetUp() override {
    WindowProc::SetUp();
    const D3DXVECTOR3 eye(0, 1, 5), lookAt(0, 1, 1);
    g_Camera.SetView(&eye, &lookAt);
  }
  float EyeZ() const { return g_Camera.GetEyePosition()->z; }
};

TEST_F(PanelFirst, AMessageThePanelHandlesReturnsZeroAndGoesNoFurther) {
  AddProbe(true, VK_ESCAPE);
  EXPECT_EQ(0, Send(WM_KEYDOWN, VK_ESCAPE, 0));
  EXPECT_NE(nullptr, bed.scope.State().m_hWnd) << "the window never saw Escape";
  g_ControlDialog.RemoveAllControls();

  AddProbe(true, 'W');
  Send(WM_KEYDOWN, 'W', 0);
  // Half a second with W held would move the eye, so a z still at 5 means the key never arrived.
  g_Camera.Advance(0.5f);
  EXPECT_FLOAT_EQ(5.0f, EyeZ()) << "the camera never saw W";
}

TEST_F(PanelFirst, WhatThePanelLeavesReachesTheCameraAndTheWindow) {
  // The probe is in the panel but handles nothing, so both keys must pass it: W to the camera and
  // F12 to the window's own handling.
  AddProbe(false);
  Send(WM_KEYDOWN, 'W', 0);
  g_Camera.Advance(0.5f);
  EXPECT_LT(EyeZ(), 5.0f) << "W moved the camera forward";
  Send(WM_KEYDOWN, VK_F12, 0);
  EXPECT_EQ(1, g_ShowDetails);
}

TEST_F(PanelFirst, TheWheelArrivesInClientCoordinates) {
  struct Case {
    const char* name;
    bool panelHandles;
    bool cameraMoves;
  };
  const Case cases[] = {{"the panel leaves it", false, true}, {"the panel takes it", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProbeControl* probe = AddProbe(c.panelHandles);
    const D3DXVECTOR3 eye(0, 1, 5), lookAt(0, 1, 1);
    // Set again in each pass, because the first one moves the camera and a z below 5 would
    // otherwise carry over into the second.
    g_Camera.SetView(&eye, &lookAt);
    // Wheel messages carry screen coordinates, unlike other mouse messages. The client origin is
    // added to 30, 40 here, and the procedure must take it off again before the panel sees the
    // point.
    POINT origin = {0, 0};
    ClientToScreen(bed.scope.Window(), &origin);
    const LRESULT result =
        Send(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(origin.x + 30, origin.y + 40));
    ASSERT_EQ(1u, probe->wheel.size());
    EXPECT_EQ(30, probe->wheel[0].x);
    EXPECT_EQ(40, probe->wheel[0].y);
    EXPECT_EQ(0, result);
    EXPECT_EQ(c.cameraMoves, EyeZ() < 5.0f) << EyeZ();
    // Leaves the next pass with its own probe only, so that the earlier one can't take the wheel
    // message first.
    g_ControlDialog.RemoveAllControls();
  }
}

// InitFramework asks USER32 for DPI awareness, loaded from the system folder only.
std::vector<std::pair<std::wstring, DWORD>> g_loads;
// Records the request and then really loads the library, so InitFramework carries on with a usable
// module.
HMODULE WINAPI RecordingLoader(LPCWSTR name, HANDLE reserved, DWORD flags) {
  g_loads.push_back({name, flags});
  return LoadLibraryExW(name, reserved, flags);
}

TEST(InitFramework, TakesUser32FromTheSystemFolder) {
  ScopedSeam<LoadLibraryFn> loader(g_loadLibrary, &RecordingLoader);
  FrameworkStateScope state(nullptr);
  InitFramework();
  // Exactly one entry, so InitFramework loads nothing else through this function; the ASSERT also
  // guards the indexing below.
  ASSERT_EQ(1u, g_loads.size());
  EXPECT_EQ(0, lstrcmpiW(L"user32.dll", g_loads[0].first.c_str()));
  // Compared for equality, so no flag that adds another search folder may be combined with it.
  EXPECT_EQ(static_cast<DWORD>(LOAD_LIBRARY_SEARCH_SYSTEM32), g_loads[0].second);
}

}  // namespace
