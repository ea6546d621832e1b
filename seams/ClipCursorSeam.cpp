// Default of the cursor-clip seam.
#include "PlatformSeams.h"

ClipCursorFn g_clipCursor = &::ClipCursor;
