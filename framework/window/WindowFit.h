// WindowFit: where the main window goes when the device lifecycle sizes it for a
// windowed back buffer and keeps it on the adapter's monitor. Pure rules over plain
// rectangles, free of windows.h; the lifecycle hands in the platform's values. Any
// thread.
#pragma once

// A rectangle as the platform gives it: right and bottom lie outside.
struct FitRect {
  long left, top, right, bottom;
};

// A window position and outer size for SetWindowPos.
struct FitBox {
  long x, y, width, height;
};

// True when inner lies entirely inside outer (edges may touch).
bool FitRectInside(const FitRect& inner, const FitRect& outer);

// The outer frame r (AdjustWindowRect of the client size, anchored at the origin)
// fitted into the work area: width and height no larger than the work area's; centred
// in it when r does not lie inside it, else at r's own corner.
FitBox ClampWindowToWorkArea(const FitRect& frame, const FitRect& work);

// Where the window goes once it has taken its size, which its own limits (such as its
// minimum tracking size) may have made other than ClampWindowToWorkArea's, from the same
// frame and work area and the width and height it took: where the frame was centred,
// that size centred in the work area, its top left kept inside the area in each
// direction in which it is larger than the area (so that its title bar can be reached);
// where the frame kept its corner, that corner. At the size ClampWindowToWorkArea gave,
// that is its box.
FitBox PlaceTakenWindow(const FitRect& frame, const FitRect& work, long width, long height);
