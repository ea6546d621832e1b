// The global timer over the performance counter.
#include "GlobalTimer.h"

#include <windows.h>

namespace {

// Gives the process one GlobalTimer, handing it the tick rate, queried once at creation, and a
// function that reads the current tick count.
int64_t QueryCounter() {
  LARGE_INTEGER count;
  QueryPerformanceCounter(&count);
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
