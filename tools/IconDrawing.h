// Drawing program icons from flat shapes and writing them as .ico files with every
// usual size and depth; shared by the icon generators (make_editor_icon,
// make_viewer_icon). Host build tools, one thread.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace icon {

struct Rgb {
  uint8_t r, g, b;
};

// One opaque shape of a drawing, in units of the icon's width (y grows down). Where
// shapes overlap the one added last shows.
struct Shape {
  enum Kind { Ellipse, Capsule, RoundedRect, Polygon } kind;
  double a, b, c, d, e;  // ellipse: cx, cy, rx, ry; capsule: x0, y0, x1, y1, half width;
                         // rounded rectangle: x0, y0, x1, y1, corner radius
  Rgb color;
  std::vector<std::pair<double, double>> points;  // polygon corners, in order
  int clip = -1;  // index of an earlier shape outside which this one is not drawn

  bool Covers(double x, double y) const;
};

Shape MakeEllipse(double cx, double cy, double rx, double ry, Rgb color);
Shape MakeCapsule(double x0, double y0, double x1, double y1, double halfWidth, Rgb color);
Shape MakeRoundedRect(double x0, double y0, double x1, double y1, double radius, Rgb color);
Shape MakePolygon(std::vector<std::pair<double, double>> points, Rgb color);

// A disc seen from above at a slant: its side `depth` below its top, both outlined.
void AddDisc(std::vector<Shape>& shapes, double cx, double cy, double rx, double ry, double depth,
             double outline, Rgb outlineColor, Rgb side, Rgb top);

// A six-actuator platform: a base disc, six legs whose base joints sit in three
// pairs that splay to the other pairs of plate joints, and the top plate. Legs behind
// the centre are drawn first in the back colour; each leg is a cylinder on its
// lower half and a thinner rod above.
struct StewartDrawing {
  double cx;
  double baseY, baseRx, baseRy, baseDepth;      // base disc
  double plateY, plateRx, plateRy, plateDepth;  // top plate
  double baseJointY, baseJointRx, baseJointRy;  // ellipse of the base joints
  double tipJointY, tipJointRx, tipJointRy;     // ellipse of the plate joints
  double baseSplay, tipSplay;                   // degrees either side of a pair's centre
  double outline, legHalf, rodHalf;             // stroke widths
  Rgb outlineColor, baseSide, baseTop, legBack, legFront, rodFront, plateSide, plateTop;
};
void AddStewartPlatform(std::vector<Shape>& shapes, const StewartDrawing& d);

// Writes `path` with 16, 24, 32 and 48 pixels at 4 and 8 bits a pixel and 16, 24,
// 32, 48 and 256 pixels at 32 bits a pixel (with alpha). `design` gives the shapes
// for one size; `sixteen` is the 4-bit palette, which leads the 8-bit one too.
// Returns the exit code of the generator, with a message on failure.
int WriteIconFile(const char* path, const std::function<std::vector<Shape>(int size)>& design,
                  const std::vector<Rgb>& sixteen);

}  // namespace icon
