// GlobalTimer: the process-wide high-resolution clock of the framework. The frame
// step reads its frame times once a frame; the edit box's caret reads the time.
// UI thread only. The arithmetic is free of windows.h: the counter comes from a
// function that the Windows side (GetGlobalTimer) or a test supplies.
#pragma once

#include <cstdint>

class GlobalTimer {
 public:
  using CounterFn = int64_t (*)();  // the counter's present value, in ticks

  GlobalTimer(int64_t frequency, CounterFn counter);

  // Time since start counts afresh from now; the next elapsed time is measured from it.
  void Start();
  // The live counter in seconds.
  double NowSeconds() const;
  // Seconds since the last Start, absolute seconds, and seconds since the previous
  // read (single precision, never negative).
  void ReadFrameTimes(double* sinceStart, double* absolute, float* elapsed);

  bool m_stopped;       // true until the first Start
  int64_t m_frequency;  // ticks per second
  int64_t m_stopCount;  // counter at which the timer stands still; 0: live counter
  int64_t m_lastCount;  // counter of the previous frame read
  int64_t m_baseCount;  // counter at the last Start

 private:
  int64_t Now() const;

  CounterFn m_counter;
};

// The one timer, created stopped on the first call over QueryPerformanceCounter.
GlobalTimer* GetGlobalTimer();
