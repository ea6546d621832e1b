// Default of the entry-point lookup seam.
#include "PlatformSeams.h"

GetProcAddressFn g_getProcAddress = &::GetProcAddress;
