// The control panel's rules without a device: the colour conversion and easing, and the
// edit box's insert, remove and click-to-boundary rules on its text buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ControlColors.h"
#include "EditText.h"

namespace {

// Checks pure functions with tables of inputs and expected results. The colour half packs float
// channels into ARGB, splits them again and eases a DXBlendColor towards the colour of a control
// state. The text half edits a character buffer with a limit of 21 and maps a click position to a
// character boundary. Nothing is shared between the cases: each builds its own colour or buffer.
struct ChannelCase {
  const char* name;
  float value;
  uint32_t byte;
};

// A channel is multiplied by 255, rounded and clamped: 0.5 gives 127.5 and so 128, 0.999 gives
// 254.7 and so 255, and 1.5 stops at 255.
TEST(PanelColors, ChannelsRoundAndClampToBytes) {
  const ChannelCase cases[] = {
      {"half rounds up", 0.5f, 128},
      {"0.2", 0.2f, 51},
      {"one", 1.0f, 255},
      {"above one", 1.5f, 255},
      {"negative", -0.1f, 0},
      {"zero", 0.0f, 0},
      {"just below one", 0.999f, 255},
      {"smallest step", 1.0f / 255.0f, 1},
  };
  for (const ChannelCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The same value in every channel lands in every byte, alpha highest.
    EXPECT_EQ(c.byte * 0x01010101u, ColorToArgb({c.value, c.value, c.value, c.value}));
  }
  // The struct lists r, g, b, a but the packed value starts with alpha: 0.5 gives 80, 1.0 FF, 0.2
  // 33 and 0.0 00.
  EXPECT_EQ(0x80FF3300u, ColorToArgb({1.0f, 0.2f, 0.0f, 0.5f})) << "channel order a r g b";
}

// A byte divided by 255 and packed again must return unchanged; 0x80 becomes 128 / 255, about
// 0.50196.
TEST(PanelColors, ArgbSplitsIntoChannelsAndBack) {
  const uint32_t colors[] = {0x96FFFFFF, 0xC8808080, 0x1EFFFFFF, 0x3C000000, 0xFF28325C, 0};
  for (uint32_t argb : colors) {
    EXPECT_EQ(argb, ColorToArgb(ArgbToColor(argb))) << std::hex << argb;
  }
  const ColorValue c = ArgbToColor(0x80FF0000);
  EXPECT_FLOAT_EQ(1.0f, c.r);
  EXPECT_FLOAT_EQ(0.0f, c.g);
  EXPECT_NEAR(0.50196f, c.a, 1e-5f);
}

struct BlendCase {
  const char* name;
  float rate, elapsed;
  float share;  // of the distance covered
};

// The shares fit 1 - rate^(30 * elapsed), so the result depends on the time passed and not on the
// number of frames. Two frames at rate 0.8 leave 0.8 * 0.8 = 0.64 of the distance and cover 0.36.
TEST(PanelColors, EasingCoversItsShareOfTheDistance) {
  const BlendCase cases[] = {
      {"label frame at 30/s", 0.7f, 1.0f / 30.0f, 0.3f},
      {"button frame at 30/s", 0.8f, 1.0f / 30.0f, 0.2f},
      {"two frames at once", 0.8f, 2.0f / 30.0f, 0.36f},
      {"no time passed", 0.8f, 0.0f, 0.0f},
      {"rate 0 jumps", 0.0f, 0.01f, 1.0f},
      {"rate 0 without time stays", 0.0f, 0.0f, 0.0f},
  };
  for (const BlendCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The target is opaque white and the channels start at different distances from it: with a
    // share of 0.3, red goes from 0 to 0.3 and green from 0.5 to 0.65.
    DXBlendColor color = {{0xFFFFFFFF, 0, 0, 0, 0, 0}, {0.0f, 0.5f, 1.0f, 0.0f}};
    color.Blend(CONTROL_STATE_NORMAL, c.elapsed, c.rate);
    EXPECT_NEAR(c.share, color.current.r, 1e-5f);
    EXPECT_NEAR(0.5f + 0.5f * c.share, color.current.g, 1e-5f);
    EXPECT_NEAR(1.0f, color.current.b, 1e-6f) << "at its target already";
    EXPECT_NEAR(c.share, color.current.a, 1e-5f);
  }
}

TEST(PanelColors, EasingAimsAtTheStateColour) {
  DXBlendColor color = {{0, 0, 0, 0, 0, 0xFF00FF00}, {0, 0, 0, 0}};
  // Rate 0 reaches the target in one step, so the result shows directly which of the six state
  // colours was chosen.
  color.Blend(CONTROL_STATE_PRESSED, 0.1f, 0.0f);
  EXPECT_EQ(0xFF00FF00u, ColorToArgb(color.current));
}

// Edit text: a 256-byte buffer, as the edit box has, limit 21.
struct EditCase {
  const char* name;
  const char* before;
  int p;
  const char* after;
};

// Works on a copy, as the edit happens in place and the table's literals must not be written to.
// The zeroed 256 bytes leave ample room beyond the limit for the 30-character rows.
std::string Inserted(const char* text, int p, char c) {
  char buffer[256] = {};
  std::strcpy(buffer, text);
  EditInsertChar(buffer, 21, p, c);
  return buffer;
}

std::string Removed(const char* text, int p) {
  char buffer[256] = {};
  std::strcpy(buffer, text);
  EditRemoveChar(buffer, 21, p);
  return buffer;
}

// Positions 0 to 21 are accepted and others change nothing. With 21 letters, an X at 5 pushes the
// final u out; at 21 the X itself would be character 22 and is lost.
TEST(EditText, InsertKeepsAtMostTheLimit) {
  const EditCase cases[] = {
      {"into empty", "", 0, "X"},
      {"at the start", "abc", 0, "Xabc"},
      {"in the middle", "abc", 1, "aXbc"},
      {"at the end", "abc", 3, "abcX"},
      {"full box drops the last", "abcdefghijklmnopqrstu", 5, "abcdeXfghijklmnopqrst"},
      {"full box at the limit is lost", "abcdefghijklmnopqrstu", 21, "abcdefghijklmnopqrstu"},
      {"twenty grow to the limit", "abcdefghijklmnopqrst", 20, "abcdefghijklmnopqrstX"},
      {"longer text is cut", "abcdefghijklmnopqrstuvwxyz1234", 21, "abcdefghijklmnopqrstu"},
      {"negative position", "abc", -1, "abc"},
      {"past the limit", "abc", 22, "abc"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.after, Inserted(c.before, c.p, 'X'));
  }
}

// The 30-character text is first cut to a..u. Position 21 is then its end and removes nothing,
// while position 20 removes the u and leaves 20 letters.
TEST(EditText, RemoveCutsToTheLimitFirst) {
  const EditCase cases[] = {
      {"first", "abc", 0, "bc"},
      {"last", "abc", 2, "ab"},
      {"at the end nothing", "abc", 3, "abc"},
      {"empty", "", 0, ""},
      {"negative", "abc", -1, "abc"},
      {"long text, at the limit", "abcdefghijklmnopqrstuvwxyz1234", 21, "abcdefghijklmnopqrstu"},
      {"long text, before the limit", "abcdefghijklmnopqrstuvwxyz1234", 20, "abcdefghijklmnopqrst"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.after, Removed(c.before, c.p));
  }
}

struct BoundaryCase {
  const char* name;
  int length, x, expected;
};

// For "abc", x 4 is 3 pixels from boundary 7 and 4 from 0, which gives 1. The end needs a closer
// click: x 19 still gives 2, x 20 gives 3.
TEST(EditText, ClickPicksTheNearestBoundaryFromTheLeft) {
  // Every character 7 pixels wide: boundaries at 0, 7, 14, 21 for "abc".
  const auto width = [](int n) { return 7 * n; };
  const BoundaryCase cases[] = {
      {"left of the text", 3, -5, 0},
      {"on the start", 3, 0, 0},
      {"first character, left half", 3, 3, 0},
      {"nearer to the second boundary", 3, 4, 1},
      {"on a boundary", 2, 7, 1},
      {"last character, right half, not the end", 3, 19, 2},
      {"within a pixel of the end", 3, 20, 3},
      {"right of the text", 3, 100, 3},
      {"empty box, at 0", 0, 0, 0},
      {"empty box, left of it", 0, -3, -1},
  };
  for (const BoundaryCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, NearestCharBoundary(c.length, c.x, width));
  }
  // Equal distances to two boundaries keep the earlier one.
  const auto uneven = [](int n) { return n == 0 ? 0 : n == 1 ? 10 : 30; };
  EXPECT_EQ(0, NearestCharBoundary(2, 5, uneven));
}

}  // namespace
