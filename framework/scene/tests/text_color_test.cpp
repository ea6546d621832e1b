// The text colour rule: clamping, rounding and the channel order of the ARGB value.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TextColor.h"

namespace {

// Checks the colour rule in two steps: a table drives one channel at a time through its limits and
// rounding, then whole colours check how four such channels are packed.
TEST(TextColor, ChannelsClampAndRound) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    const char* name;
    float value;
    // A half step rounds up: 0.5 * 255 = 127.5 gives 128, while 0.0019 * 255 = 0.48 gives 0.
    int channel;
  } cases[] = {
      {"one", 1.0f, 255},
      {"above one", 1.2f, 255},
      {"infinity", inf, 255},
      {"zero", 0.0f, 0},
      {"negative", -0.1f, 0},
      {"negative infinity", -inf, 0},
      {"NaN", std::nanf(""), 0},
      {"half rounds up", 0.5f, 128},
      {"just below one", 0.999f, 255},
      {"one step", 1.0f / 255.0f, 1},
      {"below half a step", 0.0019f, 0},
      {"the overlay's green", 0.1f, 26},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.channel, TextColorChannel(c.value));
  }
}

TEST(TextColor, ArgbPutsAlphaHighThenRedGreenBlue) {
  EXPECT_EQ(0xFFFF0080u, TextColorArgb(1.2f, -0.1f, 0.5f, 1.0f));
  EXPECT_EQ(0xFF1AFF1Au, TextColorArgb(0.1f, 1.0f, 0.1f, 1.0f));
  // Four different channels, so that any two swapped would show.
  EXPECT_EQ(0x80010203u, TextColorArgb(1 / 255.0f, 2 / 255.0f, 3 / 255.0f, 0.5f));
  EXPECT_EQ(0x00000000u, TextColorArgb(0, 0, 0, 0));
}

}  // namespace
