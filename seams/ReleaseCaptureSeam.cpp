// Default of the capture-release seam.
#include "PlatformSeams.h"

ReleaseCaptureFn g_releaseCapture = &::ReleaseCapture;
