// Where the main window takes the keyboard focus afresh: at the press of the click that
// activated it, once; and after a switch to full screen, only once the window of another
// thread that the switch handed the activation to has handled it. Against the fake
// devices, with a real window that is the foreground window (the test program runs
// alone: every program that shows a window takes the foreground of the desktop that
// Wine's test programs share).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "DeviceLifecycle.h"
#include "FullScreen.h"
#include "WindowDeviceScope.h"

namespace {

// The focus changes to the window, counted by a CBT hook of this thread.
class FocusCounter {
 public:
  explicit FocusCounter(HWND window) {
    s_window = window;
    s_count = 0;
    m_hook = SetWindowsHookExW(WH_CBT, Hook, nullptr, GetCurrentThreadId());
  }
  ~FocusCounter() { UnhookWindowsHookEx(m_hook); }
  int Count() const { return s_count; }

  FocusCounter(const FocusCounter&) = delete;
  FocusCounter& operator=(const FocusCounter&) = delete;

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_SETFOCUS && reinterpret_cast<HWND>(wParam) == s_window) ++s_count;
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static HWND s_window;
  static int s_count;
  HHOOK m_hook;
};
HWND FocusCounter::s_window = nullptr;
int FocusCounter::s_count = 0;

// The window shown, in front and holding the focus.
void MakeForeground(HWND window) {
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  SetFocus(window);
}

struct PressCase {
  const char* name;
  WPARAM activation;          // how WM_ACTIVATE said the window was activated
  std::vector<UINT> presses;  // the mouse messages that follow
  int refocused;              // times the window takes the focus afresh
};

TEST(Focus, ThePressOfTheClickThatActivatedTheWindowTakesTheFocusAfreshOnce) {
  const PressCase cases[] = {
      {"a press after a click's activation, then another", WA_CLICKACTIVE,
       {WM_LBUTTONDOWN, WM_LBUTTONDOWN}, 1},
      {"a press on the frame", WA_CLICKACTIVE, {WM_NCLBUTTONDOWN}, 1},
      {"a move is no press", WA_CLICKACTIVE, {WM_MOUSEMOVE, WM_RBUTTONDOWN}, 1},
      {"an activation by key", WA_ACTIVE, {WM_LBUTTONDOWN}, 0},
      {"an activation that ended", WA_INACTIVE, {WM_LBUTTONDOWN}, 0},
  };
  FakeBed bed;
  HWND window = bed.scope.Window();
  ASSERT_EQ(S_OK, ApplyDeviceSettings(WindowedSettings(1000, 700), false));
  MakeForeground(window);
  ASSERT_EQ(window, GetForegroundWindow());
  for (const PressCase& c : cases) {
    SCOPED_TRACE(c.name);
    SendMessageW(window, WM_ACTIVATE, c.activation, 0);
    FocusCounter counter(window);
    for (UINT press : c.presses) SendMessageW(window, press, 0, MAKELPARAM(200, 300));
    EXPECT_EQ(c.refocused, counter.Count());
    EXPECT_EQ(window, GetFocus());
  }
}

// A top-level window of another thread, placed right below a given window, that handles
// its messages only once released; it notes whether it was activated.
class HeldWindow {
 public:
  explicit HeldWindow(HWND above) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"HeldWindow";
    RegisterClassW(&windowClass);
    HANDLE made = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Placed by its own thread: a call on another thread's window waits for that thread.
    m_thread = std::thread([this, made, above] {
      m_window = CreateWindowExW(0, L"HeldWindow", L"held", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                                 0, 300, 200, nullptr, nullptr, GetModuleHandleW(nullptr), this);
      SetWindowPos(m_window, above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      SetEvent(made);
      WaitForSingleObject(m_release, 60000);
      MSG message;
      while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    });
    WaitForSingleObject(made, 60000);
    CloseHandle(made);
  }
  ~HeldWindow() {
    Release();
    PostMessageW(m_window, WM_CLOSE, 0, 0);
    m_thread.join();
    CloseHandle(m_release);
    UnregisterClassW(L"HeldWindow", GetModuleHandleW(nullptr));
  }
  void Release() { SetEvent(m_release); }
  bool Activated() const { return m_activated; }

  HeldWindow(const HeldWindow&) = delete;
  HeldWindow& operator=(const HeldWindow&) = delete;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      SetWindowLongPtrW(window, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    }
    auto* self = reinterpret_cast<HeldWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE && self) self->m_activated = true;
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(window, message, wParam, lParam);
  }
  HANDLE m_release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HWND m_window = nullptr;
  std::atomic<bool> m_activated{false};
  std::thread m_thread;
};

// Takes this thread's messages for that long, handing each on: true when the window's
// WM_REFOCUS_FULL_SCREEN was among them.
bool RefocusWithin(HWND window, DWORD milliseconds) {
  bool seen = false;
  const DWORD start = GetTickCount();
  do {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      seen = seen || (message.hwnd == window && message.message == WM_REFOCUS_FULL_SCREEN);
      DispatchMessageW(&message);
    }
    if (seen) return true;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  } while (GetTickCount() - start < milliseconds);
  return false;
}

TEST(Focus, AFullScreenWindowRefocusesOnceTheWindowHandedTheActivationHasHandledIt) {
  FakeBed bed;
  HWND window = bed.scope.Window();
  ASSERT_EQ(S_OK, ApplyDeviceSettings(WindowedSettings(1000, 700), false));
  MakeForeground(window);
  HeldWindow held(window);
  MakeForeground(window);
  ASSERT_EQ(window, GetForegroundWindow());

  ASSERT_EQ(S_OK, ToggleFullScreen());
  EXPECT_FALSE(RefocusWithin(window, 300)) << "refocused while the other thread was held";
  held.Release();
  EXPECT_TRUE(RefocusWithin(window, 30000));
  EXPECT_TRUE(held.Activated()) << "the switch handed the activation to the held window";
  EXPECT_EQ(window, GetForegroundWindow());
  EXPECT_EQ(window, GetFocus());
}

}  // namespace
