// How long a window waits before it takes the keyboard focus afresh with a message's
// time: until the message is 50 ms old, a time ahead of the tick count counting as age
// 0, across the tick count's wrap too.
#include <gtest/gtest.h>

#include <cstdint>

#include "RefocusTiming.h"

namespace {

struct WaitCase {
  const char* name;
  uint32_t messageTime, now;
  uint32_t wait;
};

TEST(RefocusTiming, TheRefocusWaitsUntilItsMessageIs50MsOld) {
  const WaitCase cases[] = {
      {"just posted", 1000, 1000, 50},
      {"10 ms old", 1000, 1010, 40},
      {"49 ms old", 1000, 1049, 1},
      {"50 ms old", 1000, 1050, 0},
      {"a minute old", 1000, 61000, 0},
      {"ahead of the tick count: age 0", 1004, 1000, 50},
      {"32 ms old across the wrap", 0xFFFFFFF0u, 0x10, 18},
      {"ahead across the wrap: age 0", 0x4, 0xFFFFFFFCu, 50},
  };
  for (const WaitCase& c : cases) EXPECT_EQ(c.wait, RefocusWaitMs(c.messageTime, c.now)) << c.name;
}

}  // namespace
