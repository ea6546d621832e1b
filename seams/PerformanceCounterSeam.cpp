// Default of the performance-counter seam.
#include "PlatformSeams.h"

QueryPerformanceCounterFn g_queryPerformanceCounter = &::QueryPerformanceCounter;
