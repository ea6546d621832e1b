// Default of the COM object creation seam.
#include "PlatformSeams.h"

CoCreateInstanceFn g_coCreateInstance = &::CoCreateInstance;
