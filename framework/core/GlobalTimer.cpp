// The global timer's arithmetic.
#include "GlobalTimer.h"

// Turns counter ticks into seconds. Start and ReadFrameTimes take their time from Now, which a
// non-zero m_stopCount holds still, while NowSeconds reads the counter directly.
GlobalTimer::GlobalTimer(int64_t frequency, CounterFn counter)
    : m_stopped(true),
      m_frequency(frequency),
      m_stopCount(0),
      m_lastCount(0),
      m_baseCount(0),
      m_counter(counter) {}

int64_t GlobalTimer::Now() const { return m_stopCount != 0 ? m_stopCount : m_counter(); }

void GlobalTimer::Start() {
  const int64_t now = Now();
  m_baseCount = m_lastCount = now;
  m_stopCount = 0;
  m_stopped = false;
}

double GlobalTimer::NowSeconds() const {
  return static_cast<double>(m_counter()) / static_cast<double>(m_frequency);
}

void GlobalTimer::ReadFrameTimes(double* sinceStart, double* absolute, float* elapsed) {
  const int64_t now = Now();
  const double r = 1.0 / static_cast<double>(m_frequency);
  // Ticks are subtracted as integers before scaling: at 1000 ticks per second, 5016 after 5000
  // gives 0.016.
  float step = static_cast<float>(static_cast<double>(now - m_lastCount) * r);
  // A counter that went backwards counts as no time passed.
  if (step < 0.0f) step = 0.0f;
  m_lastCount = now;
  if (absolute) *absolute = static_cast<double>(now) * r;
  if (sinceStart) *sinceStart = static_cast<double>(now - m_baseCount) * r;
  if (elapsed) *elapsed = step;
}
