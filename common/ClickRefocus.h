// ClickRefocus: a window that a click activated takes the keyboard focus afresh once
// the click is over, with the time of a message posted after the click. UI thread only;
// the window's owner (the editor's main dialog, the viewer's main window) keeps one and
// hands it the window's WM_ACTIVATE, WM_TIMER and kMessage.
//
// Why: Wine's X11 driver gives its X window the keyboard focus only inside SetFocus,
// stamped with the time of the thread's last message, and the X server takes the
// latest of requests with equal stamps. Inside a Wine desktop that a window manager
// manages, the desktop process answers the manager's focus request for the same click
// with a request stamped with the click's time, for the window then in front; when that
// request reaches the server after the window's own, the keys go to the other program's
// window and its inactive thread drops them. A request stamped later than the click
// wins whatever the order. On Windows the focus only leaves the focused control and
// comes back to it (its focus notifications, caret and selection drawing); the text,
// the caret position and the selection stay.
//
// The same answer can also come while the click's activation is under way, when no
// window is in front: it then gives the foreground to the desktop window itself, and the
// window, active in its thread and told of no deactivation, is drawn inactive and gets
// no keys. The wait gives the window the foreground back. On Windows the desktop window
// never takes the foreground from an active window without deactivating it.
#pragma once

#include <windows.h>

// What the window's state is at a poll of the wait after a click.
struct ClickRefocusPoll {
  bool foreground;      // the window is the foreground window
  bool active;          // the window is its thread's active window
  bool desktopInFront;  // the foreground window is the desktop window
  bool captured;        // a window of the thread holds the mouse capture
  long sinceClick;      // milliseconds since the click's activation
};

enum class ClickRefocusStep {
  kStop,            // another window has come in front, or the wait has lasted too long
  kWait,            // look again at the next poll
  kTakeForeground,  // take the foreground back from the desktop window, then look again
  kPost,            // post kMessage
};

class ClickRefocus {
 public:
  // Posted to the window once the click is over; its handler calls OnMessage.
  static constexpr UINT kMessage = WM_APP + 0x51;
  // The window's timer while it waits for the click to end.
  static constexpr UINT_PTR kTimerId = 0x51;
  // How often it looks, and for how long at most after the click.
  static constexpr UINT kPollMs = 20;
  static constexpr DWORD kGiveUpMs = 10000;

  // WM_ACTIVATE: a click's activation starts the wait, any other activation or the
  // deactivation ends it.
  void OnActivate(HWND window, UINT state);
  // WM_TIMER: true when the timer was this one's; does what NextStep says.
  bool OnTimer(HWND window, UINT_PTR id);
  // Once no window of the thread holds the mouse capture (a button held down, a list
  // dropped, a selection dragged: taking the focus from them would end them), kPost.
  static ClickRefocusStep NextStep(const ClickRefocusPoll& poll);
  // kMessage: once the message is kRefocusMessageAgeMs old, the focused control (or the
  // window) takes the focus afresh, if the window is still the foreground window and
  // holds the focus. The wait goes on when a capture was taken meanwhile or the message
  // is stamped no later than the click.
  void OnMessage(HWND window);

  bool Waiting() const { return m_waiting; }

 private:
  void Wait(HWND window);
  void Stop(HWND window);

  bool m_waiting = false;
  DWORD m_clickTick = 0;  // GetTickCount() at the click's activation
};
