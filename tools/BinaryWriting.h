// Little-endian words and bitmap headers appended to a byte buffer, and the buffer
// written to a file: what the build-time generators (icons, bitmaps, the search clip,
// the viewer's media) and the shader assembler write with. Pure C++, both builds.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

inline void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// The fields of a 40-byte BITMAPINFOHEADER that differ between our images; planes is
// always 1 and the count of important colours 0.
struct BitmapInfo {
  int32_t width;
  int32_t height;  // positive: bottom-up rows (an icon entry gives twice its height)
  uint16_t bitsPerPixel;
  uint32_t compression;  // 0 uncompressed, 1 RLE8
  uint32_t imageBytes;
  uint32_t pixelsPerMetre;  // both axes
  uint32_t coloursUsed;
};

inline void PutBitmapInfoHeader(std::vector<uint8_t>& out, const BitmapInfo& info) {
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(info.width));
  Put32(out, static_cast<uint32_t>(info.height));
  Put16(out, 1);
  Put16(out, info.bitsPerPixel);
  Put32(out, info.compression);
  Put32(out, info.imageBytes);
  Put32(out, info.pixelsPerMetre);
  Put32(out, info.pixelsPerMetre);
  Put32(out, info.coloursUsed);
  Put32(out, 0);
}

// The 14-byte header of a .bmp file whose pixels start at pixelOffset.
inline void PutBitmapFileHeader(std::vector<uint8_t>& out, uint32_t fileBytes,
                                uint32_t pixelOffset) {
  out.push_back('B');
  out.push_back('M');
  Put32(out, fileBytes);
  Put32(out, 0);
  Put32(out, pixelOffset);
}

// The whole buffer into a new file: false when it cannot be written completely.
inline bool WriteBytes(const char* path, const std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}
