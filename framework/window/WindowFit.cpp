// The main window's fit into a monitor's work area.
#include "WindowFit.h"

#include <algorithm>

bool FitRectInside(const FitRect& inner, const FitRect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

FitBox ClampWindowToWorkArea(const FitRect& frame, const FitRect& work) {
  const long workWidth = work.right - work.left;
  const long workHeight = work.bottom - work.top;
  FitBox box;
  box.width = std::min(frame.right - frame.left, workWidth);
  box.height = std::min(frame.bottom - frame.top, workHeight);
  if (FitRectInside(frame, work)) {
    box.x = frame.left;
    box.y = frame.top;
  } else {
    // Integer division rounds toward zero, as the platform's arithmetic does.
    box.x = work.left + (workWidth - box.width) / 2;
    box.y = work.top + (workHeight - box.height) / 2;
  }
  return box;
}

namespace {

// The start of a length centred in a span, or the span's start when it is longer.
long CentredStart(long start, long span, long length) {
  return length > span ? start : start + (span - length) / 2;
}

}  // namespace

FitBox PlaceTakenWindow(const FitRect& taken, const FitRect& work) {
  FitBox box = {taken.left, taken.top, taken.right - taken.left, taken.bottom - taken.top};
  if (FitRectInside(taken, work)) return box;
  box.x = CentredStart(work.left, work.right - work.left, box.width);
  box.y = CentredStart(work.top, work.bottom - work.top, box.height);
  return box;
}
