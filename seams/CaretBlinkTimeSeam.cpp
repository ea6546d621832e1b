// Default of the caret-blink-time seam.
#include "PlatformSeams.h"

GetCaretBlinkTimeFn g_getCaretBlinkTime = &::GetCaretBlinkTime;
