// Default of the key-state seam.
#include "PlatformSeams.h"

GetKeyStateFn g_getKeyState = &::GetKeyState;
