// Default of the loaded-module seam.
#include "PlatformSeams.h"

GetModuleHandleFn g_getModuleHandle = &::GetModuleHandleW;
