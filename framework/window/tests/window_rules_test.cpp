// The window-fit and device-cursor rules, natively and under Wine: where the window goes
// in a work area, and how a cursor's rows become the device cursor's pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "CursorImage.h"
#include "WindowFit.h"

namespace {

struct FitCase {
  const char* name;
  FitRect frame;  // AdjustWindowRect of the client size, anchored at the origin
  FitRect work;
  FitBox expected;
};

TEST(WindowFit, ClampsAndCentresInTheWorkArea) {
  const FitCase cases[] = {
      // A frame that fits where it is keeps its corner (the frame's negative left and
      // top lie outside a work area at the origin, so this one starts at 10, 10).
      {"inside stays", {10, 10, 660, 500}, {0, 0, 1280, 994}, {10, 10, 650, 490}},
      {"outside is centred", {-8, -31, 648, 488}, {0, 0, 1280, 994}, {312, 237, 656, 519}},
      {"wider than the area is clamped and centred",
       {-8, -31, 1928, 1088},
       {0, 0, 1280, 994},
       {0, 0, 1280, 994}},
      {"centred in a work area off the origin",
       {-8, -31, 648, 488},
       {1280, 40, 2560, 1064},
       {1592, 292, 656, 519}},
      // (1000 - 655) / 2 = 172.5 rounds toward zero.
      {"odd space rounds toward zero",
       {-8, -31, 647, 488},
       {0, 0, 1000, 800},
       {172, 140, 655, 519}},
      {"left of an area at negative coordinates",
       {-8, -31, 648, 488},
       {-1280, 0, 0, 1024},
       {-968, 252, 656, 519}},
  };
  for (const FitCase& c : cases) {
    const FitBox box = ClampWindowToWorkArea(c.frame, c.work);
    EXPECT_EQ(c.expected.x, box.x) << c.name;
    EXPECT_EQ(c.expected.y, box.y) << c.name;
    EXPECT_EQ(c.expected.width, box.width) << c.name;
    EXPECT_EQ(c.expected.height, box.height) << c.name;
  }
}

struct TakenCase {
  const char* name;
  FitRect frame;  // as handed to ClampWindowToWorkArea
  FitRect work;
  long width, height;  // the size the window took
  FitBox expected;
};

TEST(WindowFit, AWindowIsPlacedAtTheSizeItTook) {
  const TakenCase cases[] = {
      // The 640 x 480 client's frame, centred, grown to its minimum of 900 x 600.
      {"centred, grown in both: centred at that size (a 1600 x 1000 screen's desktop)",
       {-4, -23, 644, 484}, {0, 0, 1598, 975}, 900, 600, {349, 187, 900, 600}},
      {"centred, grown in both, in a 1024 x 768 desktop", {-8, -31, 648, 488}, {0, 0, 1022, 743},
       900, 600, {61, 71, 900, 600}},
      {"centred, grown in width only", {-8, -31, 648, 708}, {0, 0, 1280, 1024}, 900, 739,
       {190, 142, 900, 739}},
      {"centred, grown in height only", {-8, -31, 1008, 488}, {0, 0, 1280, 1024}, 1016, 600,
       {132, 212, 1016, 600}},
      {"centred at the size it was given: where ClampWindowToWorkArea put it",
       {-8, -31, 648, 488}, {0, 0, 1280, 994}, 656, 519, {312, 237, 656, 519}},
      {"centred in an area off the origin", {-8, -31, 648, 488}, {1280, 40, 2302, 783}, 900, 600,
       {1341, 111, 900, 600}},
      {"larger than the area keeps its top left inside it", {-8, -31, 648, 488}, {0, 0, 798, 575},
       900, 600, {0, 0, 900, 600}},
      {"larger only in width is centred in height", {-8, -31, 648, 488}, {0, 0, 798, 743}, 900,
       600, {0, 71, 900, 600}},
      {"a frame inside the area keeps its corner, also grown past the area's edge",
       {10, 10, 660, 500}, {0, 0, 800, 600}, 900, 600, {10, 10, 900, 600}},
  };
  for (const TakenCase& c : cases) {
    const FitBox box = PlaceTakenWindow(c.frame, c.work, c.width, c.height);
    EXPECT_EQ(c.expected.x, box.x) << c.name;
    EXPECT_EQ(c.expected.y, box.y) << c.name;
    EXPECT_EQ(c.expected.width, box.width) << c.name;
    EXPECT_EQ(c.expected.height, box.height) << c.name;
  }
}

TEST(WindowFit, InsideAllowsTouchingEdgesOnly) {
  const FitRect work = {0, 0, 100, 100};
  EXPECT_TRUE(FitRectInside({0, 0, 100, 100}, work));
  EXPECT_FALSE(FitRectInside({-1, 0, 50, 50}, work));
  EXPECT_FALSE(FitRectInside({0, -1, 50, 50}, work));
  EXPECT_FALSE(FitRectInside({0, 0, 101, 50}, work));
  EXPECT_FALSE(FitRectInside({0, 0, 50, 101}, work));
}

constexpr uint32_t kBlack = 0x00000000, kWhite = 0x00FFFFFF;

std::vector<uint32_t> Convert(const std::vector<uint32_t>& mask, const std::vector<uint32_t>* color,
                              int width, int height, size_t pitch) {
  std::vector<uint8_t> out(pitch * height, 0xCD);
  ConvertCursorImage(mask.data(), color ? color->data() : nullptr, width, height, out.data(),
                     pitch);
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) std::memcpy(&pixels[y * width], &out[y * pitch], width * 4);
  return pixels;
}

// A 2 x 2 monochrome cursor: the mask holds 4 bottom-up rows, XOR rows first (stored
// at the start, as they are the lower half), then the AND rows. Each AND/XOR pair is
// one of the four cases: black, white, transparent, inverted.
TEST(CursorImage, MonochromeAndXorPairsGiveOpaqueBlackAndWhiteElseTransparent) {
  const std::vector<uint32_t> mask = {
      // XOR, image row 1 then row 0 (bottom-up)
      kWhite, kBlack,  // row 1: x0 white, x1 black
      kBlack, kWhite,  // row 0
      // AND, image row 1 then row 0
      kWhite, kWhite,  // row 1: both AND 1 -> x0 inverts, x1 transparent
      kBlack, kBlack,  // row 0: both AND 0 -> opaque black, opaque white
  };
  const std::vector<uint32_t> pixels = Convert(mask, nullptr, 2, 2, 8);
  EXPECT_EQ(0xFF000000u, pixels[0]) << "row 0: AND 0, XOR 0 is opaque black";
  EXPECT_EQ(0xFFFFFFFFu, pixels[1]) << "row 0: AND 0, XOR 1 is opaque white";
  EXPECT_EQ(0u, pixels[2]) << "row 1: AND 1, XOR 1 (inverting) is transparent";
  EXPECT_EQ(0u, pixels[3]) << "row 1: AND 1, XOR 0 is transparent";
}

TEST(CursorImage, ColourKeepsItsColoursWhereTheMaskIsZeroAndHonoursThePitch) {
  // 3 x 2, bottom-up: row 1 first.
  const std::vector<uint32_t> mask = {kBlack, kWhite, kBlack,                // row 1
                                      kBlack, kBlack, kWhite};               // row 0
  const std::vector<uint32_t> color = {0x000000FF, 0x0000FF00, 0x00FF0000,   // row 1
                                       0x00123456, 0x00654321, 0x00ABCDEF};  // row 0
  const std::vector<uint32_t> pixels = Convert(mask, &color, 3, 2, 3 * 4 + 8);
  const std::vector<uint32_t> expected = {0xFF123456, 0xFF654321, 0,  // row 0 from the top
                                          0xFF0000FF, 0,          0xFFFF0000};
  EXPECT_EQ(expected, pixels);
}

}  // namespace
