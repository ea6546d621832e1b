// Icons from flat shapes, written as .ico files (IconDrawing.h).
#include "IconDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "BinaryWriting.h"

namespace icon {

// Turns a list of flat shapes into an .ico file holding several sizes and depths. Builders append
// shapes in painting order, Render samples each pixel on a fine grid, and TopShapeAt uses Covers
// to find the last shape at each sample. The averaged pixels pass to EncodeEntry, and
// WriteIconFile places a directory before the encoded images. Position in the shape vector is the
// only depth order, and clip indices refer to it, so reordering or inserting shapes can change
// both overlap and clipping.
bool Shape::Covers(double x, double y) const {
  switch (kind) {
    case Ellipse: {
      const double u = (x - a) / c, v = (y - b) / d;
      return u * u + v * v <= 1.0;
    }
    case Capsule: {
      const double dx = c - a, dy = d - b;
      // Position along the segment of the point nearest to (x, y); the clamp gives the capsule
      // round ends. From (0, 0) to (1, 0), a point at x = 1.2 gets t = 1 and is measured from the
      // end. The two ends must differ, or this divides zero by zero.
      const double t = std::clamp(((x - a) * dx + (y - b) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
      const double px = a + t * dx - x, py = b + t * dy - y;
      return px * px + py * py <= e * e;
    }
    case RoundedRect: {
      if (x < a || x > c || y < b || y > d) return false;
      // How far the point lies beyond the rectangle shrunk by the radius, zero inside it. Along a
      // straight edge only one of qx and qy is nonzero and it is at most e, so only the corners
      // are cut.
      const double qx = std::max({a + e - x, x - (c - e), 0.0});
      const double qy = std::max({b + e - y, y - (d - e), 0.0});
      return qx * qx + qy * qy <= e * e;
    }
    case Polygon: {
      bool inside = false;  // even-odd rule
      // j trails i and starts at the last corner, which closes the outline without repeating the
      // first point.
      for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const auto& [xi, yi] = points[i];
        const auto& [xj, yj] = points[j];
        // Comparing with > on both ends counts a corner shared by two edges consistently and skips
        // horizontal edges, so yj - yi is never zero in the division.
        if ((yi > y) != (yj > y) && x < xi + (y - yi) * (xj - xi) / (yj - yi)) inside = !inside;
      }
      return inside;
    }
  }
  return false;
}

// Like the other makers, leaves out the trailing clip member, which keeps its default of -1; a
// clipped shape needs it set afterwards.
Shape MakeEllipse(double cx, double cy, double rx, double ry, Rgb color) {
  return {Shape::Ellipse, cx, cy, rx, ry, 0, color, {}};
}
Shape MakeCapsule(double x0, double y0, double x1, double y1, double halfWidth, Rgb color) {
  return {Shape::Capsule, x0, y0, x1, y1, halfWidth, color, {}};
}
Shape MakeRoundedRect(double x0, double y0, double x1, double y1, double radius, Rgb color) {
  return {Shape::RoundedRect, x0, y0, x1, y1, radius, color, {}};
}
Shape MakePolygon(std::vector<std::pair<double, double>> points, Rgb color) {
  return {Shape::Polygon, 0, 0, 0, 0, 0, color, std::move(points)};
}

void AddDisc(std::vector<Shape>& shapes, double cx, double cy, double rx, double ry, double depth,
             double outline, Rgb outlineColor, Rgb side, Rgb top) {
  // Both outlines go in before either fill, so the side can paint over the near rim of the upper
  // outline.
  shapes.push_back(MakeEllipse(cx, cy + depth, rx + outline, ry + outline, outlineColor));
  shapes.push_back(MakeEllipse(cx, cy, rx + outline, ry + outline, outlineColor));
  shapes.push_back(MakeEllipse(cx, cy + depth, rx, ry, side));
  shapes.push_back(MakeEllipse(cx, cy, rx, ry, top));
}

void AddStewartPlatform(std::vector<Shape>& shapes, const StewartDrawing& d) {
  const double kPi = 3.14159265358979323846;
  AddDisc(shapes, d.cx, d.baseY, d.baseRx, d.baseRy, d.baseDepth, d.outline, d.outlineColor,
          d.baseSide, d.baseTop);

  struct Leg {
    double bx, by, tx, ty, depth;
  };
  std::vector<Leg> legs;
  for (int pair = 0; pair < 3; ++pair) {
    // Pair centres are at 90, 210 and 330 degrees. As y grows down, 90 degrees is the front of the
    // platform.
    const double centre = 90.0 + 120.0 * pair;
    for (int side = -1; side <= 1; side += 2) {
      const double baseAngle = (centre + d.baseSplay * side) * kPi / 180.0;
      const double topAngle = (centre + d.tipSplay * side) * kPi / 180.0;
      Leg leg{d.cx + d.baseJointRx * std::cos(baseAngle),
              d.baseJointY + d.baseJointRy * std::sin(baseAngle),
              d.cx + d.tipJointRx * std::cos(topAngle),
              d.tipJointY + d.tipJointRy * std::sin(topAngle), 0};
      // A larger sine is lower in the picture and so nearer the viewer. Sorting by the sum of both
      // ends paints the far legs first.
      leg.depth = std::sin(baseAngle) + std::sin(topAngle);
      legs.push_back(leg);
    }
  }
  std::sort(legs.begin(), legs.end(), [](const Leg& l, const Leg& r) { return l.depth < r.depth; });
  for (const Leg& leg : legs) {
    const bool front = leg.depth > 0;
    const double mx = (leg.bx + leg.tx) / 2, my = (leg.by + leg.ty) / 2;
    const Rgb legColor = front ? d.legFront : d.legBack;
    // Both outlines precede both fills, so no outline crosses the leg where cylinder meets rod.
    // The cylinder fill comes last and hides the rod's lower half.
    shapes.push_back(
        MakeCapsule(leg.bx, leg.by, leg.tx, leg.ty, d.rodHalf + d.outline, d.outlineColor));
    shapes.push_back(MakeCapsule(leg.bx, leg.by, mx, my, d.legHalf + d.outline, d.outlineColor));
    shapes.push_back(
        MakeCapsule(leg.bx, leg.by, leg.tx, leg.ty, d.rodHalf, front ? d.rodFront : d.legBack));
    shapes.push_back(MakeCapsule(leg.bx, leg.by, mx, my, d.legHalf, legColor));
  }

  AddDisc(shapes, d.cx, d.plateY, d.plateRx, d.plateRy, d.plateDepth, d.outline, d.outlineColor,
          d.plateSide, d.plateTop);
}

namespace {

// Straight (not premultiplied) colour with 8-bit alpha, row 0 at the top.
struct Image {
  int size;
  std::vector<uint8_t> rgba;
};

// Scans the whole list because a later match replaces an earlier one; null means a transparent
// sample. Only the clip shape's own area is tested, not a clip it may have itself. The result
// points into `shapes`.
const Shape* TopShapeAt(const std::vector<Shape>& shapes, double x, double y) {
  const Shape* top = nullptr;
  for (const Shape& s : shapes)
    if (s.Covers(x, y) && (s.clip < 0 || shapes[size_t(s.clip)].Covers(x, y))) top = &s;
  return top;
}

Image Render(const std::vector<Shape>& shapes, int size) {
  // Samples per pixel side: 16 samples a pixel for large images, 64 for small ones, where edges
  // matter more.
  const int ss = size >= 128 ? 4 : 8;
  Image image{size, std::vector<uint8_t>(size_t(size) * size * 4, 0)};
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      double r = 0, g = 0, b = 0;
      int covered = 0;
      for (int sy = 0; sy < ss; ++sy) {
        for (int sx = 0; sx < ss; ++sx) {
          const double ux = (x + (sx + 0.5) / ss) / size, uy = (y + (sy + 0.5) / ss) / size;
          const Shape* top = TopShapeAt(shapes, ux, uy);
          if (!top) continue;
          ++covered;
          r += top->color.r;
          g += top->color.g;
          b += top->color.b;
        }
      }
      uint8_t* p = &image.rgba[(size_t(y) * size + x) * 4];
      // Colour is averaged over covered samples only, so edges fade through alpha without
      // darkening. With 32 of 64 samples covered, alpha is 127.5, rounded to 128.
      if (covered) {
        p[0] = uint8_t(std::lround(r / covered));
        p[1] = uint8_t(std::lround(g / covered));
        p[2] = uint8_t(std::lround(b / covered));
        p[3] = uint8_t(std::lround(255.0 * covered / (ss * ss)));
      }
    }
  }
  return image;
}

// The drawing's own sixteen colours, then (for 8 bits) a colour cube and a grey ramp.
std::vector<Rgb> Palette(int bits, const std::vector<Rgb>& sixteen) {
  std::vector<Rgb> palette = sixteen;
  if (bits == 4) return palette;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        palette.push_back({uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51)});
  // Sixteen colours and the 216 of the cube leave 24 greys, from 7 to 168.
  for (int i = 1; palette.size() < 256; ++i) {
    const uint8_t v = uint8_t(std::min(255, i * 7));
    palette.push_back({v, v, v});
  }
  return palette;
}

// Weighted squared distance, green counting most. Ties keep the lowest index, so the drawing's own
// colours win over equal ones in the cube.
uint8_t Nearest(const std::vector<Rgb>& palette, const uint8_t* p) {
  int best = 0;
  long bestDistance = -1;
  for (size_t i = 0; i < palette.size(); ++i) {
    const long dr = long(p[0]) - palette[i].r, dg = long(p[1]) - palette[i].g,
               db = long(p[2]) - palette[i].b;
    const long distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      bestDistance = distance;
      best = int(i);
    }
  }
  return uint8_t(best);
}

// One icon image in the device-independent bitmap form of .ico entries: header
// with doubled height, palette, colour rows and the AND mask, both bottom-up.
std::vector<uint8_t> EncodeEntry(const Image& image, int bits, const std::vector<Rgb>& sixteen) {
  const int n = image.size;
  const std::vector<Rgb> palette = bits <= 8 ? Palette(bits, sixteen) : std::vector<Rgb>();
  // Rows are padded to whole 32-bit words: 24 pixels at 4 bits are 96 bits, or 12 bytes, and their
  // mask row takes 4.
  const uint32_t colorRow = ((n * bits + 31) / 32) * 4;
  const uint32_t maskRow = ((n + 31) / 32) * 4;
  std::vector<uint8_t> out;
  PutBitmapInfoHeader(
      out, {n, 2 * n, uint16_t(bits), 0, (colorRow + maskRow) * n, 0, uint32_t(palette.size())});
  for (const Rgb& c : palette) {
    out.push_back(c.b);
    out.push_back(c.g);
    out.push_back(c.r);
    out.push_back(0);
  }
  for (int y = n - 1; y >= 0; --y) {
    std::vector<uint8_t> row(colorRow, 0);
    for (int x = 0; x < n; ++x) {
      const uint8_t* p = &image.rgba[(size_t(y) * n + x) * 4];
      if (bits == 32) {
        row[x * 4 + 0] = p[2];
        row[x * 4 + 1] = p[1];
        row[x * 4 + 2] = p[0];
        row[x * 4 + 3] = p[3];
        continue;
      }
      // Transparent pixels take index 0, which should be black: the mask keeps the background and
      // the colour is then XORed onto it. The threshold must match the mask's below.
      const uint8_t index = p[3] >= 128 ? Nearest(palette, p) : 0;
      if (bits == 8)
        row[x] = index;
      else
        row[x / 2] |= (x % 2 == 0) ? uint8_t(index << 4) : index;
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  for (int y = n - 1; y >= 0; --y) {
    std::vector<uint8_t> row(maskRow, 0);
    // A set bit means transparent, leftmost pixel in the highest bit: x = 10 sets 0x20 in byte 1.
    for (int x = 0; x < n; ++x)
      if (image.rgba[(size_t(y) * n + x) * 4 + 3] < 128) row[x / 8] |= uint8_t(0x80 >> (x % 8));
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace

int WriteIconFile(const char* path, const std::function<std::vector<Shape>(int size)>& design,
                  const std::vector<Rgb>& sixteen) {
  struct Entry {
    int size, bits;
  };
  const Entry entries[] = {{256, 32}, {48, 32}, {32, 32}, {24, 32}, {16, 32}, {48, 8}, {32, 8},
                           {24, 8},   {16, 8},  {48, 4},  {32, 4},  {24, 4},  {16, 4}};
  const size_t count = sizeof entries / sizeof entries[0];

  std::vector<std::vector<uint8_t>> images;
  // Images keep the order of `entries`, since the directory below pairs the two by index.
  for (const Entry& e : entries)
    images.push_back(EncodeEntry(Render(design(e.size), e.size), e.bits, sixteen));

  std::vector<uint8_t> out;
  Put16(out, 0);
  Put16(out, 1);  // icon
  Put16(out, uint32_t(count));
  // Image data starts after the 6-byte header and 13 directory entries of 16 bytes, at 214.
  uint32_t offset = uint32_t(6 + 16 * count);
  for (size_t i = 0; i < count; ++i) {
    out.push_back(uint8_t(entries[i].size & 0xFF));  // 256 is stored as 0
    out.push_back(uint8_t(entries[i].size & 0xFF));
    out.push_back(entries[i].bits == 4 ? 16 : 0);
    out.push_back(0);
    Put16(out, 1);
    Put16(out, entries[i].bits);
    Put32(out, uint32_t(images[i].size()));
    Put32(out, offset);
    offset += uint32_t(images[i].size());
  }
  for (const auto& image : images) out.insert(out.end(), image.begin(), image.end());

  if (!WriteBytes(path, out)) {
    std::fprintf(stderr, "cannot write %s\n", path);
    return 1;
  }
  return 0;
}

}  // namespace icon
