// make_media_images: writes the viewer's images as 24-bit .bmp files:
//   floor.bmp, wall.bmp, ceiling.bmp  the room's textures (256 x 256): grey vinyl
//                                     tiles, painted wall panels with a skirting,
//                                     white acoustic ceiling tiles;
//   crate.bmp                         the crate's boards (256 x 256);
//   UI-Resource.bmp                   the control panel's skin (256 x 128): the
//                                     button face and its fill layer, the edit box's
//                                     light text area with its corners and edges.
// Host build tool:   make_media_images <out folder>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "BinaryWriting.h"

namespace {

struct Rgb {
  float r, g, b;
};

Rgb Scale(Rgb c, float k) { return {c.r * k, c.g * k, c.b * k}; }
Rgb Mix(Rgb a, Rgb b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Deterministic lattice noise in 0..1, and its smooth (bilinear) form.
float Hash(int x, int y, int seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}
float Smooth(float x, float y, int seed, int period) {
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - x0, fy = y - y0;
  auto at = [&](int i, int j) {
    return Hash((i % period + period) % period, (j % period + period) % period, seed);
  };
  const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx;
  const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx;
  return top + (bottom - top) * fy;
}

using Shader = std::function<Rgb(int x, int y)>;

bool WriteBmp(const std::string& path, int width, int height, const Shader& shade) {
  const uint32_t stride = (width * 3 + 3) & ~3u;
  const uint32_t imageSize = stride * height, offset = 14 + 40;
  std::vector<uint8_t> out;
  PutBitmapFileHeader(out, offset + imageSize, offset);
  PutBitmapInfoHeader(out, {width, height, 24, 0, imageSize, 2835, 0});  // bottom-up rows
  auto byte = [](float v) {
    const float c = v < 0 ? 0 : v > 1 ? 1 : v;
    return static_cast<uint8_t>(c * 255.0f + 0.5f);
  };
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const Rgb c = shade(x, y);
      out.push_back(byte(c.b));
      out.push_back(byte(c.g));
      out.push_back(byte(c.r));
    }
    out.resize(out.size() + (stride - width * 3), 0);
  }
  return WriteBytes(path.c_str(), out);
}

// Distance in pixels to the nearest line of a grid with the given cell size.
int ToGrid(int v, int cell) {
  const int m = v % cell;
  return std::min(m, cell - 1 - m);
}

// Vinyl floor: 4 x 4 tiles of slightly varying grey, a fine speckle, thin seams.
Rgb Floor(int x, int y) {
  const int cell = 64;
  const Rgb base = {0.64f, 0.65f, 0.66f};
  const float tile = 0.96f + 0.06f * Hash(x / cell, y / cell, 11);
  const float speckle = 0.94f + 0.1f * Hash(x, y, 12) * Smooth(x / 6.0f, y / 6.0f, 13, 1 << 20);
  if (std::min(ToGrid(x, cell), ToGrid(y, cell)) == 0) return Scale(base, 0.72f);
  return Scale(base, tile * speckle);
}

// Painted wall: faint vertical brush noise, panel seams, a blue-grey skirting with
// a light edge along the bottom of the image (the floor side).
Rgb Wall(int x, int y) {
  const Rgb paint = {0.8f, 0.805f, 0.79f};
  const Rgb skirting = {0.34f, 0.38f, 0.43f};
  if (y >= 244) return Scale(skirting, 0.95f + 0.05f * Hash(x, y, 21));
  if (y >= 241) return Scale(skirting, 1.5f);
  const float brush = 0.98f + 0.025f * Smooth(x / 3.0f, y / 40.0f, 22, 1 << 20);
  if (x % 86 == 0) return Scale(paint, 0.9f);
  return Scale(paint, brush);
}

// Acoustic ceiling tiles: 4 x 4 per image, white with small dark pores, grey grid.
Rgb Ceiling(int x, int y) {
  const int cell = 64;
  const Rgb tile = {0.9f, 0.9f, 0.89f};
  const int d = std::min(ToGrid(x, cell), ToGrid(y, cell));
  if (d <= 1) return {0.7f, 0.71f, 0.72f};
  const float pores = Hash(x, y, 31) > 0.97f ? 0.9f : 1.0f;
  return Scale(tile, pores * (0.98f + 0.03f * Smooth(x / 8.0f, y / 8.0f, 32, 1 << 20)));
}

// Wooden crate face: a frame of boards around five horizontal planks, wood grain,
// dark gaps and a nail at each frame corner.
Rgb Crate(int x, int y) {
  const int frame = 26, size = 256;
  const Rgb wood = {0.64f, 0.47f, 0.29f}, gap = {0.22f, 0.15f, 0.09f};
  const bool inFrame = x < frame || y < frame || x >= size - frame || y >= size - frame;
  const int edge = std::min(std::min(x, y), std::min(size - 1 - x, size - 1 - y));
  if (edge <= 1 || edge == frame - 1 || edge == frame) return gap;
  for (int cx : {frame / 2, size - frame / 2})
    for (int cy : {frame / 2, size - frame / 2})
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= 5) return {0.3f, 0.3f, 0.32f};
  int plank;
  float along, across;
  if (inFrame) {
    const bool horizontal =
        (y < frame || y >= size - frame) && x >= frame / 2 && x < size - frame / 2;
    plank = horizontal ? (y < frame ? 10 : 11) : (x < frame ? 12 : 13);
    along = horizontal ? static_cast<float>(x) : static_cast<float>(y);
    across = horizontal ? static_cast<float>(y) : static_cast<float>(x);
  } else {
    const int h = (size - 2 * frame) / 5;
    const int local = y - frame;
    if (local % h == 0 || local % h == h - 1) return gap;
    plank = local / h;
    along = static_cast<float>(x);
    across = static_cast<float>(y);
  }
  const float tone = 0.88f + 0.18f * Hash(plank, 0, 41);
  const float wobble = 6.0f * Smooth(along / 40.0f, plank, 42, 1 << 20);
  const float grain = 0.5f + 0.5f * std::sin((across + wobble) * 1.3f + plank * 2.0f);
  const float shade = tone * (0.9f + 0.12f * grain) * (0.96f + 0.06f * Hash(x, y, 43));
  return Scale(inFrame ? Scale(wood, 0.86f) : wood, shade);
}

// The control panel's skin. Pieces (image pixels): button face (0,0)-(136,54), fill
// layer (136,0)-(252,54), edit box frame (8,82)-(246,121) around its text area
// (14,90)-(241,113). Everything else is a neutral grey.
Rgb Skin(int x, int y) {
  auto in = [&](int l, int t, int r, int b) { return x >= l && x < r && y >= t && y < b; };
  if (in(0, 0, 136, 54)) {
    const int edge = std::min(std::min(x, y), std::min(135 - x, 53 - y));
    const Rgb top = {0.36f, 0.42f, 0.5f}, bottom = {0.2f, 0.24f, 0.3f};
    if (edge == 0) return {0.12f, 0.14f, 0.18f};
    if (edge == 1) return {0.58f, 0.64f, 0.72f};
    return Mix(top, bottom, y / 53.0f);
  }
  if (in(136, 0, 252, 54)) return {0.95f, 0.96f, 0.98f};
  if (in(14, 90, 241, 113)) return {0.97f, 0.97f, 0.96f};
  if (in(8, 82, 246, 121)) {
    const int edge = std::min(std::min(x - 8, y - 82), std::min(245 - x, 120 - y));
    if (edge == 0) return {0.3f, 0.33f, 0.38f};
    const bool upperLeft = (y < 90 && x < 241) || (x < 14 && y < 113);
    return upperLeft ? Rgb{0.55f, 0.58f, 0.62f} : Rgb{0.8f, 0.82f, 0.85f};
  }
  return {0.5f, 0.5f, 0.5f};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_media_images <out folder>\n");
    return 2;
  }
  const struct {
    const char* name;
    int width, height;
    Shader shade;
  } images[] = {
      {"floor.bmp", 256, 256, Floor},      {"wall.bmp", 256, 256, Wall},
      {"ceiling.bmp", 256, 256, Ceiling},  {"crate.bmp", 256, 256, Crate},
      {"UI-Resource.bmp", 256, 128, Skin},
  };
  for (const auto& image : images) {
    const std::string path = std::string(argv[1]) + "/" + image.name;
    if (!WriteBmp(path, image.width, image.height, image.shade)) {
      std::perror(path.c_str());
      return 1;
    }
  }
  return 0;
}
