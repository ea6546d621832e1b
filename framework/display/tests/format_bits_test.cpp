// Bit counts of surface formats (pure; native and under Wine).
#include <gtest/gtest.h>

#include "FormatBits.h"

namespace {

// The colour figure is the width of one channel, not the sum: X8R8G8B8 gives 8 and not 24. Where
// channels differ the table expects the narrowest, so R5G6B5 gives 5 and R3G3B2 gives 2. Alpha
// does not count, so A8 gives 0.
TEST(FormatBits, Table) {
  struct Case {
    const char* name;
    // Plain numbers rather than D3DFMT_ names, so the table pins the values themselves.
    uint32_t format;
    uint32_t color, depth, stencil;
  } cases[] = {
      {"UNKNOWN", 0, 0, 0, 0},
      {"R8G8B8", 20, 8, 0, 0},
      {"A8R8G8B8", 21, 8, 0, 0},
      {"X8R8G8B8", 22, 8, 0, 0},
      {"R5G6B5", 23, 5, 0, 0},
      {"X1R5G5B5", 24, 5, 0, 0},
      {"A1R5G5B5", 25, 5, 0, 0},
      {"A4R4G4B4", 26, 4, 0, 0},
      {"R3G3B2", 27, 2, 0, 0},
      {"A8: no colour channels", 28, 0, 0, 0},
      {"A8R3G3B2", 29, 2, 0, 0},
      {"X4R4G4B4", 30, 4, 0, 0},
      {"A2B10G10R10", 31, 10, 0, 0},
      {"A8B8G8R8", 32, 8, 0, 0},
      {"X8B8G8R8 is not counted", 33, 0, 0, 0},
      {"G16R16: two channels", 34, 0, 0, 0},
      {"A2R10G10B10", 35, 10, 0, 0},
      {"A16B16G16R16", 36, 16, 0, 0},
      {"D16_LOCKABLE", 70, 0, 16, 0},
      {"D32", 71, 0, 32, 0},
      {"D15S1", 73, 0, 15, 1},
      {"D24S8", 75, 0, 24, 8},
      {"D24X8", 77, 0, 24, 0},
      {"D24X4S4", 79, 0, 24, 4},
      {"D16", 80, 0, 16, 0},
      {"L16 is no depth format", 81, 0, 0, 0},
      {"D32F_LOCKABLE", 82, 0, 32, 0},
      {"D24FS8", 83, 0, 24, 8},
      {"D32_LOCKABLE is not counted", 84, 0, 0, 0},
      {"S8_LOCKABLE is not counted", 85, 0, 0, 0},
      {"a four-character code (DXT1)", 0x31545844, 0, 0, 0},
  };
  // Each format goes through the three functions, so a depth format must also report 0 colour
  // bits, and a colour format 0 depth and stencil bits.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ColorChannelBits(c.format), c.color);
    EXPECT_EQ(DepthBits(c.format), c.depth);
    EXPECT_EQ(StencilBits(c.format), c.stencil);
  }
}

}  // namespace
