// make_editor_icon: draws the profile editor's program icon, a motion platform (an
// orange top plate on six actuators over a slate base), and writes it as an .ico
// file with 16, 24, 32 and 48 pixels at 4 and 8 bits a pixel and 16, 24, 32, 48 and
// 256 pixels at 32 bits a pixel (with alpha).
// Host build tool; the Windows build runs it and compiles the result into the
// editor's resources.
//   make_editor_icon <out.ico>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "IconDrawing.h"

using namespace icon;

namespace {

constexpr Rgb kOutline{0x1C, 0x25, 0x29};
constexpr Rgb kBaseSide{0x26, 0x32, 0x38};
constexpr Rgb kBaseTop{0x54, 0x6E, 0x7A};
constexpr Rgb kLegBack{0x78, 0x90, 0x9C};
constexpr Rgb kLegFront{0xCF, 0xD8, 0xDC};
constexpr Rgb kRodFront{0xEC, 0xEF, 0xF1};
constexpr Rgb kPlateSide{0xBF, 0x36, 0x0C};
constexpr Rgb kPlateTop{0xFF, 0x98, 0x00};
constexpr Rgb kPlateShine{0xFF, 0xCC, 0x80};

// The drawing for an icon of `size` pixels: strokes never get thinner than about
// a pixel, so the small sizes keep their legs.
std::vector<Shape> Design(int size) {
  const double px = 1.0 / size;
  StewartDrawing d;
  d.cx = 0.5;
  d.baseY = 0.80, d.baseRx = 0.43, d.baseRy = 0.11, d.baseDepth = 0.06;
  d.plateY = 0.30, d.plateRx = 0.40, d.plateRy = 0.10, d.plateDepth = 0.05;
  d.baseJointY = 0.80, d.baseJointRx = 0.34, d.baseJointRy = 0.085;
  d.tipJointY = 0.33, d.tipJointRx = 0.30, d.tipJointRy = 0.075;
  d.baseSplay = 16.0, d.tipSplay = 44.0;
  d.outline = std::max(0.020, 0.5 * px);
  d.legHalf = std::max(0.030, 0.5 * px);
  d.rodHalf = std::max(0.018, 0.4 * px);
  d.outlineColor = kOutline, d.baseSide = kBaseSide, d.baseTop = kBaseTop;
  d.legBack = kLegBack, d.legFront = kLegFront, d.rodFront = kRodFront;
  d.plateSide = kPlateSide, d.plateTop = kPlateTop;

  std::vector<Shape> shapes;
  AddStewartPlatform(shapes, d);
  // A highlight on the top plate.
  if (size >= 24) shapes.push_back(MakeEllipse(0.44, 0.285, 0.20, 0.042, kPlateShine));
  return shapes;
}

const std::vector<Rgb> kSixteen = {
    {0, 0, 0},          kOutline,           kBaseSide,          kBaseTop,
    kLegBack,           kLegFront,          kRodFront,          kPlateSide,
    kPlateTop,          kPlateShine,        {0x37, 0x47, 0x4F}, {0xE6, 0x51, 0x00},
    {0x8D, 0x4A, 0x2A}, {0xA0, 0xA8, 0xAC}, {0xFF, 0xB7, 0x4D}, {0xFF, 0xFF, 0xFF}};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_editor_icon <out.ico>\n");
    return 2;
  }
  return WriteIconFile(argv[1], Design, kSixteen);
}
