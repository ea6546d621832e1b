// The wait for a refocus message to age.
#include "RefocusTiming.h"

uint32_t RefocusWaitMs(uint32_t messageTime, uint32_t now) {
  // Read as signed, the difference is negative for a time ahead of now, also across a wrap.
  const int32_t age = static_cast<int32_t>(now - messageTime);
  if (age <= 0) return kRefocusMessageAgeMs;
  const uint32_t old = static_cast<uint32_t>(age);
  return old < kRefocusMessageAgeMs ? kRefocusMessageAgeMs - old : 0;
}
