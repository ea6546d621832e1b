// make_viewer_icon: draws the viewer's program icon, a 3D view of a motion platform:
// a rounded viewport onto a room in perspective (back wall, side walls, a gridded
// floor) in which a six-actuator platform with a lavender top plate carries a crate,
// with green overlay lines and, at the larger sizes, the control panel's buttons.
// Writes an .ico file with 16, 24, 32 and 48 pixels at 4 and 8 bits a pixel and 16,
// 24, 32, 48 and 256 pixels at 32 bits a pixel (with alpha).
// Host build tool; the Windows build runs it and compiles the result into the
// viewer's resources.
//   make_viewer_icon <out.ico>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "IconDrawing.h"

using namespace icon;

namespace {

constexpr Rgb kOutline{0x0B, 0x12, 0x20};
constexpr Rgb kBackWall{0x2A, 0x41, 0x69};
constexpr Rgb kSideWall{0x18, 0x27, 0x42};
constexpr Rgb kCeiling{0x11, 0x1B, 0x2E};
constexpr Rgb kFloor{0x33, 0x55, 0x7E};
constexpr Rgb kGrid{0x62, 0x8F, 0xC0};
constexpr Rgb kBaseTop{0x80, 0x88, 0x91};
constexpr Rgb kBaseSide{0x4E, 0x54, 0x5B};
constexpr Rgb kLegBack{0x4A, 0x52, 0x5B};
constexpr Rgb kLegFront{0x8C, 0x95, 0x9F};
constexpr Rgb kRod{0xF0, 0xF2, 0xF5};
constexpr Rgb kPlateTop{0xC9, 0xC9, 0xFF};
constexpr Rgb kPlateSide{0x76, 0x76, 0xB8};
constexpr Rgb kCrateFront{0xB5, 0x77, 0x3A};
constexpr Rgb kCrateTop{0xDC, 0xA4, 0x60};
constexpr Rgb kCrateSide{0x86, 0x54, 0x25};
constexpr Rgb kOverlayGreen{0x19, 0xFF, 0x19};
constexpr Rgb kPanelButton{0x9A, 0xA5, 0xB1};

// The room in one-point perspective: the back wall's rectangle, and the vanishing
// point from which its corners are pushed out to the near plane.
constexpr double kVanishX = 0.5, kVanishY = 0.35;
constexpr double kWallLeft = 0.22, kWallRight = 0.78, kWallTop = 0.14, kWallBottom = 0.56;
constexpr double kNear = 3.1;  // scale of the near plane against the back wall

using Point = std::pair<double, double>;

Point Near(double x, double y, double scale = kNear) {
  return {kVanishX + (x - kVanishX) * scale, kVanishY + (y - kVanishY) * scale};
}

void AddRoom(std::vector<Shape>& shapes, int tile, int size) {
  auto clipped = [&](Shape s) {
    s.clip = tile;
    shapes.push_back(std::move(s));
  };
  const Point tl{kWallLeft, kWallTop}, tr{kWallRight, kWallTop};
  const Point bl{kWallLeft, kWallBottom}, br{kWallRight, kWallBottom};
  const Point ntl = Near(tl.first, tl.second), ntr = Near(tr.first, tr.second);
  const Point nbl = Near(bl.first, bl.second), nbr = Near(br.first, br.second);
  clipped(MakePolygon({tl, tr, ntr, ntl}, kCeiling));
  clipped(MakePolygon({tl, bl, nbl, ntl}, kSideWall));
  clipped(MakePolygon({tr, br, nbr, ntr}, kSideWall));
  clipped(MakePolygon({bl, br, nbr, nbl}, kFloor));
  clipped(MakePolygon({tl, tr, br, bl}, kBackWall));
  if (size < 24) return;

  // The floor's grid: lines running towards the back wall, and cross lines at even
  // steps of depth (closer together further back).
  const double line = std::max(0.008, 0.35 / size);
  for (int k = 1; k < 4; ++k) {
    const double x = kWallLeft + (kWallRight - kWallLeft) * k / 4;
    const Point n = Near(x, kWallBottom);
    clipped(MakeCapsule(x, kWallBottom, n.first, n.second, line, kGrid));
  }
  for (const double depth : {0.83, 0.66, 0.49}) {
    const Point l = Near(kWallLeft, kWallBottom, 1 / depth);
    const Point r = Near(kWallRight, kWallBottom, 1 / depth);
    clipped(MakeCapsule(l.first, l.second, r.first, r.second, line, kGrid));
  }
}

void AddCrate(std::vector<Shape>& shapes, int size) {
  const double o = std::max(0.016, 0.5 / size);
  shapes.push_back(MakePolygon({{0.42 - o, 0.33 - o},
                                {0.47 - o, 0.295 - o},
                                {0.63 + o, 0.295 - o},
                                {0.63 + o, 0.405 + o},
                                {0.58 + o, 0.44 + o},
                                {0.42 - o, 0.44 + o}},
                               kOutline));
  shapes.push_back(
      MakePolygon({{0.42, 0.33}, {0.58, 0.33}, {0.58, 0.44}, {0.42, 0.44}}, kCrateFront));
  shapes.push_back(
      MakePolygon({{0.42, 0.33}, {0.47, 0.295}, {0.63, 0.295}, {0.58, 0.33}}, kCrateTop));
  shapes.push_back(
      MakePolygon({{0.58, 0.33}, {0.63, 0.295}, {0.63, 0.405}, {0.58, 0.44}}, kCrateSide));
  if (size >= 32)
    shapes.push_back(
        MakeCapsule(0.435, 0.425, 0.565, 0.345, std::max(0.010, 0.4 / size), kCrateSide));
}

// The overlay's first lines at the top left and, large enough to read, the panel's
// buttons at the top right.
void AddOverlay(std::vector<Shape>& shapes, int tile, int size) {
  if (size < 32) return;
  const double half = std::max(0.014, 0.5 / size);
  for (const auto& [y, length] : {std::pair{0.12, 0.20}, std::pair{0.18, 0.13}}) {
    shapes.push_back(MakeCapsule(0.11, y, 0.11 + length, y, half, kOverlayGreen));
    shapes.back().clip = tile;
  }
  if (size < 48) return;
  for (const double y : {0.09, 0.15, 0.21})
    shapes.push_back(MakeRoundedRect(0.74, y, 0.90, y + 0.035, 0.012, kPanelButton));
}

std::vector<Shape> Design(int size) {
  const double px = 1.0 / size;
  std::vector<Shape> shapes;
  shapes.push_back(MakeRoundedRect(0.015, 0.015, 0.985, 0.985, 0.17, kOutline));
  const int tile = int(shapes.size());
  const double edge = std::max(0.035, 1.0 * px);
  shapes.push_back(MakeRoundedRect(0.015 + edge, 0.015 + edge, 0.985 - edge, 0.985 - edge,
                                   0.17 - edge, kSideWall));
  AddRoom(shapes, tile, size);

  StewartDrawing d;
  d.cx = 0.5;
  d.baseY = 0.79, d.baseRx = 0.31, d.baseRy = 0.075, d.baseDepth = 0.04;
  d.plateY = 0.455, d.plateRx = 0.30, d.plateRy = 0.07, d.plateDepth = 0.035;
  d.baseJointY = 0.79, d.baseJointRx = 0.25, d.baseJointRy = 0.055;
  d.tipJointY = 0.475, d.tipJointRx = 0.23, d.tipJointRy = 0.05;
  d.baseSplay = 16.0, d.tipSplay = 44.0;
  d.outline = std::max(0.016, 0.5 * px);
  d.legHalf = std::max(0.026, 0.5 * px);
  d.rodHalf = std::max(0.014, 0.4 * px);
  d.outlineColor = kOutline, d.baseSide = kBaseSide, d.baseTop = kBaseTop;
  d.legBack = kLegBack, d.legFront = kLegFront, d.rodFront = kRod;
  d.plateSide = kPlateSide, d.plateTop = kPlateTop;
  AddStewartPlatform(shapes, d);
  AddCrate(shapes, size);
  AddOverlay(shapes, tile, size);
  return shapes;
}

const std::vector<Rgb> kSixteen = {
    {0, 0, 0}, kOutline,  kBackWall, kSideWall, kCeiling,   kFloor,      kGrid,     kBaseTop,
    kBaseSide, kLegFront, kRod,      kPlateTop, kPlateSide, kCrateFront, kCrateTop, kOverlayGreen};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_viewer_icon <out.ico>\n");
    return 2;
  }
  return WriteIconFile(argv[1], Design, kSixteen);
}
