// Default of the mouse-capture seam.
#include "PlatformSeams.h"

SetCaptureFn g_setCapture = &::SetCapture;
