// RefocusTiming: when a window takes the keyboard focus afresh with a message's time
// (the viewer's full-screen window, RefocusFullScreenWindow; a window after a click that
// activated it, ClickRefocus): how old that message must be, and how long the full-screen
// window waits for the window of another thread that the switch handed the activation
// to. Pure rules over tick counts, free of windows.h. Any thread.
#pragma once

#include <cstdint>

// How long the full-screen window waits at most for the window handed the activation to
// handle what the switch sent it: that window's thread may not handle its messages, or the
// window may go, and then no answer comes.
constexpr uint32_t kRefocusWaitLimitMs = 1000;

// How old the message whose time the focus request carries is at least when the window
// takes the focus: Wine's clock for message times runs in steps of up to 16 ms, so that
// the time of a message just posted can lie ahead of the X server's clock, which ignores
// a request stamped later than its own.
constexpr uint32_t kRefocusMessageAgeMs = 50;

// How long to wait at the tick count now until a message of that time is
// kRefocusMessageAgeMs old: 0 once it is. A message time ahead of now counts as age 0.
// Both wrap as tick counts do (every 49.7 days).
uint32_t RefocusWaitMs(uint32_t messageTime, uint32_t now);
