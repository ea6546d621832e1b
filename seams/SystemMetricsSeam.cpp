// Default of the system-metrics seam.
#include "PlatformSeams.h"

GetSystemMetricsFn g_getSystemMetrics = &::GetSystemMetrics;
