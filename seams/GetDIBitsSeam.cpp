// Default of the bitmap-read seam.
#include "PlatformSeams.h"

GetDIBitsFn g_getDIBits = &::GetDIBits;
