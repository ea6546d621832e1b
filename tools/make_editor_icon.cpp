// make_editor_icon: draws the profile editor's program icon, a motion platform (an
// orange top plate on six actuators over a slate base), and writes it as an .ico
// file with 16, 24, 32 and 48 pixels at 4 and 8 bits a pixel and 16, 24, 32, 48 and
// 256 pixels at 32 bits a pixel (with alpha).
// Host build tool; the Windows build runs it and compiles the result into the
// editor's resources.
//   make_editor_icon <out.ico>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

struct Rgb {
  uint8_t r, g, b;
};

constexpr Rgb kOutline{0x1C, 0x25, 0x29};
constexpr Rgb kBaseSide{0x26, 0x32, 0x38};
constexpr Rgb kBaseTop{0x54, 0x6E, 0x7A};
constexpr Rgb kLegBack{0x78, 0x90, 0x9C};
constexpr Rgb kLegFront{0xCF, 0xD8, 0xDC};
constexpr Rgb kRodFront{0xEC, 0xEF, 0xF1};
constexpr Rgb kPlateSide{0xBF, 0x36, 0x0C};
constexpr Rgb kPlateTop{0xFF, 0x98, 0x00};
constexpr Rgb kPlateShine{0xFF, 0xCC, 0x80};

// One opaque shape of the drawing, in units of the icon's width (y grows down).
struct Shape {
  enum Kind { Ellipse, Capsule } kind;
  double a, b, c, d, e;  // ellipse: cx, cy, rx, ry; capsule: x0, y0, x1, y1, half width
  Rgb color;

  bool Covers(double x, double y) const {
    if (kind == Ellipse) {
      const double u = (x - a) / c, v = (y - b) / d;
      return u * u + v * v <= 1.0;
    }
    const double dx = c - a, dy = d - b;
    const double t = std::clamp(((x - a) * dx + (y - b) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    const double px = a + t * dx - x, py = b + t * dy - y;
    return px * px + py * py <= e * e;
  }
};

Shape MakeEllipse(double cx, double cy, double rx, double ry, Rgb color) {
  return {Shape::Ellipse, cx, cy, rx, ry, 0, color};
}
Shape MakeCapsule(double x0, double y0, double x1, double y1, double halfWidth, Rgb color) {
  return {Shape::Capsule, x0, y0, x1, y1, halfWidth, color};
}

// The drawing for an icon of `size` pixels: strokes never get thinner than about
// a pixel, so the small sizes keep their legs.
std::vector<Shape> Design(int size) {
  const double px = 1.0 / size;
  const double outline = std::max(0.020, 0.5 * px);
  const double legHalf = std::max(0.030, 0.5 * px);
  const double rodHalf = std::max(0.018, 0.4 * px);
  const double kPi = 3.14159265358979323846;
  std::vector<Shape> shapes;

  auto disc = [&](double cx, double cy, double rx, double ry, double depth, Rgb side, Rgb top) {
    shapes.push_back(MakeEllipse(cx, cy + depth, rx + outline, ry + outline, kOutline));
    shapes.push_back(MakeEllipse(cx, cy, rx + outline, ry + outline, kOutline));
    shapes.push_back(MakeEllipse(cx, cy + depth, rx, ry, side));
    shapes.push_back(MakeEllipse(cx, cy, rx, ry, top));
  };

  // Base disc.
  disc(0.5, 0.80, 0.43, 0.11, 0.06, kBaseSide, kBaseTop);

  // Six actuators: each pair of base joints splays to two different pairs of plate
  // joints; the legs behind the centre are drawn first and darker.
  struct Leg {
    double bx, by, tx, ty, depth;
  };
  std::vector<Leg> legs;
  for (int pair = 0; pair < 3; ++pair) {
    const double centre = 90.0 + 120.0 * pair;
    for (int side = -1; side <= 1; side += 2) {
      const double baseAngle = (centre + 16.0 * side) * kPi / 180.0;
      const double topAngle = (centre + 44.0 * side) * kPi / 180.0;
      Leg leg{0.5 + 0.34 * std::cos(baseAngle), 0.80 + 0.085 * std::sin(baseAngle),
              0.5 + 0.30 * std::cos(topAngle), 0.33 + 0.075 * std::sin(topAngle), 0};
      leg.depth = std::sin(baseAngle) + std::sin(topAngle);
      legs.push_back(leg);
    }
  }
  std::sort(legs.begin(), legs.end(), [](const Leg& l, const Leg& r) { return l.depth < r.depth; });
  for (const Leg& leg : legs) {
    const bool front = leg.depth > 0;
    const double mx = (leg.bx + leg.tx) / 2, my = (leg.by + leg.ty) / 2;
    // Cylinder on the lower half, thinner rod on the upper half.
    shapes.push_back(MakeCapsule(leg.bx, leg.by, leg.tx, leg.ty, rodHalf + outline, kOutline));
    shapes.push_back(MakeCapsule(leg.bx, leg.by, mx, my, legHalf + outline, kOutline));
    shapes.push_back(
        MakeCapsule(leg.bx, leg.by, leg.tx, leg.ty, rodHalf, front ? kRodFront : kLegBack));
    shapes.push_back(MakeCapsule(leg.bx, leg.by, mx, my, legHalf, front ? kLegFront : kLegBack));
  }

  // Top plate with a highlight.
  disc(0.5, 0.30, 0.40, 0.10, 0.05, kPlateSide, kPlateTop);
  if (size >= 24) shapes.push_back(MakeEllipse(0.44, 0.285, 0.20, 0.042, kPlateShine));
  return shapes;
}

// Straight (not premultiplied) colour with 8-bit alpha, row 0 at the top.
struct Image {
  int size;
  std::vector<uint8_t> rgba;
};

Image Render(int size) {
  const std::vector<Shape> shapes = Design(size);
  const int ss = size >= 128 ? 4 : 8;
  Image image{size, std::vector<uint8_t>(size_t(size) * size * 4, 0)};
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      double r = 0, g = 0, b = 0;
      int covered = 0;
      for (int sy = 0; sy < ss; ++sy) {
        for (int sx = 0; sx < ss; ++sx) {
          const double ux = (x + (sx + 0.5) / ss) / size, uy = (y + (sy + 0.5) / ss) / size;
          const Shape* top = nullptr;
          for (const Shape& s : shapes)
            if (s.Covers(ux, uy)) top = &s;
          if (!top) continue;
          ++covered;
          r += top->color.r;
          g += top->color.g;
          b += top->color.b;
        }
      }
      uint8_t* p = &image.rgba[(size_t(y) * size + x) * 4];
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

std::vector<Rgb> Palette(int bits) {
  std::vector<Rgb> palette;
  if (bits == 4) {
    palette = {{0, 0, 0},          kOutline,           kBaseSide,          kBaseTop,
               kLegBack,           kLegFront,          kRodFront,          kPlateSide,
               kPlateTop,          kPlateShine,        {0x37, 0x47, 0x4F}, {0xE6, 0x51, 0x00},
               {0x8D, 0x4A, 0x2A}, {0xA0, 0xA8, 0xAC}, {0xFF, 0xB7, 0x4D}, {0xFF, 0xFF, 0xFF}};
  } else {
    // The drawing's own colours, then a colour cube and a grey ramp.
    palette = Palette(4);
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b)
          palette.push_back({uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51)});
    for (int i = 1; palette.size() < 256; ++i) {
      const uint8_t v = uint8_t(std::min(255, i * 7));
      palette.push_back({v, v, v});
    }
  }
  return palette;
}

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

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// One icon image in the device-independent bitmap form of .ico entries: header
// with doubled height, palette, colour rows and the AND mask, both bottom-up.
std::vector<uint8_t> EncodeEntry(const Image& image, int bits) {
  const int n = image.size;
  const std::vector<Rgb> palette = bits <= 8 ? Palette(bits) : std::vector<Rgb>();
  const uint32_t colorRow = ((n * bits + 31) / 32) * 4;
  const uint32_t maskRow = ((n + 31) / 32) * 4;
  std::vector<uint8_t> out;
  Put32(out, 40);
  Put32(out, n);
  Put32(out, 2 * n);
  Put16(out, 1);
  Put16(out, bits);
  Put32(out, 0);
  Put32(out, (colorRow + maskRow) * n);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, uint32_t(palette.size()));
  Put32(out, 0);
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
    for (int x = 0; x < n; ++x)
      if (image.rgba[(size_t(y) * n + x) * 4 + 3] < 128) row[x / 8] |= uint8_t(0x80 >> (x % 8));
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_editor_icon <out.ico>\n");
    return 2;
  }
  struct Entry {
    int size, bits;
  };
  const Entry entries[] = {{256, 32}, {48, 32}, {32, 32}, {24, 32}, {16, 32}, {48, 8}, {32, 8},
                           {24, 8},   {16, 8},  {48, 4},  {32, 4},  {24, 4},  {16, 4}};
  const size_t count = sizeof entries / sizeof entries[0];

  std::vector<std::vector<uint8_t>> images;
  for (const Entry& e : entries) images.push_back(EncodeEntry(Render(e.size), e.bits));

  std::vector<uint8_t> out;
  Put16(out, 0);
  Put16(out, 1);  // icon
  Put16(out, uint32_t(count));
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

  FILE* f = std::fopen(argv[1], "wb");
  if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "make_editor_icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
