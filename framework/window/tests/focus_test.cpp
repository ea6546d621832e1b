// Where the main window takes the keyboard focus afresh: at the press of the click that
// activated it, once, and once more when the click is over, with a later stamp; and after
// a switch to full screen, with a message at least 50 ms old, once the window of another
// thread that the switch handed the activation to has handled it, or once the wait for it
// has run out (that thread holds its messages) and again when it has, and at once when
// the window was not in front before the switch. Against the fake devices, with a real
// window that is the foreground window: the test program runs alone (RUN_SERIAL), since
// every program that shows a window takes the foreground of the desktop that Wine's test
// programs share.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DeviceLifecycle.h"
#include "FullScreen.h"
#include "WindowDeviceScope.h"

namespace {

// What hooks of this thread see of the window's refocusing: each time it takes the focus
// afresh (SetFocus(null) from the window, then SetFocus(window)), with the age of the
// message being handled then; and each WM_REFOCUS_FULL_SCREEN taken from the queue for
// it, with the tick then, whether `other` had happened by then, and whether the window
// took the focus afresh after it was taken.
class RefocusWatch {
 public:
  struct Refocus {
    DWORD messageTime;
    LONG messageAge;
  };
  struct Message {
    DWORD tick;
    bool afterOther;
    bool refocused;
  };

  explicit RefocusWatch(HWND window, const std::atomic<bool>* other = nullptr) {
    s_window = window;
    s_other = other;
    s_taken = false;
    s_refocuses.clear();
    s_messages.clear();
    m_focusHook = SetWindowsHookExW(WH_CBT, FocusHook, nullptr, GetCurrentThreadId());
    m_messageHook = SetWindowsHookExW(WH_GETMESSAGE, MessageHook, nullptr, GetCurrentThreadId());
  }
  ~RefocusWatch() {
    UnhookWindowsHookEx(m_messageHook);
    UnhookWindowsHookEx(m_focusHook);
  }
  const std::vector<Refocus>& Refocuses() const { return s_refocuses; }
  const std::vector<Message>& Messages() const { return s_messages; }

  RefocusWatch(const RefocusWatch&) = delete;
  RefocusWatch& operator=(const RefocusWatch&) = delete;

 private:
  static LRESULT CALLBACK FocusHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_SETFOCUS) {
      HWND to = reinterpret_cast<HWND>(wParam), from = reinterpret_cast<HWND>(lParam);
      if (to == s_window && s_taken) {
        const DWORD time = static_cast<DWORD>(GetMessageTime());
        s_refocuses.push_back({time, static_cast<LONG>(GetTickCount() - time)});
        if (!s_messages.empty()) s_messages.back().refocused = true;
      }
      s_taken = !to && from == s_window;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static LRESULT CALLBACK MessageHook(int code, WPARAM wParam, LPARAM lParam) {
    const MSG* message = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && message->hwnd == s_window &&
        message->message == WM_REFOCUS_FULL_SCREEN) {
      s_messages.push_back({GetTickCount(), s_other && s_other->load(), false});
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static HWND s_window;
  static const std::atomic<bool>* s_other;
  static bool s_taken;  // the last focus change took the focus from the window
  static std::vector<Refocus> s_refocuses;
  static std::vector<Message> s_messages;
  HHOOK m_focusHook;
  HHOOK m_messageHook;
};
HWND RefocusWatch::s_window = nullptr;
const std::atomic<bool>* RefocusWatch::s_other = nullptr;
bool RefocusWatch::s_taken = false;
std::vector<RefocusWatch::Refocus> RefocusWatch::s_refocuses;
std::vector<RefocusWatch::Message> RefocusWatch::s_messages;

// The window shown, in front and holding the focus.
void MakeForeground(HWND window) {
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  SetFocus(window);
}

// The window with a windowed device, in front and holding the focus.
void ShowWindowedInFront(HWND window) {
  ASSERT_EQ(S_OK, ApplyDeviceSettings(WindowedSettings(1000, 700), false));
  MakeForeground(window);
  ASSERT_EQ(window, GetForegroundWindow());
}

// One step of a press case: a message to the window, and how often the window has taken
// the focus afresh after it.
struct Step {
  UINT message;
  WPARAM wParam;
  size_t refocusedSoFar;
};

struct PressCase {
  std::string name;
  std::vector<Step> steps;
};

// Each case from a bed of its own: a new window, in front, activated by being shown.
void RunPressCase(const PressCase& c) {
  SCOPED_TRACE(c.name);
  FakeBed bed;
  HWND window = bed.scope.Window();
  ASSERT_NO_FATAL_FAILURE(ShowWindowedInFront(window));
  RefocusWatch watch(window);
  for (size_t i = 0; i < c.steps.size(); ++i) {
    const Step& step = c.steps[i];
    SendMessageW(window, step.message, step.wParam,
                 step.message == WM_ACTIVATE ? 0 : MAKELPARAM(200, 300));
    EXPECT_EQ(step.refocusedSoFar, watch.Refocuses().size()) << "after step " << i + 1;
  }
  EXPECT_EQ(window, GetFocus());
}

TEST(Focus, ThePressOfTheClickThatActivatedTheWindowTakesTheFocusAfreshOnce) {
  const Step click = {WM_ACTIVATE, WA_CLICKACTIVE, 0};
  const PressCase cases[] = {
      {"a press after a click's activation, then another",
       {click, {WM_LBUTTONDOWN, 0, 1}, {WM_LBUTTONDOWN, 0, 1}}},
      {"a move is no press", {click, {WM_MOUSEMOVE, 0, 0}, {WM_RBUTTONDOWN, 0, 1}}},
      {"a release is no press", {click, {WM_LBUTTONUP, 0, 0}, {WM_LBUTTONDOWN, 0, 1}}},
      {"a press without an activation", {{WM_LBUTTONDOWN, 0, 0}}},
      {"an activation by key", {{WM_ACTIVATE, WA_ACTIVE, 0}, {WM_LBUTTONDOWN, 0, 0}}},
      {"an activation by key after a click's, before its press",
       {click, {WM_ACTIVATE, WA_ACTIVE, 0}, {WM_LBUTTONDOWN, 0, 0}}},
      {"a click's activation that ended before its press",
       {click, {WM_ACTIVATE, WA_INACTIVE, 0}, {WM_LBUTTONDOWN, 0, 0}}},
      {"each click's activation has its press",
       {click,
        {WM_LBUTTONDOWN, 0, 1},
        {WM_ACTIVATE, WA_INACTIVE, 1},
        {WM_ACTIVATE, WA_CLICKACTIVE, 1},
        {WM_NCLBUTTONDOWN, 0, 2}}},
  };
  for (const PressCase& c : cases) RunPressCase(c);
  // Every button's press, in the client area and on the frame.
  for (UINT press : {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN, WM_XBUTTONDOWN,
                     WM_NCLBUTTONDOWN, WM_NCRBUTTONDOWN, WM_NCMBUTTONDOWN, WM_NCXBUTTONDOWN}) {
    RunPressCase({"the press of message " + std::to_string(press), {click, {press, 0, 1}}});
  }
}

// A top-level window of another thread, placed right below a given window, whose thread
// handles its messages until Hold, then none until Release (for a minute at most). It
// notes its activation after Hold and the WM_NULL it handled.
class HeldWindow {
 public:
  explicit HeldWindow(HWND above) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"HeldWindow";
    RegisterClassW(&windowClass);
    // Placed by its own thread: a call on another thread's window waits for that thread.
    m_thread = std::thread([this, above] { Run(above); });
    m_ready = WaitForSingleObject(m_made, 60000) == WAIT_OBJECT_0 && m_window;
  }
  ~HeldWindow() {
    SetEvent(m_end);
    m_thread.join();
    for (HANDLE event : {m_made, m_holding, m_release, m_end}) CloseHandle(event);
    UnregisterClassW(L"HeldWindow", GetModuleHandleW(nullptr));
  }
  // The window exists, placed: false when it could not be made in time.
  bool Ready() const { return m_ready; }
  HWND Window() const { return m_window; }
  // Once its thread has handled every message sent or posted to it before: true; false
  // when that has not happened in time.
  bool Hold() {
    PostMessageW(m_window, kHold, 0, 0);
    if (WaitForSingleObject(m_holding, 60000) != WAIT_OBJECT_0) return false;
    m_activated = false;
    return true;
  }
  void Release() { SetEvent(m_release); }
  bool Activated() const { return m_activated; }
  const std::atomic<bool>& HandledNull() const { return m_handledNull; }

  HeldWindow(const HeldWindow&) = delete;
  HeldWindow& operator=(const HeldWindow&) = delete;

 private:
  static constexpr UINT kHold = WM_APP;

  void Run(HWND above) {
    m_window = CreateWindowExW(0, L"HeldWindow", L"held", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                               300, 200, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (m_window)
      SetWindowPos(m_window, above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetEvent(m_made);
    if (!m_window) return;
    if (HandleMessages()) {
      SetEvent(m_holding);
      const HANDLE holds[] = {m_release, m_end};
      if (WaitForMultipleObjects(2, holds, FALSE, 60000) != WAIT_OBJECT_0) return;
      HandleMessages();
    }
    DestroyWindow(m_window);
  }
  // Until the hold message (true), m_end or a minute without messages (false).
  bool HandleMessages() {
    while (MsgWaitForMultipleObjects(1, &m_end, FALSE, 60000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.hwnd == m_window && message.message == kHold) return true;
        DispatchMessageW(&message);
      }
    }
    return false;
  }
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      SetWindowLongPtrW(
          window, GWLP_USERDATA,
          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    }
    auto* self = reinterpret_cast<HeldWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE) self->m_activated = true;
    if (self && message == WM_NULL) self->m_handledNull = true;
    return DefWindowProcW(window, message, wParam, lParam);
  }

  HANDLE m_made = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE m_holding = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE m_release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE m_end = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HWND m_window = nullptr;
  bool m_ready = false;
  std::atomic<bool> m_activated{false};
  std::atomic<bool> m_handledNull{false};
  std::thread m_thread;
};

// Takes this thread's messages, handing each on, until done says so after a message or
// the time runs out: done's last answer.
bool PumpUntil(const std::function<bool()>& done, DWORD milliseconds) {
  const DWORD start = GetTickCount();
  do {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      DispatchMessageW(&message);
      if (done()) return true;
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  } while (GetTickCount() - start < milliseconds);
  return done();
}

bool RefocusQueued(HWND window) {
  MSG message;
  return PeekMessageW(&message, window, WM_REFOCUS_FULL_SCREEN, WM_REFOCUS_FULL_SCREEN,
                      PM_NOREMOVE);
}

// The refocus message just handled took the focus afresh, with a message
// kRefocusMessageAgeMs old. Not checked when the window is no longer in front: without a
// Wine desktop, as here, Wine can hand the foreground to its desktop window after a switch
// to full screen, when it handles late the loss of the X focus while the window was
// hidden (a busy machine showed it once in 50 runs).
void ExpectRefocusedAtTheLastMessage(const RefocusWatch& watch, HWND window) {
  ASSERT_FALSE(watch.Messages().empty());
  if (!watch.Messages().back().refocused &&
      !(GetForegroundWindow() == window && GetFocus() == window)) {
    std::printf("note: the window was no longer in front; its refocus was not checked\n");
    return;
  }
  EXPECT_TRUE(watch.Messages().back().refocused)
      << "the window in front did not take the focus afresh";
  if (!watch.Refocuses().empty()) {
    EXPECT_GE(watch.Refocuses().back().messageAge, static_cast<LONG>(kRefocusMessageAgeMs));
  }
}

// The bed for a switch to full screen beside a held window: the main window with a
// windowed device, in front and holding the focus, the held window right below it, and
// the refocusing watched, with the held window's WM_NULL as the other event.
class SwitchBesideHeld : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ShowWindowedInFront(Window()));
    held = std::make_unique<HeldWindow>(Window());
    ASSERT_TRUE(held->Ready());
    watch = std::make_unique<RefocusWatch>(Window(), &held->HandledNull());
  }
  HWND Window() const { return bed.scope.Window(); }
  const std::vector<RefocusWatch::Message>& Messages() const { return watch->Messages(); }
  // Switches to full screen, noting when.
  void Switch() {
    switched = GetTickCount();
    ASSERT_EQ(S_OK, ToggleFullScreen());
  }
  // Whether `count` refocus messages have been handled, within a time well past the limit
  // of the wait.
  bool MessagesCame(size_t count) {
    return PumpUntil([&] { return Messages().size() >= count; }, kRefocusWaitLimitMs + 15000);
  }
  // A refocus before the held window has handled what the switch sent it can come only
  // once the wait has run out (the timer's clock and GetTickCount may differ by a step).
  bool WaitedForOrRanOut(const RefocusWatch::Message& message) const {
    return message.afterOther || message.tick - switched + 20 >= kRefocusWaitLimitMs;
  }
  FakeBed bed;
  std::unique_ptr<HeldWindow> held;
  std::unique_ptr<RefocusWatch> watch;
  DWORD switched = 0;
};

// The main window switches from in front, the held window's thread held after it handled
// its deactivation (as a program's thread that handles its messages: the switch's hiding
// activates a window whose thread has no active window) or before (its window still
// active to its thread).
class FullScreenRefocus : public SwitchBesideHeld, public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    SwitchBesideHeld::SetUp();
    if (HasFatalFailure()) return;
    const bool heldBeforeDeactivation = GetParam();
    if (heldBeforeDeactivation) {
      ASSERT_TRUE(held->Hold());
    }
    MakeForeground(Window());
    if (!heldBeforeDeactivation) {
      ASSERT_TRUE(held->Hold());
    }
    ASSERT_EQ(Window(), GetForegroundWindow());
  }
};

TEST_P(FullScreenRefocus, WaitsUntilTheWindowHandedTheActivationHasHandledIt) {
  Switch();
  PumpUntil([] { return false; }, 300);
  for (const RefocusWatch::Message& message : Messages()) {
    ASSERT_TRUE(WaitedForOrRanOut(message))
        << "refocused " << message.tick - switched << " ms after the switch, the other window held";
  }
  held->Release();
  ASSERT_TRUE(PumpUntil([&] { return !Messages().empty() && Messages().back().afterOther; },
                        kRefocusWaitLimitMs + 15000))
      << "no refocus after the held window handled what the switch sent it";
  ExpectRefocusedAtTheLastMessage(*watch, Window());
  EXPECT_TRUE(held->Activated()) << "the switch handed the activation to the held window";
  for (const RefocusWatch::Message& message : Messages()) {
    EXPECT_TRUE(WaitedForOrRanOut(message))
        << "refocused " << message.tick - switched << " ms after the switch";
  }
}

TEST_P(FullScreenRefocus, AWindowThatHandlesNothingIsWaitedForUntilTheLimitThenOnceItHasHandledIt) {
  Switch();
  ASSERT_TRUE(MessagesCame(1)) << "no refocus once the wait had run out";
  ExpectRefocusedAtTheLastMessage(*watch, Window());
  ASSERT_TRUE(WaitedForOrRanOut(Messages()[0]))
      << "refocused " << Messages()[0].tick - switched << " ms after the switch";
  EXPECT_FALSE(Messages()[0].afterOther);
  // Its thread, handling its messages late, may ask for the focus late: the window
  // takes it again after that.
  held->Release();
  ASSERT_TRUE(MessagesCame(2));
  ExpectRefocusedAtTheLastMessage(*watch, Window());
  EXPECT_TRUE(Messages()[1].afterOther);
}

INSTANTIATE_TEST_SUITE_P(HeldWindow, FullScreenRefocus, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "HeldBeforeItsDeactivation"
                                             : "HeldAfterItsDeactivation";
                         });

// The switch from behind another thread's window (as after a change of the desktop's
// format) hands that window nothing: no wait for it.
TEST_F(SwitchBesideHeld, AWindowNotInFrontBeforeTheSwitchRefocusesAtOnce) {
  SetForegroundWindow(held->Window());
  ASSERT_TRUE(held->Hold());
  ASSERT_EQ(held->Window(), GetForegroundWindow());
  Switch();
  EXPECT_TRUE(RefocusQueued(Window())) << "the refocus waits for the window in front";
}

// A refocus message just posted: the focus is taken once it is kRefocusMessageAgeMs old.
TEST(Focus, TheFullScreenRefocusWaitsUntilItsMessageIsOldEnough) {
  FakeBed bed;
  HWND window = bed.scope.Window();
  ASSERT_NO_FATAL_FAILURE(ShowWindowedInFront(window));
  ASSERT_EQ(S_OK, ToggleFullScreen());
  RefocusWatch watch(window);
  ASSERT_TRUE(PumpUntil([&] { return !watch.Messages().empty(); }, kRefocusWaitLimitMs + 15000));
  ExpectRefocusedAtTheLastMessage(watch, window);

  PostMessageW(window, WM_REFOCUS_FULL_SCREEN, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return watch.Messages().size() == 2; }, 15000));
  ExpectRefocusedAtTheLastMessage(watch, window);
}

// Once the click that activated the window is over, the window takes the focus afresh
// once more, stamped with the time of a message later than the click and 50 ms old.
TEST(Focus, AClickThatActivatedTheWindowHasItTakeTheFocusAfreshOnceMoreWithALaterStamp) {
  FakeBed bed;
  HWND window = bed.scope.Window();
  ASSERT_NO_FATAL_FAILURE(ShowWindowedInFront(window));
  RefocusWatch watch(window);
  const DWORD click = GetTickCount();
  SendMessageW(window, WM_ACTIVATE, WA_CLICKACTIVE, 0);
  PumpUntil([] { return false; }, 1000);
  ASSERT_EQ(1u, watch.Refocuses().size());
  EXPECT_GT(static_cast<LONG>(watch.Refocuses()[0].messageTime - click), 0)
      << "stamped no later than the click";
  EXPECT_GE(watch.Refocuses()[0].messageAge, static_cast<LONG>(kRefocusMessageAgeMs));
  EXPECT_EQ(window, GetFocus());
}

}  // namespace
