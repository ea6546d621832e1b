// Default of the cursor-position seam. The static camera reads the cursor while the
// program's statics are constructed, so the pointer must be set before any of them:
// the address of a function of ours is a constant, that of an imported one is not.
#include "PlatformSeams.h"

namespace {

BOOL WINAPI SystemGetCursorPos(LPPOINT point) { return ::GetCursorPos(point); }

}  // namespace

GetCursorPosFn g_getCursorPos = &SystemGetCursorPos;
