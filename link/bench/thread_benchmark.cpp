// thread_benchmark: measures the tick period of a CThread worker with the tasks'
// 5 ms period and prints median, 99th percentile and extremes.
//   thread_benchmark [ticks]   (default 1000; about 5 s)
#include "Thread.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

class TimedWorker : public CThread {
 public:
  explicit TimedWorker(size_t ticks) : m_stamps(ticks + 1) {
    m_periodMs = 5;
    Create();
  }
  ~TimedWorker() override {
    RequestStopForDestruction();
    WaitUntilFinished();
  }
  // Stamps the start of each tick; ends the loop once every stamp is taken.
  int32_t Tick() override {
    CCVNCriticalSection work(&m_workLock);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    m_stamps[m_count++] = now.QuadPart;
    return m_count == m_stamps.size() ? -1 : 0;
  }
  std::vector<LONGLONG> m_stamps;
  size_t m_count = 0;
};

double Percentile(const std::vector<double>& sorted, double p) {
  size_t index = static_cast<size_t>(p * (sorted.size() - 1) + 0.5);
  return sorted[index];
}

}  // namespace

int main(int argc, char** argv) {
  size_t ticks = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000;
  if (ticks < 2) ticks = 2;
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);

  TimedWorker worker(ticks);
  worker.Start();
  WaitForSingleObject(worker.m_finishedEvent, INFINITE);

  std::vector<double> periods;
  for (size_t i = 1; i < worker.m_stamps.size(); ++i)
    periods.push_back((worker.m_stamps[i] - worker.m_stamps[i - 1]) * 1000.0 / frequency.QuadPart);
  std::sort(periods.begin(), periods.end());
  std::printf(
      "tick period of a 5 ms worker over %zu ticks: median %.3f ms, p99 %.3f ms, "
      "min %.3f ms, max %.3f ms\n",
      periods.size(), Percentile(periods, 0.5), Percentile(periods, 0.99), periods.front(),
      periods.back());
  return 0;
}
