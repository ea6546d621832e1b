// The main window's fit into a monitor's work area.
#include "WindowFit.h"

#include <algorithm>

namespace {

// The start of a length centred in a span, or the span's start when it is longer.
// Integer division rounds toward zero, as the platform's arithmetic does.
long CentredStart(long start, long span, long length) {
  return length > span ? start : start + (span - length) / 2;
}

}  // namespace

bool FitRectInside(const FitRect& inner, const FitRect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

FitBox ClampWindowToWorkArea(const FitRect& frame, const FitRect& work) {
  const long workWidth = work.right - work.left;
  const long workHeight = work.bottom - work.top;
  const long width = std::min(frame.right - frame.left, workWidth);
  const long height = std::min(frame.bottom - frame.top, workHeight);
  if (FitRectInside(frame, work)) return {frame.left, frame.top, width, height};
  return {CentredStart(work.left, workWidth, width), CentredStart(work.top, workHeight, height),
          width, height};
}

FitBox PlaceTakenWindow(const FitRect& frame, const FitRect& work, long width, long height) {
  if (FitRectInside(frame, work)) return {frame.left, frame.top, width, height};
  return {CentredStart(work.left, work.right - work.left, width),
          CentredStart(work.top, work.bottom - work.top, height), width, height};
}
