// Default of the thread-execution-state seam.
#include "PlatformSeams.h"

SetThreadExecutionStateFn g_setThreadExecutionState = &::SetThreadExecutionState;
