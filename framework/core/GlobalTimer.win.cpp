// The global timer over the performance counter (through its seam, so a test can set
// the clock).
#include "GlobalTimer.h"

#include <windows.h>

#include "PlatformSeams.h"

namespace {

int64_t QueryCounter() {
  LARGE_INTEGER count;
  g_queryPerformanceCounter(&count);
  return count.QuadPart;
}

}  // namespace

GlobalTimer* GetGlobalTimer() {
  static GlobalTimer* timer = [] {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return new GlobalTimer(frequency.QuadPart, &QueryCounter);
  }();
  return timer;
}
