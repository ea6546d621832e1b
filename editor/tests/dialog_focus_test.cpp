// The main dialog's keyboard focus after a click that activated it: taken afresh once,
// with the time of a message later than the click and at least 50 ms old, only once
// the mouse capture is free, not after an activation by key, a deactivation or while
// another window is in front; and the grid keeps what was typed, with its selection.
// The wait's rule at each poll, as a table: the foreground taken back from the desktop
// window alone.
// Activations are sent to the dialog as WM_ACTIVATE. The program runs alone: the
// dialog must be the foreground window of the desktop that Wine's test programs share.
#include "dialog_support.h"

#include "ClickRefocus.h"
#include "RefocusTiming.h"
#include "WynDlg.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace dialog_test;

namespace {

const auto* const g_environment = RegisterEnvironment(true);

// Each focus given to the window, with the message time and the tick count then,
// recorded by a CBT hook of this thread.
struct FocusTaken {
  DWORD messageTime;
  DWORD tick;
};
class FocusRecorder {
 public:
  explicit FocusRecorder(HWND window) {
    s_window = window;
    s_taken.clear();
    m_hook = SetWindowsHookExW(WH_CBT, Hook, nullptr, GetCurrentThreadId());
  }
  ~FocusRecorder() { UnhookWindowsHookEx(m_hook); }
  const std::vector<FocusTaken>& Taken() const { return s_taken; }

  FocusRecorder(const FocusRecorder&) = delete;
  FocusRecorder& operator=(const FocusRecorder&) = delete;

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_SETFOCUS && reinterpret_cast<HWND>(wParam) == s_window)
      s_taken.push_back({static_cast<DWORD>(GetMessageTime()), GetTickCount()});
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static HWND s_window;
  static std::vector<FocusTaken> s_taken;
  HHOOK m_hook;
};
HWND FocusRecorder::s_window = nullptr;
std::vector<FocusTaken> FocusRecorder::s_taken;

// Hands on this thread's messages for that long.
void PumpFor(DWORD milliseconds) {
  const DWORD start = GetTickCount();
  do {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  } while (GetTickCount() - start < milliseconds);
}

// Typed into the focused control as the keyboard types it.
void Type(HWND control, const wchar_t* text) {
  for (const wchar_t* c = text; *c; ++c) SendMessageW(control, WM_CHAR, *c, 1);
}

// A top-level window of this thread, shown in front.
class OtherWindow {
 public:
  OtherWindow() {
    m_window = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                               200, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  ~OtherWindow() { DestroyWindow(m_window); }
  HWND Window() const { return m_window; }

  OtherWindow(const OtherWindow&) = delete;
  OtherWindow& operator=(const OtherWindow&) = delete;

 private:
  HWND m_window;
};

// What happens right after the activation.
enum class Then { kNothing, kDeactivated, kOtherInFront };

struct ActivationCase {
  const char* name;
  WPARAM activation;  // how WM_ACTIVATE says the dialog was activated
  Then then;
  int refocused;  // times the cell takes the focus afresh
};

class ClickFocusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearSettings();
    ClearBoxes();
  }
};

TEST_F(ClickFocusTest, AClickThatActivatedTheDialogGivesTheFocusedCellTheFocusAfreshOnce) {
  const ActivationCase cases[] = {
      {"a click's activation", WA_CLICKACTIVE, Then::kNothing, 1},
      {"an activation by key", WA_ACTIVE, Then::kNothing, 0},
      {"a click's activation, then the dialog deactivated", WA_CLICKACTIVE, Then::kDeactivated, 0},
      {"a click's activation while another window is in front", WA_CLICKACTIVE,
       Then::kOtherInFront, 0},
  };
  CWynDlg dlg;
  RunModal(dlg, [&](HWND d) {
    HWND cell = GetDlgItem(d, IDC_STEP_TIME + 1);
    for (const ActivationCase& c : cases) {
      SCOPED_TRACE(c.name);
      SetForegroundWindow(d);
      SetFocus(cell);
      ASSERT_EQ(d, GetForegroundWindow());
      SetWindowTextW(cell, L"");
      Type(cell, L"1.25");
      SendMessageW(cell, EM_SETSEL, 1, 3);

      FocusRecorder recorder(cell);
      std::unique_ptr<OtherWindow> other;
      const DWORD click = GetTickCount();
      SendMessageW(d, WM_ACTIVATE, c.activation, 0);
      if (c.then == Then::kDeactivated) SendMessageW(d, WM_ACTIVATE, WA_INACTIVE, 0);
      if (c.then == Then::kOtherInFront) {
        other = std::make_unique<OtherWindow>();
        SetForegroundWindow(other->Window());
      }
      PumpFor(1000);

      ASSERT_EQ(c.refocused, static_cast<int>(recorder.Taken().size()));
      for (const FocusTaken& taken : recorder.Taken()) {
        EXPECT_GT(static_cast<LONG>(taken.messageTime - click), 0)
            << "stamped with a time no later than the click's";
        EXPECT_GE(static_cast<LONG>(taken.tick - taken.messageTime),
                  static_cast<LONG>(kRefocusMessageAgeMs))
            << "stamped with a message time too young for the X server's clock";
      }
      EXPECT_FALSE(dlg.m_clickRefocus.Waiting()) << "still waiting after a second";
      if (other) continue;
      // What was typed stays, with its selection.
      EXPECT_EQ(cell, GetFocus());
      EXPECT_EQ(Text(d, IDC_STEP_TIME + 1), L"1.25");
      DWORD start = 0, end = 0;
      SendMessageW(cell, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                   reinterpret_cast<LPARAM>(&end));
      EXPECT_EQ(1u, start);
      EXPECT_EQ(3u, end);
    }
  });
}

struct PollCase {
  const char* name;
  ClickRefocusPoll poll;
  ClickRefocusStep step;
};

TEST(ClickRefocusPoll, PostsOnceTheClickIsOverAndTakesTheForegroundBackOnlyFromTheDesktop) {
  using Step = ClickRefocusStep;
  const long late = static_cast<long>(ClickRefocus::kGiveUpMs) + 1;
  const PollCase cases[] = {
      {"in front, the capture free", {true, true, false, false, 20}, Step::kPost},
      {"in front, the capture held", {true, true, false, true, 20}, Step::kWait},
      {"in front, the capture held too long", {true, true, false, true, late}, Step::kStop},
      {"active behind the desktop window", {false, true, true, false, 20}, Step::kTakeForeground},
      {"  with the capture held", {false, true, true, true, 20}, Step::kTakeForeground},
      {"  too long", {false, true, true, false, late}, Step::kStop},
      {"active behind another window", {false, true, false, false, 20}, Step::kStop},
      {"inactive behind the desktop window", {false, false, true, false, 20}, Step::kStop},
  };
  for (const PollCase& c : cases) {
    EXPECT_EQ(static_cast<int>(c.step), static_cast<int>(ClickRefocus::NextStep(c.poll))) << c.name;
  }
}

// A button held down or a list dropped holds the mouse capture: the focus is taken only
// once it is free, so that neither is ended by the focus leaving it.
TEST_F(ClickFocusTest, TheFocusIsTakenOnlyOnceTheMouseCaptureIsFree) {
  CWynDlg dlg;
  RunModal(dlg, [&](HWND d) {
    HWND cell = GetDlgItem(d, IDC_STEP_TIME + 1);
    SetForegroundWindow(d);
    SetFocus(cell);
    ASSERT_EQ(d, GetForegroundWindow());
    FocusRecorder recorder(cell);
    SendMessageW(d, WM_ACTIVATE, WA_CLICKACTIVE, 0);
    SetCapture(cell);
    PumpFor(500);
    EXPECT_TRUE(recorder.Taken().empty()) << "taken while the capture was held";
    EXPECT_TRUE(dlg.m_clickRefocus.Waiting());
    ReleaseCapture();
    PumpFor(1000);
    EXPECT_EQ(1u, recorder.Taken().size());
    EXPECT_EQ(cell, GetFocus());
  });
}

}  // namespace
