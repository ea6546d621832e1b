// Default of the library-loading seam.
#include "PlatformSeams.h"

LoadLibraryFn g_loadLibrary = &::LoadLibraryExW;
