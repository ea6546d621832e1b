// ClickRefocus: the wait after a click's activation and the focus taken afresh.
#include "ClickRefocus.h"

#include "RefocusTiming.h"

namespace {

// Tick counts wrap after 49.7 days: compared and subtracted as signed differences.
LONG TicksFrom(DWORD from, DWORD to) { return static_cast<LONG>(to - from); }

// The focused window when the focus lies in the window (the window itself or one of its
// controls), else null.
HWND FocusInside(HWND window) {
  HWND focus = GetFocus();
  return focus && (focus == window || IsChild(window, focus)) ? focus : nullptr;
}

}  // namespace

void ClickRefocus::OnActivate(HWND window, UINT state) {
  if (state != WA_CLICKACTIVE) {
    Stop(window);
    return;
  }
  m_clickTick = GetTickCount();
  Wait(window);
}

ClickRefocusStep ClickRefocus::NextStep(const ClickRefocusPoll& poll) {
  if (poll.sinceClick > static_cast<long>(kGiveUpMs)) return ClickRefocusStep::kStop;
  if (poll.foreground) return poll.captured ? ClickRefocusStep::kWait : ClickRefocusStep::kPost;
  if (poll.active && poll.desktopInFront) return ClickRefocusStep::kTakeForeground;
  return ClickRefocusStep::kStop;
}

bool ClickRefocus::OnTimer(HWND window, UINT_PTR id) {
  if (id != kTimerId) return false;
  if (!m_waiting) {
    Stop(window);
    return true;
  }
  const HWND foreground = GetForegroundWindow();
  const ClickRefocusPoll poll = {foreground == window, GetActiveWindow() == window,
                                 foreground && foreground == GetDesktopWindow(),
                                 GetCapture() != nullptr, TicksFrom(m_clickTick, GetTickCount())};
  switch (NextStep(poll)) {
    case ClickRefocusStep::kStop: Stop(window); break;
    case ClickRefocusStep::kWait: break;
    case ClickRefocusStep::kTakeForeground:
      // The activation drew the window inactive, as it was not in front then.
      SetForegroundWindow(window);
      SendMessageW(window, WM_NCACTIVATE, TRUE, 0);
      break;
    case ClickRefocusStep::kPost:
      KillTimer(window, kTimerId);
      PostMessageW(window, kMessage, 0, 0);
      break;
  }
  return true;
}

void ClickRefocus::OnMessage(HWND window) {
  if (!m_waiting) return;
  // Posted a poll after the click, so stamped later than it, unless the clocks say no.
  const DWORD posted = static_cast<DWORD>(GetMessageTime());
  if (TicksFrom(m_clickTick, posted) <= 0) {
    Wait(window);
    return;
  }
  if (const DWORD wait = RefocusWaitMs(posted, GetTickCount())) Sleep(wait);
  HWND focus = FocusInside(window);
  if (GetForegroundWindow() != window || !focus) {
    Stop(window);
    return;
  }
  if (GetCapture()) {
    Wait(window);
    return;
  }
  m_waiting = false;
  SetFocus(nullptr);
  SetFocus(focus);
}

void ClickRefocus::Wait(HWND window) {
  m_waiting = SetTimer(window, kTimerId, kPollMs, nullptr) != 0;
}

void ClickRefocus::Stop(HWND window) {
  if (m_waiting) KillTimer(window, kTimerId);
  m_waiting = false;
}
