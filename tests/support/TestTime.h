// The tests' clock and their waits with a deadline, for every test and benchmark in
// either build: NowMs, WaitFor, and on Windows PumpUntil/PumpFor, which dispatch the
// calling thread's messages while they wait. Header-only; call from the thread that
// waits.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#endif

// Milliseconds of a steady clock, from an arbitrary start.
inline double NowMs() {
  using Ms = std::chrono::duration<double, std::milli>;
  return std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Asks `done` every pollMs until it holds or timeoutMs have passed; asks once more at
// the deadline. True when it held.
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs = 3000, int pollMs = 1) {
  const double end = NowMs() + timeoutMs;
  while (NowMs() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
  }
  return done();
}

#ifdef _WIN32
// Dispatches this thread's messages until `done` holds (asked after each batch) or
// timeoutMs have passed. True when it held.
inline bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const double end = NowMs() + timeoutMs;
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    if (done()) return true;
    const double left = end - NowMs();
    if (left <= 0) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left) + 1, QS_ALLINPUT);
  }
}

inline void PumpFor(DWORD ms) {
  PumpUntil([] { return false; }, ms);
}
#endif
