// make_delete_bitmap: writes the image of the editor's first "-" button, a 13 x 13
// 16-colour bitmap: a red diagonal cross with black edges on magenta.
// Host build tool; the Windows build runs it and compiles the result into the
// editor's resources.
//   make_delete_bitmap <out.bmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BinaryWriting.h"

namespace {

constexpr int kSize = 13;
enum : uint8_t { kBlack = 0, kRed = 9, kMagenta = 13 };

// The 16 colours of the classic palette, as (r, g, b).
const uint8_t kPalette[16][3] = {
    {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128}, {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};

bool OnCross(int x, int y) {
  if (x < 2 || y < 2 || x > kSize - 3 || y > kSize - 3) return false;
  return std::abs(x - y) <= 1 || std::abs(x + y - (kSize - 1)) <= 1;
}

// Red where the cross is, black around it, magenta elsewhere (row 0 is the top).
uint8_t PixelAt(int x, int y) {
  if (OnCross(x, y)) return kRed;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (OnCross(x + dx, y + dy)) return kBlack;
  return kMagenta;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_delete_bitmap <out.bmp>\n");
    return 2;
  }
  const uint32_t rowBytes = ((kSize * 4 + 31) / 32) * 4;
  const uint32_t pixelOffset = 14 + 40 + 16 * 4;
  const uint32_t imageBytes = rowBytes * kSize;

  std::vector<uint8_t> out;
  PutBitmapFileHeader(out, pixelOffset + imageBytes, pixelOffset);
  // 4 bits a pixel, uncompressed, bottom-up.
  PutBitmapInfoHeader(out, {kSize, kSize, 4, 0, imageBytes, 2835, 16});
  for (const auto& c : kPalette) {
    out.push_back(c[2]);
    out.push_back(c[1]);
    out.push_back(c[0]);
    out.push_back(0);
  }
  for (int y = kSize - 1; y >= 0; --y) {
    std::vector<uint8_t> row(rowBytes, 0);
    for (int x = 0; x < kSize; ++x) {
      const uint8_t p = PixelAt(x, y);
      row[x / 2] |= (x % 2 == 0) ? uint8_t(p << 4) : p;
    }
    out.insert(out.end(), row.begin(), row.end());
  }

  if (!WriteBytes(argv[1], out)) {
    std::fprintf(stderr, "make_delete_bitmap: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
